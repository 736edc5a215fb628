// A component that keeps a list of persistent objects and streams them as its one defined
// property "ObjectData": per item its class name (string value), a list start, its
// properties, a list end; after the last item one more list end. Written only when it holds
// items.
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "Zem/ClassRepository.h"
#include "vcl/List.h"

namespace Zem {

class TPersistentList : public vcl::TComponent {
public:
    explicit TPersistentList(vcl::TComponent* owner);
    ~TPersistentList() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void Clear();
    std::int32_t Count() const { return m_items.Count(); }
    vcl::TPersistent* GetItem(std::int32_t index) const {
        return static_cast<vcl::TPersistent*>(m_items.Get(index));
    }
    // Takes the item (owned when the list owns its items).
    std::int32_t Add(vcl::TPersistent* item) { return m_items.Add(item); }
    bool OwnsItems() const { return m_ownsItems; }
    void SetOwnsItems(bool owns) { m_ownsItems = owns; }

    void Assign(vcl::TPersistent* source) override;
    virtual vcl::TPersistent* CreateItemByClassName(const std::string& name);
    virtual vcl::TPersistent* CreateItem(vcl::TClass cls);
    virtual void GetItemClassName(vcl::TPersistent* item, std::string& name);
    void DefineProperties(vcl::TFiler& filer) override;

private:
    void ReadObjectData(vcl::TReader& reader);
    void WriteObjectData(vcl::TWriter& writer);

    vcl::TList m_items;
    bool m_ownsItems = true;
};

}  // namespace Zem
