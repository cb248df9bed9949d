/*
 * Keeps the slot lists that boxes register in, and answers from them which box lies under a point
 * and which container encloses a box. Boxes remember slot numbers, so removal empties a slot
 * instead of closing the gap, and each search has to skip nulls. followPlace ties a box to a
 * container once and afterwards derives its place from the container's; UpdateContainedPos applies
 * that to the whole object list.
 */
#include "Boxes/JxBoxFrameData.h"

#include <algorithm>

#include "Boxes/CRunJxBox.h"
#include "CExtension.h"
#include "CRun.h"

namespace {

// a - b as a 16-bit value.
int16_t offset16(int32_t a, int32_t b) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b))); }

}  // namespace

std::optional<std::vector<CRunJxBox*>>* JxBoxFrameData::listOf(int32_t list) {
    if (list == LIST_OBJECTS) return &pObjects;
    if (list == LIST_CONTAINERS) return &pContainers;
    return nullptr;
}

CRunJxBox* JxBoxFrameData::at(const std::optional<std::vector<CRunJxBox*>>& list, int32_t slot) {
    // The negative test comes before the cast to size_t, so -1, used for no slot, answers null.
    if (!list || slot < 0 || static_cast<size_t>(slot) >= list->size()) return nullptr;
    return (*list)[static_cast<size_t>(slot)];
}

int32_t JxBoxFrameData::AddObjAddr(int32_t list, CRunJxBox* box) {
    std::optional<std::vector<CRunJxBox*>>* l = listOf(list);
    if (l == nullptr) return 0;
    if (!*l) l->emplace();
    std::vector<CRunJxBox*>& v = **l;
    auto empty = std::find(v.begin(), v.end(), nullptr);
    // With slots A, null, C a new box gets slot 1. It then lies below C in the pointer search,
    // although it was registered later.
    if (empty != v.end()) {
        *empty = box;
        return static_cast<int32_t>(empty - v.begin());
    }
    v.push_back(box);
    return static_cast<int32_t>(v.size() - 1);
}

void JxBoxFrameData::RemoveObjAddr(int32_t list, const CRunJxBox* box) {
    std::optional<std::vector<CRunJxBox*>>* l = listOf(list);
    if (l == nullptr || !*l) return;
    auto it = std::find((*l)->begin(), (*l)->end(), box);
    // Erasing the entry would shift later boxes and make their remembered slots point at others.
    if (it != (*l)->end()) *it = nullptr;
}

bool JxBoxFrameData::IsEmpty() const {
    auto holds = [](const std::optional<std::vector<CRunJxBox*>>& l) {
        return l && std::any_of(l->begin(), l->end(), [](const CRunJxBox* b) { return b != nullptr; });
    };
    return !holds(pObjects) && !holds(pContainers);
}

int32_t JxBoxFrameData::GetContainer(const CRunJxBox* p) const {
    if (!pContainers || p == nullptr || p->ho == nullptr) return -1;
    // Sums are made in 64 bits, so a box near the end of the 32-bit range does not wrap and seem
    // to be inside.
    const int64_t px = p->ho->getX(), py = p->ho->getY();
    const int64_t pr = px + p->ho->getWidth(), pb = py + p->ho->getHeight();
    for (size_t k = 0; k < pContainers->size(); k++) {
        const CRunJxBox* c = (*pContainers)[k];
        // A container is in this list itself and would otherwise enclose itself, since equal edges
        // count as inside.
        if (c == nullptr || c == p || c->ho == nullptr) continue;
        const int64_t kx = c->ho->getX(), ky = c->ho->getY();
        // A container at 0,0 sized 200 by 100 holds a box at 150,20 sized 50 by 30: its right edge
        // is 200 and its bottom 50.
        if (kx <= px && kx + c->ho->getWidth() >= pr && ky <= py && ky + c->ho->getHeight() >= pb)
            return static_cast<int32_t>(k);
    }
    return -1;
}

bool JxBoxFrameData::holds(const CRunJxBox* b, int32_t px, int32_t py) {
    if (b == nullptr || b->ho == nullptr) return false;
    const CRun* rh = b->ho->hoAdRunHeader;
    // Box places are frame coordinates; taking off the window's scroll position makes them
    // comparable with the point.
    const int64_t x = int64_t{b->ho->getX()} - (rh != nullptr ? rh->rhWindowX : 0);
    const int64_t y = int64_t{b->ho->getY()} - (rh != nullptr ? rh->rhWindowY : 0);
    return x <= px && px <= x + b->ho->getWidth() && y <= py && py <= y + b->ho->getHeight();
}

int32_t JxBoxFrameData::GetObjectFromList(int32_t px, int32_t py) const {
    if (!pObjects) return -1;
    for (size_t k = pObjects->size(); k-- > 0;)
        if (holds((*pObjects)[k], px, py)) return static_cast<int32_t>(k);
    return -1;
}

bool JxBoxFrameData::isObjectUnder(int32_t slot, int32_t x, int32_t y) const {
    // Also guards the loop below: a slot that holds a box proves that pObjects exists and that
    // slot is not negative.
    if (!holds(object(slot), x, y)) return false;
    for (size_t k = static_cast<size_t>(slot) + 1; k < pObjects->size(); k++)
        if (holds((*pObjects)[k], x, y)) return false;
    return true;
}

bool JxBoxFrameData::followPlace(CRunJxBox* p, int32_t& x, int32_t& y) const {
    if (p == nullptr || p->ho == nullptr) return false;
    // The container is looked up only while none is set, so the offset stays as first measured. A
    // failed search leaves -1 and is tried again on the next call.
    if (p->rContNum == -1) {
        const int32_t slot = GetContainer(p);
        const CRunJxBox* k = container(slot);
        if (k == nullptr) return false;
        p->rContNum = slot;
        // A box at 130 in a container at 100 gets offset 30; when the container moves to 200, the
        // box goes to 230. The 16-bit field holds offsets from -32768 to 32767.
        p->rContDx = offset16(p->ho->getX(), k->ho->getX());
        p->rContDy = offset16(p->ho->getY(), k->ho->getY());
    }
    const CRunJxBox* k = container(p->rContNum);
    if (k == nullptr || k->ho == nullptr) return false;
    x = jxbox::wrapAdd(k->ho->getX(), p->rContDx);
    y = jxbox::wrapAdd(k->ho->getY(), p->rContDy);
    return true;
}

void JxBoxFrameData::UpdateContainedPos() {
    if (!pObjects) return;
    // A moved box may be a container that others follow: slots are visited in order, as they are.
    for (size_t k = 0; k < pObjects->size(); k++) {
        CRunJxBox* p = (*pObjects)[k];
        if (p == nullptr || p->ho == nullptr || (p->rData.dwFlags & CRunJxBox::FLAG_FOLLOWS) == 0) continue;
        int32_t x = p->ho->getX(), y = p->ho->getY();
        // Boxes already in place are skipped, so only those that really move are redrawn.
        if (!followPlace(p, x, y) || (x == p->ho->getX() && y == p->ho->getY())) continue;
        p->ho->setX(x);
        p->ho->setY(y);
        p->askRedraw();
    }
}
