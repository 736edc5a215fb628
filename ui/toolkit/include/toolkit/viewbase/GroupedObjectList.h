// The grouped object list behind a result view: items sorted by a compare method, gathered
// under group headers made by a group definition, with expandable groups, an optional filter,
// the displayed entries (headers included) that attached views show, and the selection manager
// of those entries. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "toolkit/viewbase/CustomView.h"
#include "vcl/Object.h"

namespace toolkit {

class TCustomViewGroupedObjectList;
class TGroupDefinition;

class TGroupItem : public vcl::TObject {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    // Takes what identifies the group from its first item.
    virtual void InitFromItem(vcl::TObject* item);
    bool GetExpanded() const { return m_expanded; }
    // Inserts or removes the group's entries in the displayed list.
    void SetExpanded(bool value);
    TGroupItem* Parent() const { return m_parent; }
    // The group's items in sort order.
    const std::vector<vcl::TObject*>& GetChildIterator() const { return m_children; }

private:
    friend class TCustomViewGroupedObjectList;
    friend class TGroupDefinition;
    TCustomViewGroupedObjectList* m_list = nullptr;
    TGroupItem* m_parent = nullptr;
    bool m_expanded = true;
    std::vector<vcl::TObject*> m_children;
};

class TGroupDefinition {
public:
    virtual ~TGroupDefinition() = default;
    // The group an item belongs to (a new object; the list keeps one per distinct group).
    virtual std::unique_ptr<TGroupItem> CreateGroupItem(vcl::TObject* item, TGroupItem* parent) = 0;
    // Order of groups; 0 means the same group.
    virtual int CompareGroups(const TGroupItem& a, const TGroupItem& b) = 0;

protected:
    static void SetParent(TGroupItem& group, TGroupItem* parent) { group.m_parent = parent; }

public:
    template <typename G>
    static std::unique_ptr<TGroupItem> NewGroupItem(TGroupItem* parent, vcl::TObject* firstItem) {
        auto group = std::make_unique<G>();
        SetParent(*group, parent);
        group->InitFromItem(firstItem);
        return group;
    }
};

enum class TGroupedIteratorKind : std::uint8_t { ikItems, ikGroups, ikBoth };

class TCustomViewGroupedObjectList {
public:
    TCustomViewGroupedObjectList();
    TCustomViewGroupedObjectList(const TCustomViewGroupedObjectList&) = delete;
    TCustomViewGroupedObjectList& operator=(const TCustomViewGroupedObjectList&) = delete;
    ~TCustomViewGroupedObjectList();

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    // Removes everything and resets the selection of the attached views.
    void Clear();
    // The item's display index, or -1 when the filter leaves it out.
    std::int32_t Add(vcl::TObject* item);
    bool Remove(vcl::TObject* item);
    std::int32_t GetCount();
    vcl::TObject* GetItem(std::int32_t displayIndex);
    bool IsGroup(std::int32_t displayIndex);
    TGroupItem* GetGroup(std::int32_t displayIndex);
    std::vector<vcl::TObject*> GetIterator(TGroupedIteratorKind kind);
    void SetOwnsObjects(bool value) { m_ownsObjects = value; }
    void SetGroupDefinition(TGroupDefinition* definition);
    void SetCompareMethod(std::function<int(vcl::TObject*, vcl::TObject*)> compare);
    void SetFilter(std::function<bool(vcl::TObject*)> filter);

    void AttachView(TCustomView* view);
    void DetachView(TCustomView* view);

    class SelectionManager : public ISelectionManager {
    public:
        explicit SelectionManager(TCustomViewGroupedObjectList& list) : m_list(list) {}
        bool IsSelected(std::int32_t index) const override;
        void Select(std::int32_t index, bool select) override;
        std::int32_t SelectedCount() const override {
            return static_cast<std::int32_t>(m_selected.size());
        }
        void Clear() override { m_selected.clear(); }

    private:
        friend class TCustomViewGroupedObjectList;
        TCustomViewGroupedObjectList& m_list;
        std::set<const vcl::TObject*> m_selected;
    };
    SelectionManager& GetSelectionManager() { return m_selection; }

private:
    friend class TGroupItem;
    struct Entry {
        vcl::TObject* object;
        bool isGroup;
    };
    void Changed();
    void RebuildDisplay();
    TGroupItem* GroupFor(vcl::TObject* item);
    void InsertSorted(std::vector<vcl::TObject*>& list, vcl::TObject* item);
    std::int32_t DisplayIndexOf(vcl::TObject* item, TGroupItem* group);

    std::vector<vcl::TObject*> m_items;                 // ungrouped, in sort order
    std::vector<std::unique_ptr<TGroupItem>> m_groups;  // in group order
    std::vector<Entry> m_display;
    bool m_displayValid = false;
    bool m_ownsObjects = false;
    TGroupDefinition* m_definition = nullptr;
    std::function<int(vcl::TObject*, vcl::TObject*)> m_compare;
    std::function<bool(vcl::TObject*)> m_filter;
    std::vector<TCustomView*> m_views;
    std::int32_t m_updateCount = 0;
    bool m_changedInUpdate = false;
    SelectionManager m_selection;
};

}  // namespace toolkit
