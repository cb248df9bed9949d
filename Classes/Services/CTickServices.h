// Work that must run between ticks: a kind or a service registers a callback, which the run view
// calls once before each tick, in order of registration (the OpenAL player's feed of its streams and
// queued plays is one). The registration answers a handle that unregisters the callback when it
// goes, so a kind that goes cannot leave one behind; a handle that outlives the run view does nothing.
// An extension kind reaches the run view's services through its application's host
// (ho->getApplication()->host->tickServices()); a sub-application's host is the root's view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CTickServices {
    struct State;

public:
    class Registration {
    public:
        Registration() = default;
        ~Registration() { reset(); }
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        // Unregisters the callback now; nothing when it is not registered.
        void reset();
        bool registered() const;

    private:
        friend class CTickServices;
        Registration(std::weak_ptr<State> state, uint64_t id) : state(std::move(state)), id(id) {}
        std::weak_ptr<State> state;
        uint64_t id = 0;
    };

    CTickServices();
    ~CTickServices();
    CTickServices(const CTickServices&) = delete;
    CTickServices& operator=(const CTickServices&) = delete;

    // Registers the callback after those already registered; an empty callback registers nothing.
    [[nodiscard]] Registration add(std::function<void()> callback);
    // Calls each callback registered when the pass began that is still registered when its turn comes;
    // one registered during the pass is first called at the next. A callback may unregister itself or
    // any other during its call. A pass started from within a callback does nothing.
    void runAll();
    // The callbacks registered.
    size_t size() const;

private:
    struct Entry {
        uint64_t id = 0;
        std::function<void()> callback;
        bool live = true;
    };
    struct State {
        // Held by pointer: a callback registered during a pass must not move the one being called.
        std::vector<std::unique_ptr<Entry>> entries;
        uint64_t nextId = 1;
        bool running = false;
        bool removedDuringPass = false;
        void remove(uint64_t id);
        void sweep();
    };
    std::shared_ptr<State> state;
};
