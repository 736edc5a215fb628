#include "Zem/PersistentList.h"

#include <memory>

#include "vcl/Exception.h"

namespace Zem {

TPersistentList::TPersistentList(vcl::TComponent* owner) : TComponent(owner) {}

TPersistentList::~TPersistentList() {
    Clear();
}

vcl::TClass TPersistentList::StaticClass() {
    static const vcl::TClassInfo info{
        "TPersistentList", vcl::TComponent::StaticClass(), vcl::TConstructorKind::kComponent,
        [](vcl::TObject* owner) -> vcl::TObject* {
            return new TPersistentList(dynamic_cast<vcl::TComponent*>(owner));
        },
        nullptr};
    return &info;
}

void TPersistentList::Clear() {
    if (m_ownsItems) {
        for (std::int32_t i = 0; i < m_items.Count(); ++i) {
            delete static_cast<vcl::TObject*>(m_items.Get(i));
        }
    }
    m_items.Clear();
}

void TPersistentList::Assign(vcl::TPersistent* source) {
    auto* other = dynamic_cast<TPersistentList*>(source);
    if (other == nullptr) {
        TComponent::Assign(source);
        return;
    }
    if (other == this) {
        return;
    }
    Clear();
    for (std::int32_t i = 0; i < other->Count(); ++i) {
        vcl::TPersistent* item = other->GetItem(i);
        if (!m_ownsItems) {
            m_items.Add(item);
            continue;
        }
        std::unique_ptr<vcl::TPersistent> copy(CreateItem(item->ClassType()));
        copy->Assign(item);
        m_items.Add(copy.release());
    }
}

vcl::TPersistent* TPersistentList::CreateItemByClassName(const std::string& name) {
    return CreateItem(vcl::FindClass(name));
}

vcl::TPersistent* TPersistentList::CreateItem(vcl::TClass cls) {
    vcl::TObject* owner = nullptr;
    if (cls->constructorKind == vcl::TConstructorKind::kOwned) {
        owner = this;
    }
    std::unique_ptr<vcl::TObject> made(vcl::ConstructInstance(cls, owner));
    auto* item = dynamic_cast<vcl::TPersistent*>(made.get());
    if (item == nullptr) {
        throw vcl::EReadError(vcl::FormatText("Class %s cannot be an item", cls->name));
    }
    made.release();
    return item;
}

void TPersistentList::GetItemClassName(vcl::TPersistent* item, std::string& name) {
    name = item->ClassName();
}

void TPersistentList::DefineProperties(vcl::TFiler& filer) {
    TComponent::DefineProperties(filer);
    filer.DefineProperty(
        "ObjectData", [this](vcl::TReader& reader) { ReadObjectData(reader); },
        [this](vcl::TWriter& writer) { WriteObjectData(writer); }, Count() > 0);
}

void TPersistentList::ReadObjectData(vcl::TReader& reader) {
    while (!reader.EndOfList()) {
        std::unique_ptr<vcl::TPersistent> item(CreateItemByClassName(reader.ReadString()));
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            reader.ReadProperty(*item);
        }
        reader.ReadListEnd();
        m_items.Add(item.get());
        item.release();
    }
    reader.ReadListEnd();
}

void TPersistentList::WriteObjectData(vcl::TWriter& writer) {
    writer.FlushBuffer();
    TPersistentWriter items(writer.Stream());
    for (std::int32_t i = 0; i < Count(); ++i) {
        vcl::TPersistent* item = GetItem(i);
        std::string name;
        GetItemClassName(item, name);
        items.WriteString(name);
        items.WriteListBegin();
        items.WriteProperties(*item);
        items.WriteListEnd();
    }
    items.WriteListEnd();
    items.FlushBuffer();
}

}  // namespace Zem
