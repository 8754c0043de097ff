#pragma once
// Generation-checked handles for everything that outlives a frame in a
// delayed call, routine, event or callback.  A handle to something destroyed
// is detected, never followed.
#include <cassert>
#include <cstdint>

namespace eng {

struct Handle {
    uint32_t index = 0;      ///< slot in the world's table (0 = none)
    uint32_t generation = 0; ///< bumped each time the slot is reused
    uint32_t world = 0;      ///< serial of the world that issued it
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

/// True while the object or component behind `h` exists (in the current thread's world).
bool IsAlive(Handle h);

/// Base of scene objects and components: the thing a handle names.
class Tracked {
public:
    Handle handle() const { return handle_; }
protected:
    Tracked() = default;
    virtual ~Tracked() = default;
private:
    friend class World;
    Handle handle_;
};

/// A checked pointer: null once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : ptr_(p), h_(p ? static_cast<const Tracked*>(p)->handle() : Handle{}) {}
    T* get() const { return (ptr_ && IsAlive(h_)) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref: target destroyed or never set");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    Handle handle() const { return h_; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    void reset() { ptr_ = nullptr; h_ = {}; }

private:
    T* ptr_ = nullptr;
    Handle h_;
};

/// A static shared-instance slot (`share`, `instance`, `Instance`): reads null
/// once the component it names is destroyed, so it never dangles.  Declare as
/// `static inline thread_local eng::Shared<Shoot> share;`.
template <class T>
class Shared {
public:
    Shared& operator=(T* p) { ref_ = Ref<T>(p); return *this; }
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
private:
    Ref<T> ref_;
};

} // namespace eng
