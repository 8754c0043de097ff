#pragma once
// Static multicast events.  Raising calls every listener in the order it was
// added; Remove takes out the last-added occurrence of the same listener; a
// destroyed listener is never called and its entries are dropped.  Raising
// walks a snapshot, so listeners added during a raise are called next time
// and listeners removed during a raise are skipped.
// Declare as `static inline thread_local eng::Event<bool, Area> EventFinishShoot;`.
#include "engine/core/Handle.h"
#include <cstring>
#include <functional>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    /// Member-function listener; its identity is (listener, method).
    template <class T>
    void Add(T* listener, void (T::*method)(Args...)) {
        Entry e;
        e.owner = listener->handle();
        e.checked = true;
        e.self = listener;
        StoreKey(e, method);
        e.fn = [listener, method](Args... a) { (listener->*method)(a...); };
        entries_.push_back(std::move(e));
    }
    template <class T>
    void Remove(T* listener, void (T::*method)(Args...)) {
        Entry probe;
        StoreKey(probe, method);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (!it->removed && it->self == listener && it->owner == listener->handle() &&
                std::memcmp(it->key, probe.key, sizeof probe.key) == 0) {
                it->removed = true;
                Compact();
                return;
            }
        }
    }

    /// Free listener owned by `owner` (may be null: then never checked).  Returns an id for Remove.
    uint64_t Add(const Tracked* owner, Fn fn) {
        Entry e;
        if (owner) { e.owner = owner->handle(); e.checked = true; }
        e.self = owner;
        e.id = ++nextId_;
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
        return e.id;
    }
    void Remove(uint64_t id) {
        for (auto& e : entries_) if (e.id == id) e.removed = true;
        Compact();
    }

    void Raise(Args... args) {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            if (entries_[i].removed) continue;
            if (entries_[i].checked && !IsAlive(entries_[i].owner)) { entries_[i].removed = true; continue; }
            Fn fn = entries_[i].fn; // copy: the vector may grow during the call
            fn(args...);
        }
        --depth_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    /// Number of live listeners.
    size_t Count() const {
        size_t n = 0;
        for (auto& e : entries_) if (!e.removed && (!e.checked || IsAlive(e.owner))) ++n;
        return n;
    }
    void Clear() { for (auto& e : entries_) e.removed = true; Compact(); }

private:
    struct Entry {
        Handle owner;
        bool checked = false;
        bool removed = false;
        const void* self = nullptr;
        unsigned char key[16] = {};
        uint64_t id = 0;
        Fn fn;
    };
    template <class M>
    static void StoreKey(Entry& e, M method) {
        static_assert(sizeof(M) <= sizeof(e.key), "member pointer too large");
        std::memcpy(e.key, &method, sizeof(M));
    }
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
    int depth_ = 0;
};

} // namespace eng
