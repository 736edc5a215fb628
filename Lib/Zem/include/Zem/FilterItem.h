// Filters: small persistent objects that accept or refuse an object, combinable (and, or, not)
// and able to test an object's class; registered with the class repository so that they can
// be stored and made again by class name.
// Not thread-safe: a filter belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "Zem/ClassRepository.h"
#include "vcl/List.h"

namespace Zem {

class TFilterItem : public TPersistentEx {
public:
    TFilterItem() = default;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    bool GetPersistent() const { return m_persistent; }
    void SetPersistent(bool value) { m_persistent = value; }
    bool AcceptAll() const { return m_acceptAll; }
    void SetAcceptAll(bool value) { m_acceptAll = value; }

    virtual bool Matches(vcl::TObject* object) = 0;
    // Another filter: its Persistent and accept-all flags (so that composites can copy
    // their children).
    void Assign(vcl::TPersistent* source) override;
    bool Accepts(vcl::TObject* object) { return m_acceptAll || Matches(object); }

private:
    bool m_persistent = true;
    bool m_acceptAll = false;
};

class TCompositeFilter : public TFilterItem {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::int32_t ChildCount() const { return m_children.Count(); }
    TFilterItem* Child(std::int32_t index) const {
        return static_cast<TFilterItem*>(m_children.Get(index));
    }
    // Takes ownership of the child.
    void AddChild(TFilterItem* child) { m_children.Add(child); }
    void ClearChildren() { m_children.Clear(); }
    std::int32_t GetSubFilterCount() const { return m_subFilterCount; }
    void SetSubFilterCount(std::int32_t value) { m_subFilterCount = value; }
    // A composite source: its children copied through instances of their own classes.
    void Assign(vcl::TPersistent* source) override;

private:
    vcl::TObjectList m_children{true};
    std::int32_t m_subFilterCount = 0;
};

class TAndFilter : public TCompositeFilter {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    // Every child accepts (true without children).
    bool Matches(vcl::TObject* object) override;
};

class TOrFilter : public TCompositeFilter {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    // True without children, else some child accepts.
    bool Matches(vcl::TObject* object) override;
};

class TNotFilter : public TCompositeFilter {
public:
    TNotFilter() = default;
    // Takes the filter as its only child.
    explicit TNotFilter(TFilterItem* filter) { AddChild(filter); }
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Matches(vcl::TObject* object) override;
};

class TSubclassOfFilter : public TFilterItem {
public:
    TSubclassOfFilter() = default;
    // Registers the class with the class repository.
    explicit TSubclassOfFilter(vcl::TClass cls);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetFilteredClassName() const;
    // Looks the class up in the class repository; an unknown name raises EClassNotFound.
    void SetFilteredClassName(const std::string& name);
    // The object is an instance of the class or of a descendant.
    bool Matches(vcl::TObject* object) override;
    void Assign(vcl::TPersistent* source) override;

private:
    vcl::TClass m_class = nullptr;
};

// Registers the filter classes with the class repository (done once at start-up).
void RegisterFilterClasses();

}  // namespace Zem
