// Lists of objects handed out by the collision queries. The lists come from a pool the run keeps,
// since queries nest (an event raised by one collision may ask another), and go back to it when the
// holder lets them go: a steady tick allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CObject;

class ObjectListPool {
public:
    // One list taken from the pool: empty (false) when the query found nothing.
    class List {
    public:
        List() = default;
        List(ObjectListPool* pool, std::unique_ptr<std::vector<CObject*>> items)
            : pool_(pool), items_(std::move(items)) {}
        List(List&& other) noexcept = default;
        List& operator=(List&& other) noexcept {
            if (this != &other) {
                if (items_) giveBack();
                pool_ = other.pool_;
                items_ = std::move(other.items_);
            }
            return *this;
        }
        List(const List&) = delete;
        List& operator=(const List&) = delete;
        // Most lists a query answers hold nothing from the pool: only those that do call out.
        ~List() {
            if (items_) giveBack();
        }

        explicit operator bool() const { return items_ && !items_->empty(); }
        size_t size() const { return items_ ? items_->size() : 0; }
        CObject* operator[](size_t i) const { return (*items_)[i]; }
        void add(CObject* ho) { items_->push_back(ho); }

    private:
        void giveBack() {
            if (pool_ != nullptr && items_) pool_->giveBack(std::move(items_));
            items_.reset();
        }
        ObjectListPool* pool_ = nullptr;
        std::unique_ptr<std::vector<CObject*>> items_;
    };

    List take() {
        std::unique_ptr<std::vector<CObject*>> items;
        if (free_.empty()) {
            items = std::make_unique<std::vector<CObject*>>();
        } else {
            items = std::move(free_.back());
            free_.pop_back();
        }
        return List(this, std::move(items));
    }

private:
    void giveBack(std::unique_ptr<std::vector<CObject*>> items) {
        items->clear();
        free_.push_back(std::move(items));
    }
    std::vector<std::unique_ptr<std::vector<CObject*>>> free_;
};
