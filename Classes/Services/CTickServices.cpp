/*
 * Keeps a list of callbacks, calls them in order and drops each one when its handle goes. The
 * owner holds the shared State, while a handle holds a weak pointer to it and an id, so a handle
 * used after the State is gone finds nothing to lock. Removal during a pass only clears the
 * entry's live flag; the erase waits for the sweep that ends the pass.
 */
#include "CTickServices.h"

#include <algorithm>

CTickServices::Registration::Registration(Registration&& other) noexcept
    : state(std::move(other.state)), id(other.id) {
    other.state.reset();
    other.id = 0;
}

CTickServices::Registration& CTickServices::Registration::operator=(Registration&& other) noexcept {
    if (this == &other) return *this;
    // Unregisters the callback this handle already holds, since overwriting the id would leave
    // that entry with no handle to remove it.
    reset();
    state = std::move(other.state);
    id = other.id;
    other.state.reset();
    other.id = 0;
    return *this;
}

void CTickServices::Registration::reset() {
    if (std::shared_ptr<State> s = state.lock()) s->remove(id);
    state.reset();
    id = 0;
}

bool CTickServices::Registration::registered() const {
    std::shared_ptr<State> s = state.lock();
    if (!s) return false;
    return std::any_of(s->entries.begin(), s->entries.end(),
                       [this](const std::unique_ptr<Entry>& e) { return e->live && e->id == id; });
}

CTickServices::CTickServices() : state(std::make_shared<State>()) {}

CTickServices::~CTickServices() = default;

CTickServices::Registration CTickServices::add(std::function<void()> callback) {
    if (!callback) return Registration();
    auto entry = std::make_unique<Entry>();
    // Ids start at 1 and count up, so the 0 of an emptied handle matches no entry.
    entry->id = state->nextId++;
    entry->callback = std::move(callback);
    uint64_t id = entry->id;
    state->entries.push_back(std::move(entry));
    return Registration(state, id);
}

void CTickServices::State::remove(uint64_t id) {
    for (auto& e : entries)
        if (e->id == id && e->live) {
            e->live = false;
            // A callback that is being called stays in place until the pass is over.
            if (running)
                removedDuringPass = true;
            else
                sweep();
            return;
        }
}

void CTickServices::State::sweep() {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const std::unique_ptr<Entry>& e) { return !e->live; }),
                  entries.end());
    removedDuringPass = false;
}

void CTickServices::runAll() {
    // The state is held for the pass: a callback may destroy the services' owner meanwhile.
    std::shared_ptr<State> s = state;
    if (s->running) return;
    s->running = true;
    // Entries added by a callback land at or past count, and none is erased while running is set,
    // so every index below count stays valid even if the vector reallocates.
    size_t count = s->entries.size();
    for (size_t i = 0; i < count; i++) {
        Entry* e = s->entries[i].get();
        if (e->live) e->callback();
    }
    s->running = false;
    if (s->removedDuringPass) s->sweep();
}

size_t CTickServices::size() const {
    return static_cast<size_t>(std::count_if(state->entries.begin(), state->entries.end(),
                                             [](const std::unique_ptr<Entry>& e) { return e->live; }));
}
