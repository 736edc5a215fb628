// Reference counts and the holders of counted objects: SmartPtr for classes that carry their
// own count, RefCount for classes that do not, OnTheStack for objects never deleted by holders.
// Counters are interlocked (SPRefCounterST excepted); a holder variable itself is not
// synchronised, so one that several threads replace needs a lock of its own.
#pragma once

#include <atomic>
#include <cstdint>

namespace Vrel {

class InterlockedCounter {
public:
    InterlockedCounter() : m_value(0) {}
    InterlockedCounter(int value) : m_value(value) {}  // NOLINT: converts like the int it holds
    InterlockedCounter(const InterlockedCounter& other) : m_value(other.GetValue()) {}
    InterlockedCounter& operator=(const InterlockedCounter& other);
    int operator=(int value);

    int GetValue() const;
    int operator++();
    int operator--();
    int operator++(int);
    int operator--(int);
    int operator+=(int delta);
    int operator-=(int delta);
    bool operator==(int value) const { return GetValue() == value; }
    bool operator!=(int value) const { return GetValue() != value; }
    int Exchange(int value);
    int CompareExchange(int exchange, int comparand);

private:
    std::atomic<std::int32_t> m_value;
};

// The count field of a counted class. Copies start at 0 and assignment changes nothing, so a
// counted object copied by value has a count of its own.
class SPRefCounter {
public:
    SPRefCounter() : m_count(0) {}
    SPRefCounter(const SPRefCounter&) : m_count(0) {}
    SPRefCounter& operator=(const SPRefCounter&) { return *this; }
    std::int32_t operator++() const;
    std::int32_t operator--() const;
    operator std::int32_t() const;  // NOLINT: the count

private:
    mutable std::atomic<std::int32_t> m_count;
};

// The same for objects that never leave one thread.
class SPRefCounterST {
public:
    SPRefCounterST() : m_count(0) {}
    SPRefCounterST(const SPRefCounterST&) : m_count(0) {}
    SPRefCounterST& operator=(const SPRefCounterST&) { return *this; }
    std::int32_t operator++() const;
    std::int32_t operator--() const;
    operator std::int32_t() const;  // NOLINT: the count

private:
    mutable std::int32_t m_count;
};

// The three operations of a counted class, for a class Derived that holds `m_refCount`.
// The last Release deletes the object through Derived (and so through its virtual destructor
// when it has one).
template <class Derived>
class CountedObject {
public:
    std::int32_t NbRef() const { return Self().m_refCount; }
    std::int32_t AddRef() const { return ++Self().m_refCount; }
    std::int32_t Release() const {
        const std::int32_t count = --Self().m_refCount;
        if (count == 0) {
            DeleteSelf();
        }
        return count;
    }

private:
    // Out of line, so that the compiler does not see a delete of objects that holders never
    // delete (an OnTheStack object keeps its own reference).
    [[gnu::noinline]] void DeleteSelf() const { delete &Self(); }

    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

// A holder that gives only const access to its object.
template <class T>
class SmartPtrToConst {
public:
    SmartPtrToConst() : m_ptr(nullptr) {}
    explicit SmartPtrToConst(const T* ptr, bool addRef = true) : m_ptr(const_cast<T*>(ptr)) {
        if (m_ptr != nullptr && addRef) {
            m_ptr->AddRef();
        }
    }
    SmartPtrToConst(const SmartPtrToConst& other) : m_ptr(other.m_ptr) {
        if (m_ptr != nullptr) {
            m_ptr->AddRef();
        }
    }
    ~SmartPtrToConst() { Reset(); }

    SmartPtrToConst& operator=(const SmartPtrToConst& other) {
        Assign(other.m_ptr);
        return *this;
    }

    const T& operator*() const { return *m_ptr; }
    const T* operator->() const { return m_ptr; }
    const T* Get() const { return m_ptr; }
    bool IsNull() const { return m_ptr == nullptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const SmartPtrToConst& other) const { return m_ptr == other.m_ptr; }
    bool operator!=(const SmartPtrToConst& other) const { return m_ptr != other.m_ptr; }

    void Reset() {
        T* old = m_ptr;
        m_ptr = nullptr;
        if (old != nullptr) {
            old->Release();
        }
    }

protected:
    // The old object is released first, then the new one is taken.
    void Assign(T* ptr) {
        if (ptr == m_ptr) {
            return;
        }
        Reset();
        m_ptr = ptr;
        if (m_ptr != nullptr) {
            m_ptr->AddRef();
        }
    }

    T* m_ptr;
};

// A holder of a class that carries its own count. It may be handed out as a const reference to
// a SmartPtrToConst of the same class.
template <class T>
class SmartPtr : public SmartPtrToConst<T> {
public:
    SmartPtr() = default;
    explicit SmartPtr(T* ptr, bool addRef = true) : SmartPtrToConst<T>(ptr, addRef) {}
    SmartPtr(const SmartPtr& other) = default;
    ~SmartPtr() = default;

    SmartPtr& operator=(const SmartPtr& other) {
        this->Assign(other.m_ptr);
        return *this;
    }
    SmartPtr& operator=(T* ptr) {
        this->Assign(ptr);
        return *this;
    }

    T& operator*() const { return *this->m_ptr; }
    T* operator->() const { return this->m_ptr; }
    T* Get() const { return this->m_ptr; }
};

// A holder of a class without a count of its own: the copies share a separate counter.
template <class T>
class RefCount {
public:
    RefCount() : m_counter(nullptr), m_ptr(nullptr) {}
    explicit RefCount(T* ptr)
        : m_counter(ptr != nullptr ? new InterlockedCounter(1) : nullptr), m_ptr(ptr) {}
    RefCount(const RefCount& other) : m_counter(other.m_counter), m_ptr(other.m_ptr) {
        if (m_ptr != nullptr) {
            ++*m_counter;
        }
    }
    ~RefCount() { Release(); }

    RefCount& operator=(const RefCount& other) {
        if (&other == this || other.m_ptr == m_ptr) {
            return *this;
        }
        Release();
        m_counter = other.m_counter;
        m_ptr = other.m_ptr;
        if (m_ptr != nullptr) {
            ++*m_counter;
        }
        return *this;
    }

    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    T* Get() const { return m_ptr; }
    bool IsNull() const { return m_ptr == nullptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // The number of holders, 0 for a null holder.
    int Count() const { return m_counter != nullptr ? m_counter->GetValue() : 0; }
    bool operator==(const RefCount& other) const { return m_ptr == other.m_ptr; }
    bool operator!=(const RefCount& other) const { return m_ptr != other.m_ptr; }

private:
    void Release() {
        if (m_ptr != nullptr) {
            if (--*m_counter == 0) {
                delete m_ptr;
                delete m_counter;
            }
        }
        m_ptr = nullptr;
        m_counter = nullptr;
    }

    InterlockedCounter* m_counter;
    T* m_ptr;
};

// A counted object with static or automatic storage: it holds one reference of its own, so the
// releases of its holders never delete it.
template <class T>
class OnTheStack : public T {
public:
    template <class... Args>
    explicit OnTheStack(Args&&... args) : T(static_cast<Args&&>(args)...) {
        T::AddRef();
    }
};

}  // namespace Vrel
