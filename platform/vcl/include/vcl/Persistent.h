// Persistent objects of the run-time layer: TPersistent (assignment, defined properties),
// TComponent (ownership), TCollection and its items, and the published properties that each
// class declares in a table (name, type, getter, setter, default) for the filers to stream.
// Not thread-safe: an object belongs to one thread at a time; property tables are constant.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "vcl/Object.h"

namespace vcl {

class TFiler;
class TReader;
class TWriter;
class TPersistent;

enum class TTypeKind {
    tkInteger,
    tkEnumeration,
    tkSet,
    tkBoolean,
    tkFloat,
    tkString,
    tkWString,
    tkClass
};

// The names of an enumeration's values, by ordinal; a set's members are these ordinals (< 32).
struct TEnumInfo {
    std::vector<std::string> names;
    // The ordinal of a name (compared without ASCII case), or -1.
    std::int32_t OrdinalOf(const std::string& name) const;
};

struct TPropInfo {
    std::string name;
    TTypeKind kind = TTypeKind::tkInteger;
    const TEnumInfo* enumInfo = nullptr;
    // Ordinal kinds with a default are written only when they differ from it.
    std::optional<std::int64_t> defaultValue;

    std::function<std::int64_t(TObject&)> getOrd;
    std::function<void(TObject&, std::int64_t)> setOrd;
    std::function<double(TObject&)> getFloat;
    std::function<void(TObject&, double)> setFloat;
    std::function<std::string(TObject&)> getStr;
    std::function<void(TObject&, const std::string&)> setStr;
    std::function<std::u16string(TObject&)> getWStr;
    std::function<void(TObject&, const std::u16string&)> setWStr;
    // A class property: the nested persistent object, streamed through its own properties
    // (read back into the object that the getter gives); the setter only marks it writable.
    std::function<TPersistent*(TObject&)> getObj;
    std::function<void(TObject&, TPersistent*)> setObj;

