/*
 * Implements a tree of filters that decide whether an object matches: composites combine the
 * answers of their child filters, and a leaf tests an object's class. Composites ask each child
 * through Accepts, not Matches, so nesting works to any depth. Every class describes itself
 * through a StaticClass record that links to its parent's record and lists its properties. Assign
 * copies along the same hierarchy, each level copying its own fields and leaving the rest to its
 * base. The classes are entered in the repository while the program's static objects are being
 * initialized.
 */
#include "Zem/FilterItem.h"

#include <memory>

#include "vcl/Exception.h"

namespace Zem {

// The records are function-local statics, so asking for a class first builds its parent's record,
// whatever the initialization order of other source files. The property table must be static too,
// because the record keeps a pointer to it.
vcl::TClass TFilterItem::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::BooleanProperty<TFilterItem>("Persistent", &TFilterItem::GetPersistent,
                                          &TFilterItem::SetPersistent, true),
    }};
    static const vcl::TClassInfo info{"TFilterItem", TPersistentEx::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

// A source that is null or not a filter goes to the base class, and no field here changes.
void TFilterItem::Assign(vcl::TPersistent* source) {
    auto* filter = dynamic_cast<TFilterItem*>(source);
    if (filter == nullptr) {
        TPersistentEx::Assign(source);
        return;
    }
    m_persistent = filter->m_persistent;
    m_acceptAll = filter->m_acceptAll;
}

vcl::TClass TCompositeFilter::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::IntegerProperty<TCompositeFilter, std::int32_t>("SubFilterCount",
                                                             &TCompositeFilter::GetSubFilterCount,
                                                             &TCompositeFilter::SetSubFilterCount),
    }};
    static const vcl::TClassInfo info{"TCompositeFilter", TFilterItem::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

// Makes a deep copy when the source is a composite. From any other source only the plain filter
// fields are taken, and the present children stay.
void TCompositeFilter::Assign(vcl::TPersistent* source) {
    auto* composite = dynamic_cast<TCompositeFilter*>(source);
    if (composite == nullptr) {
        TFilterItem::Assign(source);
        return;
    }
    // Without this check, ClearChildren below would empty the source before it is copied.
    if (composite == this) {
        return;
    }
    TFilterItem::Assign(source);
    m_subFilterCount = composite->m_subFilterCount;
    ClearChildren();
    for (std::int32_t i = 0; i < composite->ChildCount(); ++i) {
        TFilterItem* child = composite->Child(i);
        // The child's runtime class is used, so the copy has the same concrete type; its virtual
        // Assign then copies nested composites in turn.
        std::unique_ptr<vcl::TObject> made(vcl::ConstructInstance(child->ClassType()));
        auto* copy = dynamic_cast<TFilterItem*>(made.get());
        if (copy == nullptr) {
            throw vcl::EConvertError(vcl::FormatText(
                "Cannot assign a %s to a %s", child->ClassName().c_str(), ClassName().c_str()));
        }
        copy->Assign(child);
        AddChild(copy);
        // Ownership is given up only after AddChild returns; if Assign or AddChild throws, the
        // unique_ptr still deletes the copy.
        made.release();
    }
}

vcl::TClass TAndFilter::StaticClass() {
    static const vcl::TClassInfo info{"TAndFilter", TCompositeFilter::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TAndFilter>, nullptr};
    return &info;
}

// Stops at the first child that refuses; with no children the result is true.
bool TAndFilter::Matches(vcl::TObject* object) {
    for (std::int32_t i = 0; i < ChildCount(); ++i) {
        if (!Child(i)->Accepts(object)) {
            return false;
        }
    }
    return true;
}

vcl::TClass TOrFilter::StaticClass() {
    static const vcl::TClassInfo info{"TOrFilter", TCompositeFilter::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TOrFilter>, nullptr};
    return &info;
}

bool TOrFilter::Matches(vcl::TObject* object) {
    // An empty list accepts everything, as in TAndFilter; the loop alone would give false.
    if (ChildCount() == 0) {
        return true;
    }
    for (std::int32_t i = 0; i < ChildCount(); ++i) {
        if (Child(i)->Accepts(object)) {
            return true;
        }
    }
    return false;
}

vcl::TClass TNotFilter::StaticClass() {
    static const vcl::TClassInfo info{"TNotFilter", TCompositeFilter::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TNotFilter>, nullptr};
    return &info;
}

// Only the first child is consulted; further ones do not affect the result.
bool TNotFilter::Matches(vcl::TObject* object) {
    return !Child(0)->Accepts(object);
}

TSubclassOfFilter::TSubclassOfFilter(vcl::TClass cls) : m_class(cls) {
    RegisterRepositoryClass(cls);
}

vcl::TClass TSubclassOfFilter::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TSubclassOfFilter>("FilteredClassName",
                                               &TSubclassOfFilter::GetFilteredClassName,
                                               &TSubclassOfFilter::SetFilteredClassName),
    }};
    static const vcl::TClassInfo info{"TSubclassOfFilter", TFilterItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TSubclassOfFilter>, &props};
    return &info;
}

// The class is exposed as its name, with an empty string standing for no class.
std::string TSubclassOfFilter::GetFilteredClassName() const {
    return m_class == nullptr ? std::string() : std::string(m_class->name);
}

void TSubclassOfFilter::SetFilteredClassName(const std::string& name) {
    m_class = FindRepositoryClass(name);
}

// A null object or an unset class does not match, and an exception thrown during the test also
// counts as no match.
bool TSubclassOfFilter::Matches(vcl::TObject* object) {
    try {
        return object != nullptr && m_class != nullptr && object->InheritsFrom(m_class);
    } catch (...) {
        return false;
    }
}

// A filter of another kind passes on its base fields but leaves the class here unchanged.
void TSubclassOfFilter::Assign(vcl::TPersistent* source) {
    TFilterItem::Assign(source);
    if (auto* filter = dynamic_cast<TSubclassOfFilter*>(source)) {
        m_class = filter->m_class;
    }
}

void RegisterFilterClasses() {
    RegisterRepositoryClasses({TFilterItem::StaticClass(), TCompositeFilter::StaticClass(),
                               TAndFilter::StaticClass(), TOrFilter::StaticClass(),
                               TNotFilter::StaticClass(), TSubclassOfFilter::StaticClass()});
}

namespace {

// The comma expression runs the registration for its side effect; the constant exists only to
// trigger it.
const bool g_filtersRegistered = (RegisterFilterClasses(), true);

}  // namespace

}  // namespace Zem
