#include "vcl/Persistent.h"

#include <algorithm>

#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace vcl {

std::int32_t TEnumInfo::OrdinalOf(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (CompareText(names[i], name) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::vector<const TPropInfo*> GetPropList(TClass cls) {
    std::vector<TClass> chain;
    for (TClass c = cls; c != nullptr; c = c->parent) {
        chain.push_back(c);
    }
    std::vector<const TPropInfo*> list;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->properties == nullptr) {
            continue;
        }
        for (const TPropInfo& info : (*it)->properties->properties) {
            auto same = std::find_if(list.begin(), list.end(), [&](const TPropInfo* p) {
                return CompareText(p->name, info.name) == 0;
            });
            if (same != list.end()) {
                *same = &info;
            } else {
                list.push_back(&info);
            }
        }
    }
    return list;
}

const TPropInfo* GetPropInfo(TClass cls, const std::string& name) {
    for (const TPropInfo* info : GetPropList(cls)) {
        if (CompareText(info->name, name) == 0) {
            return info;
        }
    }
    return nullptr;
}

TClass TPersistent::StaticClass() {
    static const TClassInfo info{"TPersistent", TObject::StaticClass(), TConstructorKind::kNone,
                                 nullptr, nullptr};
    return &info;
}

void TPersistent::Assign(TPersistent* source) {
    if (source != nullptr) {
        source->AssignTo(this);
        return;
    }
    AssignTo(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) {
    std::string sourceName = ClassName();
    std::string destName = dest != nullptr ? dest->ClassName() : std::string("nil");
    throw EConvertError(
        FormatText("Cannot assign a %s to a %s", sourceName.c_str(), destName.c_str()));
}

void TPersistent::DefineProperties(TFiler&) {}

namespace {

const TPropertyTable& ComponentProperties() {
    static const TPropertyTable table{{
        StringProperty<TComponent>("Name", &TComponent::GetName, &TComponent::SetName),
        IntegerProperty<TComponent, std::int32_t>("Tag", &TComponent::GetTag, &TComponent::SetTag,
                                                  0),
    }};
    return table;
}

}  // namespace

TComponent::TComponent(TComponent* owner) : m_owner(owner) {
    if (m_owner != nullptr) {
        m_owner->m_components.push_back(this);
    }
}

TComponent::~TComponent() {
    while (!m_components.empty()) {
        TComponent* child = m_components.back();
        m_components.pop_back();
        child->m_owner = nullptr;
        delete child;
    }
    if (m_owner != nullptr) {
        auto& siblings = m_owner->m_components;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TClass TComponent::StaticClass() {
    static const TClassInfo info{
        "TComponent", TPersistent::StaticClass(), TConstructorKind::kComponent,
        [](TObject* owner) -> TObject* { return new TComponent(dynamic_cast<TComponent*>(owner)); },
        &ComponentProperties()};
    return &info;
}

TComponent* TComponent::Component(std::int32_t index) const {
    if (index < 0 || index >= ComponentCount()) {
        throw EListError(FormatText("List index out of bounds (%d)", index));
    }
    return m_components[static_cast<std::size_t>(index)];
}

TCollectionItem::TCollectionItem(TCollection* collection) {
    if (collection != nullptr) {
        collection->InsertItem(this);
    }
}

TCollectionItem::~TCollectionItem() {
    if (m_collection != nullptr) {
        m_collection->RemoveItem(this);
    }
}

TClass TCollectionItem::StaticClass() {
    static const TClassInfo info{"TCollectionItem", TPersistent::StaticClass(),
                                 TConstructorKind::kOwned,
                                 &ConstructCollectionItem<TCollectionItem>, nullptr};
    return &info;
}

std::int32_t TCollectionItem::Index() const {
    if (m_collection == nullptr) {
        return -1;
    }
    auto& items = m_collection->m_items;
    auto found = std::find(items.begin(), items.end(), this);
    return found == items.end() ? -1 : static_cast<std::int32_t>(found - items.begin());
}

TCollection::TCollection(TClass itemClass) : m_itemClass(itemClass) {}

TCollection::~TCollection() {
    Clear();
}

TClass TCollection::StaticClass() {
    static const TClassInfo info{"TCollection", TPersistent::StaticClass(), TConstructorKind::kNone,
                                 nullptr, nullptr};
    return &info;
}

TCollectionItem* TCollection::Add() {
    TObject* object = ConstructInstance(m_itemClass, this);
    auto* item = dynamic_cast<TCollectionItem*>(object);
    if (item == nullptr) {
        delete object;
        throw EConvertError(std::string("Collection item class cannot be constructed"));
    }
    return item;
}

void TCollection::Clear() {
    while (!m_items.empty()) {
        delete m_items.back();
    }
}

void TCollection::Delete(std::int32_t index) {
    delete Item(index);
}

TCollectionItem* TCollection::Item(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
        throw EListError(FormatText("List index out of bounds (%d)", index));
    }
    return m_items[static_cast<std::size_t>(index)];
}

void TCollection::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TCollection*>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this) {
        return;
    }
    BeginUpdate();
    Clear();
    for (TCollectionItem* item : other->m_items) {
        Add()->Assign(item);
    }
    EndUpdate();
}

void TCollection::InsertItem(TCollectionItem* item) {
    m_items.push_back(item);
    item->m_collection = this;
}

void TCollection::RemoveItem(TCollectionItem* item) {
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    item->m_collection = nullptr;
}

}  // namespace vcl