    // Only properties with a setter are streamed.
    bool HasSetter() const { return setOrd || setFloat || setStr || setWStr || setObj; }
};

struct TPropertyTable {
    std::vector<TPropInfo> properties;
};

// The published properties of a class: those of its ancestors first, in declaration order; a
// property that a descendant declares again keeps its ancestor's place.
std::vector<const TPropInfo*> GetPropList(TClass cls);
const TPropInfo* GetPropInfo(TClass cls, const std::string& name);

// Builders for the property tables (C is the class that declares the property).
// Its accessors may be C's own or inherited from a class G (or S) that C derives from (a group
// of values that several classes publish, say): each is called on C's part of the class that
// declares it, so that no member pointer is ever converted to one of C. A null setter makes
// the property read-only.
template <typename G, typename S, typename C>
concept InheritedAccessors = std::is_base_of_v<G, C> && std::is_base_of_v<S, C> &&
    !(std::is_same_v<G, C> && std::is_same_v<S, C>);

namespace detail {

template <typename C, typename G, typename R>
auto PartGetter(R (G::*get)() const) {
    return [get](TObject& o) {
        const G& part = static_cast<C&>(o);
        return (part.*get)();
    };
}

template <typename C, typename S, typename A>
auto PartSetter(void (S::*set)(A)) {
    return [set](TObject& o, A v) {
        S& part = static_cast<C&>(o);
        (part.*set)(v);
    };
}

template <typename C, typename V, typename G, typename S>
TPropInfo IntegerRow(std::string name, V (G::*get)() const, void (S::*set)(V),
                     std::optional<std::int64_t> defaultValue) {
    TPropInfo info;
    info.name = std::move(name);
    info.kind = TTypeKind::tkInteger;
    info.defaultValue = defaultValue;
    info.getOrd = [get = PartGetter<C>(get)](TObject& o) {
        return static_cast<std::int64_t>(get(o));
    };
    if (set != nullptr) {
        info.setOrd = [set = PartSetter<C>(set)](TObject& o, std::int64_t v) {
            set(o, static_cast<V>(v));
        };
    }
    return info;
}

template <typename C, typename G, typename S>
TPropInfo BooleanRow(std::string name, bool (G::*get)() const, void (S::*set)(bool),
                     std::optional<bool> defaultValue) {
    TPropInfo info = IntegerRow<C, bool>(std::move(name), get, set, std::nullopt);
    info.kind = TTypeKind::tkBoolean;
    if (defaultValue) {
        info.defaultValue = *defaultValue ? 1 : 0;
    }
    return info;
}

template <typename C, typename G, typename S>
TPropInfo FloatRow(std::string name, double (G::*get)() const, void (S::*set)(double)) {
    TPropInfo info;
    info.name = std::move(name);
    info.kind = TTypeKind::tkFloat;
    info.getFloat = PartGetter<C>(get);
    if (set != nullptr) {
        info.setFloat = PartSetter<C>(set);
    }
    return info;
}

template <typename C, typename G, typename S>
TPropInfo StringRow(std::string name, std::string (G::*get)() const,
                    void (S::*set)(const std::string&)) {
    TPropInfo info;
    info.name = std::move(name);
    info.kind = TTypeKind::tkString;
    info.getStr = PartGetter<C>(get);
    if (set != nullptr) {
        info.setStr = PartSetter<C>(set);
    }
    return info;
}

}  // namespace detail

template <typename C, typename V>
TPropInfo IntegerProperty(std::string name, V (C::*get)() const, void (C::*set)(V),
                          std::optional<std::int64_t> defaultValue = std::nullopt) {
    return detail::IntegerRow<C>(std::move(name), get, set, defaultValue);
}

template <typename C, typename V, typename G, typename S>
requires InheritedAccessors<G, S, C> TPropInfo
IntegerProperty(std::string name, V (G::*get)() const, void (S::*set)(V),
                std::optional<std::int64_t> defaultValue = std::nullopt) {
    return detail::IntegerRow<C>(std::move(name), get, set, defaultValue);
}

template <typename C, typename E>
TPropInfo EnumProperty(std::string name, const TEnumInfo& enumInfo, E (C::*get)() const,
                       void (C::*set)(E), std::optional<E> defaultValue = std::nullopt) {
    TPropInfo info = IntegerProperty<C, E>(std::move(name), get, set);
    info.kind = TTypeKind::tkEnumeration;
    info.enumInfo = &enumInfo;
    if (defaultValue) {
        info.defaultValue = static_cast<std::int64_t>(*defaultValue);
    }
    return info;
}

// A set is a 32-bit mask of member ordinals.
template <typename C>
TPropInfo SetProperty(std::string name, const TEnumInfo& enumInfo, std::uint32_t (C::*get)() const,
                      void (C::*set)(std::uint32_t),
                      std::optional<std::uint32_t> defaultValue = std::nullopt) {
    TPropInfo info = IntegerProperty<C, std::uint32_t>(std::move(name), get, set);
    info.kind = TTypeKind::tkSet;
    info.enumInfo = &enumInfo;
    if (defaultValue) {
        info.defaultValue = *defaultValue;
    }
    return info;
}

template <typename C>
TPropInfo BooleanProperty(std::string name, bool (C::*get)() const, void (C::*set)(bool),
                          std::optional<bool> defaultValue = std::nullopt) {
    return detail::BooleanRow<C>(std::move(name), get, set, defaultValue);
}

template <typename C, typename G, typename S>
requires InheritedAccessors<G, S, C> TPropInfo
BooleanProperty(std::string name, bool (G::*get)() const, void (S::*set)(bool),
                std::optional<bool> defaultValue = std::nullopt) {
    return detail::BooleanRow<C>(std::move(name), get, set, defaultValue);
}

// Floats, date-times included, are streamed as 80-bit extended values.
template <typename C>
TPropInfo FloatProperty(std::string name, double (C::*get)() const, void (C::*set)(double)) {
    return detail::FloatRow<C>(std::move(name), get, set);
}

template <typename C, typename G, typename S>
requires InheritedAccessors<G, S, C> TPropInfo FloatProperty(std::string name,
                                                             double (G::*get)() const,
                                                             void (S::*set)(double)) {
    return detail::FloatRow<C>(std::move(name), get, set);
}

template <typename C>
TPropInfo StringProperty(std::string name, std::string (C::*get)() const,
                         void (C::*set)(const std::string&)) {
    return detail::StringRow<C>(std::move(name), get, set);
}

template <typename C, typename G, typename S>
requires InheritedAccessors<G, S, C> TPropInfo StringProperty(std::string name,
                                                              std::string (G::*get)() const,
                                                              void (S::*set)(const std::string&)) {
    return detail::StringRow<C>(std::move(name), get, set);
}

template <typename C>
TPropInfo WideStringProperty(std::string name, std::u16string (C::*get)() const,
                             void (C::*set)(const std::u16string&)) {
    TPropInfo info;
    info.name = std::move(name);
    info.kind = TTypeKind::tkWString;
    info.getWStr = [get](TObject& o) { return (static_cast<C&>(o).*get)(); };
    if (set != nullptr) {
        info.setWStr = [set](TObject& o, const std::u16string& v) { (static_cast<C&>(o).*set)(v); };
    }
    return info;
}

template <typename C, typename P>
TPropInfo ObjectProperty(std::string name, P* (C::*get)() const, void (C::*set)(P*)) {
    TPropInfo info;
    info.name = std::move(name);
    info.kind = TTypeKind::tkClass;
    info.getObj = [get](TObject& o) -> TPersistent* { return (static_cast<C&>(o).*get)(); };
    if (set != nullptr) {
        info.setObj = [set](TObject& o, TPersistent* v) {
            (static_cast<C&>(o).*set)(dynamic_cast<P*>(v));
        };
    }
    return info;
}

class TPersistent : public TObject {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    // Copies Source into this object; the base hands it to Source.AssignTo, which raises
    // EConvertError "Cannot assign a %s to a %s".
    virtual void Assign(TPersistent* source);
    // Declares properties that are streamed by handlers instead of published properties.
    virtual void DefineProperties(TFiler& filer);

protected:
    virtual void AssignTo(TPersistent* dest);
};

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TComponent* Owner() const { return m_owner; }
    std::int32_t ComponentCount() const { return static_cast<std::int32_t>(m_components.size()); }
    TComponent* Component(std::int32_t index) const;
    std::string GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    std::int32_t GetTag() const { return m_tag; }
    void SetTag(std::int32_t tag) { m_tag = tag; }

private:
    TComponent* m_owner;
    std::vector<TComponent*> m_components;
    std::string m_name;
    std::int32_t m_tag = 0;
};

class TCollection;

class TCollectionItem : public TPersistent {
public:
    // Joins the collection (when given) at its end.
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TCollection* Collection() const { return m_collection; }
    std::int32_t Index() const;

private:
    friend class TCollection;
    TCollection* m_collection = nullptr;
};

class TCollection : public TPersistent {
public:
    // itemClass descends from TCollectionItem and has an owned constructor.
    explicit TCollection(TClass itemClass);
    ~TCollection() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TClass ItemClass() const { return m_itemClass; }
    TCollectionItem* Add();
    void Clear();
    void Delete(std::int32_t index);
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    TCollectionItem* Item(std::int32_t index) const;
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate() { --m_updateCount; }
    // A collection of the same item class: its items are copied one by one (Assign of each).
    void Assign(TPersistent* source) override;

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);

    TClass m_itemClass;
    std::vector<TCollectionItem*> m_items;
    std::int32_t m_updateCount = 0;
};

// The owned constructor of a collection item class: the owner is the collection.
template <typename T>
TObject* ConstructCollectionItem(TObject* owner) {
    return new T(dynamic_cast<TCollection*>(owner));
}

}  // namespace vcl
