/*
 * Carries objects by comparing the extension object's position with the one remembered from the
 * tick before and adding the difference to what contains() finds. The remembered position stays
 * untouched during the loop, because contains() measures against it for each object. The
 * rectangle's size lives in the extension object's own image size, which actions 0 and 1 change.
 */
#include "CRunObjectMover.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"

bool CRunObjectMover::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // A short block reads 0 for what is missing.
    int32_t width = 0, height = 0;
    if (file != nullptr) {
        width = file->readAInt();
        height = file->readAInt();
        enabled = file->readAShort();
    }
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
        previousX = ho->hoX;
        previousY = ho->hoY;
    }
    return true;
}

bool CRunObjectMover::contains(const CObject* o) const {
    // The sums are made in 64 bits so that none overflows. With previousX 100 and a width of 50,
    // an object at 130 that is 19 wide ends at 149 and is inside; at 20 wide it ends at 150 and is
    // not.
    const int64_t x = o->hoX, y = o->hoY;
    return previousX <= x && x + o->hoImgWidth < int64_t{previousX} + ho->hoImgWidth && previousY <= y &&
           y + o->hoImgHeight < int64_t{previousY} + ho->hoImgHeight;
}

int32_t CRunObjectMover::handleRunObject() {
    if (ho == nullptr) return 0;
    if (ho->hoX == previousX && ho->hoY == previousY) return 0;
    if (enabled != 0) {
        const auto dx = static_cast<uint32_t>(ho->hoX) - static_cast<uint32_t>(previousX);
        const auto dy = static_cast<uint32_t>(ho->hoY) - static_cast<uint32_t>(previousY);
        for (CObject* o = ho->getFirstObject(); o != nullptr; o = ho->getNextObject()) {
            if (o == ho || !contains(o)) continue;
            o->setPosition(static_cast<int32_t>(static_cast<uint32_t>(o->hoX) + dx),
                           static_cast<int32_t>(static_cast<uint32_t>(o->hoY) + dy));
        }
    }
    // Updated even while disabled, so that enabling later does not carry objects by the distance
    // covered in the meantime.
    previousX = ho->hoX;
    previousY = ho->hoY;
    return 0;
}

bool CRunObjectMover::condition(int32_t num, CCndExtension*) { return num == 0 && enabled != 0; }

void CRunObjectMover::action(int32_t num, CActExtension* act) {
    if (ho == nullptr) return;
    switch (num) {
        case 0: case 1: {
            const int32_t v = act != nullptr && rh != nullptr ? act->getParamExpression(rh, 0) : 0;
            // A size of zero or less is ignored and the old one stays.
            if (v <= 0) break;
            if (num == 0)
                ho->hoImgWidth = v;
            else
                ho->hoImgHeight = v;
            break;
        }
        case 2: enabled = 1; break;
        case 3: enabled = 0; break;
        default: break;
    }
}

CValue* CRunObjectMover::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    switch (num) {
        case 0: return rh->getTempValue(ho->hoImgWidth);
        case 1: return rh->getTempValue(ho->hoImgHeight);
        default: return rh->getTempValue(0);
    }
}

void CRunObjectMover::dumpFields(DumpSink& sink) {
    sink.boolean("enabled", enabled != 0);
    sink.integer("previousX", previousX);
    sink.integer("previousY", previousY);
}
