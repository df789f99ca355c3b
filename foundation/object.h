// Object bases, name records and interface querying.
//
// Classes and interfaces are identified by hashed 8-bit names ("CComObject",
// "IComLibInfo.1"). Objects that cross module borders answer interfaces by
// such names through IInterfaceQuerier::QueryInterface, which answers the
// interface pointer itself (or null) and adds no reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/atomics.h"
#include "platform/heapkit.h"

// Identity of a class or an interface id.
struct HASHED_NAME {
    const char* text;
    int64_t length;
    uint32_t hash;
};

// Name hash: h = h * 5 + c over the characters (32-bit wrap; 8-bit names take
// each byte as a signed char), stored as (h | 1) & 0x7FFFFFFF; 0 for "".
uint32_t gNameHash(const char* text, int64_t length);
uint32_t gNameHash(const char16_t* text, int64_t length);
uint32_t gNameHash(const char* text);
uint32_t gNameHash(const char16_t* text);
HASHED_NAME gMakeHashedName(const char* text);
// Equal hash, then equal length, then equal characters.
bool gIsSameName(const HASHED_NAME& a, const HASHED_NAME& b);

// A getter for the static record of one name, built on first use.
#define DEFINE_HASHED_NAME(getter, literal)                                \
    inline const HASHED_NAME& getter() {                                   \
        static const HASHED_NAME record = gMakeHashedName(literal);        \
        return record;                                                     \
    }

// Root of every heap object of the library: its memory comes from the
// allocator layer.
class CCommonBase {
public:
    static void* operator new(size_t n) { return _MAllocMemory(n); }
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) { MFreeMemory(p); }
    static void operator delete(void*, void*) noexcept {}
};

// An object with one owner, which ends it with Destroy so that the module
// that made the object also frees it.
class CCommonBaseWithDestroyer : public CCommonBase {
public:
    virtual ~CCommonBaseWithDestroyer() = default;
    virtual void Destroy() { delete this; }
};

inline void gDestroy(CCommonBaseWithDestroyer* object) {
    if (object) object->Destroy();
}

// Reference-counted root: the count starts at 1 (the creator's reference).
class CCommonRefBase : public CCommonBase {
public:
    CCommonRefBase() = default;
    CCommonRefBase(const CCommonRefBase&) = delete;
    CCommonRefBase& operator=(const CCommonRefBase&) = delete;
    virtual ~CCommonRefBase() = default;
    virtual void OnFinalRelease() {}
    // Answers 1 when this call destroyed the object. A non-zero call_final
    // runs OnFinalRelease before the deletion.
    virtual int Release(intptr_t call_final = 0);
    void AddRef() { gLockedIncrement(&ref_count_); }
    int64_t RefCount() const { return gLockedRead(&ref_count_); }

private:
    int64_t ref_count_ = 1;
};

// Common base of every queryable interface.
struct IComInterfaceBase {};

class IInterfaceQuerier {
public:
    // The interface named by `name` (a versioned id such as "IComLibInfo.1"),
    // or null. The answer adds no reference.
    virtual void* QueryInterface(const HASHED_NAME& name) = 0;

protected:
    ~IInterfaceQuerier() = default;
};

// Interfaces declare their id with this macro so that gQueryInterface can ask
// for them by type.
#define DECLARE_INTERFACE_ID(literal)                                      \
    static const HASHED_NAME& InterfaceName() {                            \
        static const HASHED_NAME record = gMakeHashedName(literal);        \
        return record;                                                     \
    }

template <typename I>
I* gQueryInterface(IInterfaceQuerier* querier) {
    return querier ? static_cast<I*>(querier->QueryInterface(I::InterfaceName())) : nullptr;
}

// The answer for one offered interface, to be used inside QueryInterface:
//   if (auto* p = gAnswerInterface<IComLibInfo>(this, name)) return p;
template <typename I, typename T>
void* gAnswerInterface(T* self, const HASHED_NAME& name) {
    return gIsSameName(name, I::InterfaceName()) ? static_cast<void*>(static_cast<I*>(self)) : nullptr;
}

class CComObject : public CCommonRefBase, public IInterfaceQuerier {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CComObject");
        return record;
    }
    virtual const HASHED_NAME& GetClassInfo() const { return ClassName(); }
    virtual bool IsKindOf(const HASHED_NAME& name) const { return gIsSameName(name, ClassName()); }
    // Keeps its slot; answers 2 in every class.
    virtual int ReservedSlot() const { return 2; }
    void* QueryInterface(const HASHED_NAME&) override { return nullptr; }
};

// Class identity of a CComObject (or other class-info root) descendant.
#define DECLARE_CLASS_INFO(Class, Base)                                          \
public:                                                                          \
    static const HASHED_NAME& ClassName() {                                      \
        static const HASHED_NAME record = gMakeHashedName(#Class);               \
        return record;                                                           \
    }                                                                            \
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }     \
    bool IsKindOf(const HASHED_NAME& name) const override {                      \
        return gIsSameName(name, ClassName()) || Base::IsKindOf(name);           \
    }

// Event listeners: an event source keeps them in owning arrays and calls
// Invoke on each; IsSameTarget finds the one to remove.
template <typename... Args>
class CEventListener : public CCommonBase {
public:
    virtual ~CEventListener() = default;
    virtual intptr_t Invoke(Args... args) = 0;
    virtual bool IsSameTarget(const void* owner, const void* method, size_t method_size) const = 0;
    template <typename Owner, typename Method>
    bool IsSame(Owner* owner, Method method) const {
        return IsSameTarget(owner, &method, sizeof method);
    }
};

template <typename A1> using CEventListener1 = CEventListener<A1>;
template <typename A1, typename A2> using CEventListener2 = CEventListener<A1, A2>;
template <typename A1, typename A2, typename A3> using CEventListener3 = CEventListener<A1, A2, A3>;

// Calls owner->method(args..., user_value).
template <typename Owner, typename... Args>
class CMethodEventListener : public CEventListener<Args...> {
public:
    using Method = intptr_t (Owner::*)(Args..., intptr_t);
    CMethodEventListener(Owner* owner, Method method, intptr_t user_value)
        : owner_(owner), method_(method), user_(user_value) {}
    intptr_t Invoke(Args... args) override { return (owner_->*method_)(args..., user_); }
    bool IsSameTarget(const void* owner, const void* method, size_t method_size) const override {
        if (owner != owner_ || method_size != sizeof(Method)) return false;
        Method other;
        __builtin_memcpy(&other, method, sizeof other);
        return other == method_;
    }

private:
    Owner* owner_;
    Method method_;
    intptr_t user_;
};

template <typename O, typename A1> using CMethodEventListener1 = CMethodEventListener<O, A1>;
template <typename O, typename A1, typename A2> using CMethodEventListener2 = CMethodEventListener<O, A1, A2>;
template <typename O, typename A1, typename A2, typename A3>
using CMethodEventListener3 = CMethodEventListener<O, A1, A2, A3>;
