// The object root of the run-time layer: TObject with class references (name, parent, virtual
// constructor, published properties), and reference-counted interfaces with their smart pointer.
// Thread-safe: class information is constant; reference counts are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace vcl {

class TObject;
struct TPropertyTable;

// How a class reference makes an instance: the parameterless virtual constructor, a component's
// constructor with its owner, a constructor with an owner object, or none (abstract class).
enum class TConstructorKind { kNone, kVirtual, kComponent, kOwned };

struct TClassInfo {
    const char* name;
    const TClassInfo* parent;
    TConstructorKind constructorKind;
    // Makes an instance; the owner is passed to component and owned constructors only.
    TObject* (*construct)(TObject* owner);
    // The class's own published properties (those of the parents come first when listed).
    const TPropertyTable* properties;
};

using TClass = const TClassInfo*;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static TClass StaticClass();
    virtual TClass ClassType() const { return StaticClass(); }
    std::string ClassName() const { return ClassType()->name; }
    bool InheritsFrom(TClass other) const { return ClassInheritsFrom(ClassType(), other); }

    static bool ClassInheritsFrom(TClass cls, TClass other);
};

// Makes an instance through the class's constructor; null when the class has none.
TObject* ConstructInstance(TClass cls, TObject* owner = nullptr);

template <typename T>
TObject* ConstructVirtual(TObject*) {
    return new T();
}

// The root of reference-counted interfaces: a new object starts at count 0; the last Release
// deletes it.
class IInterface {
public:
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    virtual ~IInterface() = default;
};

class TInterfacedObject : public TObject, public virtual IInterface {
public:
    std::int32_t AddRef() override { return ++m_refCount; }
    std::int32_t Release() override {
        std::int32_t count = --m_refCount;
        if (count == 0) {
            delete this;
        }
        return count;
    }
    std::int32_t RefCount() const { return m_refCount; }

private:
    std::atomic<std::int32_t> m_refCount{0};
};

// Holds one reference to an interface.
template <typename T>
class IPtr {
public:
    IPtr() = default;
    IPtr(T* object) : m_object(object) {  // NOLINT: implicit like an interface assignment
        if (m_object != nullptr) {
            m_object->AddRef();
        }
    }
    IPtr(const IPtr& other) : IPtr(other.m_object) {}
    IPtr(IPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <typename U>
    IPtr(const IPtr<U>& other) : IPtr(other.Get()) {}
    ~IPtr() { Reset(); }
    IPtr& operator=(IPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void Reset() {
        if (m_object != nullptr) {
            std::exchange(m_object, nullptr)->Release();
        }
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace vcl
