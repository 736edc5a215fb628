/*
 * Holds objects in sorted groups or as loose items and flattens them into the numbered rows that
 * attached views display. Changes to the contents or to a group's expansion mark the row table as
 * stale and call Changed, which passes the new row count to the views; the table is rebuilt when a
 * row or the count is next asked for. BeginUpdate and EndUpdate fold several changes into one
 * notice. The selection is shared by the attached views and keyed by object instead of row number,
 * so it survives sorting and collapsing.
 */
#include "toolkit/viewbase/GroupedObjectList.h"

#include <algorithm>

namespace toolkit {

vcl::TClass TGroupItem::StaticClass() {
    static const vcl::TClassInfo info{"TGroupItem", vcl::TObject::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

void TGroupItem::InitFromItem(vcl::TObject*) {}

void TGroupItem::SetExpanded(bool value) {
    if (value == m_expanded) {
        return;
    }
    m_expanded = value;
    if (m_list != nullptr) {
        // The table must be marked stale before Changed, which counts the rows again. A group that
        // belongs to no list just keeps the flag.
        m_list->m_displayValid = false;
        m_list->Changed();
    }
}

TCustomViewGroupedObjectList::TCustomViewGroupedObjectList() : m_selection(*this) {}

TCustomViewGroupedObjectList::~TCustomViewGroupedObjectList() {
    // The shared selection is a member and dies with the list, so views still using it go back to
    // their own manager.
    for (TCustomView* view : m_views) {
        if (view->GetSelectionManager() == &m_selection) {
            view->SetSelectionManager(nullptr);
        }
    }
    if (m_ownsObjects) {
        // Asks for items only, because the groups are owned by m_groups and would otherwise be
        // deleted twice.
        for (vcl::TObject* item : GetIterator(TGroupedIteratorKind::ikItems)) {
            delete item;
        }
    }
}

void TCustomViewGroupedObjectList::EndUpdate() {
    // Notifies when the outermost block ends, and only if a change was recorded inside it.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changedInUpdate) {
        m_changedInUpdate = false;
        Changed();
    }
}

void TCustomViewGroupedObjectList::Changed() {
    if (m_updateCount > 0) {
        m_changedInUpdate = true;
        return;
    }
    const std::int32_t count = GetCount();
    for (TCustomView* view : m_views) {
        if (view->Items() != nullptr) {
            view->Items()->SetCount(count);
        }
        if (view->Renderer() != nullptr) {
            // SetCount returns early when the count is unchanged, as after a sort, so the repaint
            // is requested separately.
            view->Renderer()->InvalidateView();
        }
    }
}

void TCustomViewGroupedObjectList::Clear() {
    std::vector<vcl::TObject*> owned;
    if (m_ownsObjects) {
        // The pointers are copied before the lists are emptied. The objects are deleted further
        // down, once neither the lists nor the shared selection refer to them.
        owned = GetIterator(TGroupedIteratorKind::ikItems);
    }
    m_items.clear();
    m_groups.clear();
    m_displayValid = false;
    m_selection.Clear();
    for (TCustomView* view : m_views) {
        view->ClearSelection();
    }
    for (vcl::TObject* item : owned) {
        delete item;
    }
    Changed();
}

// Expects the list to be in m_compare order already. An item equal to existing ones goes after
// them, so insertion order is kept among equals; without a compare method items are appended.
void TCustomViewGroupedObjectList::InsertSorted(std::vector<vcl::TObject*>& list,
                                                vcl::TObject* item) {
    if (!m_compare) {
        list.push_back(item);
        return;
    }
    auto at =
        std::upper_bound(list.begin(), list.end(), item,
                         [this](vcl::TObject* a, vcl::TObject* b) { return m_compare(a, b) < 0; });
    list.insert(at, item);
}

TGroupItem* TCustomViewGroupedObjectList::GroupFor(vcl::TObject* item) {
    // Builds a trial group from the item to search with. If an equal group exists the trial one is
    // discarded, otherwise it becomes the new group. No trial group means the item stays loose.
    std::unique_ptr<TGroupItem> probe = m_definition->CreateGroupItem(item, nullptr);
    if (!probe) {
        return nullptr;
    }
    auto at = std::lower_bound(
        m_groups.begin(), m_groups.end(), probe,
        [this](const std::unique_ptr<TGroupItem>& a, const std::unique_ptr<TGroupItem>& b) {
            return m_definition->CompareGroups(*a, *b) < 0;
        });
    if (at != m_groups.end() && m_definition->CompareGroups(**at, *probe) == 0) {
        return at->get();
    }
    // Lets SetExpanded on the new group reach this list.
    probe->m_list = this;
    // Taken before the move empties the unique_ptr. It stays valid when the vector grows, since
    // the group object itself does not move.
    TGroupItem* raw = probe.get();
    m_groups.insert(at, std::move(probe));
    return raw;
}

std::int32_t TCustomViewGroupedObjectList::DisplayIndexOf(vcl::TObject* item, TGroupItem* group) {
    if (group == nullptr) {
        return static_cast<std::int32_t>(std::find(m_items.begin(), m_items.end(), item) -
                                         m_items.begin());
    }
    // Counts one row per group header plus the children of expanded groups. After an expanded
    // group with 3 children, the second child of the next expanded group is at 4 + 1 + 1 = 6. An
    // item in a collapsed group gets the row of its header.
    std::int32_t index = 0;
    for (const auto& g : m_groups) {
        if (g.get() == group) {
            if (!g->m_expanded) {
                return index;
            }
            return index + 1 +
                   static_cast<std::int32_t>(
                       std::find(g->m_children.begin(), g->m_children.end(), item) -
                       g->m_children.begin());
        }
        index += 1 + (g->m_expanded ? static_cast<std::int32_t>(g->m_children.size()) : 0);
    }
    return -1;
}

std::int32_t TCustomViewGroupedObjectList::Add(vcl::TObject* item) {
    if (m_filter && !m_filter(item)) {
        // A rejected item is not stored, so even an owning list will not delete it and it stays
        // with the caller.
        return -1;
    }
    TGroupItem* group = nullptr;
    if (m_definition != nullptr) {
        group = GroupFor(item);
    }
    if (group != nullptr) {
        InsertSorted(group->m_children, item);
    } else {
        InsertSorted(m_items, item);
    }
    m_displayValid = false;
    const std::int32_t index = DisplayIndexOf(item, group);
    Changed();
    return index;
}

// Returns false and changes nothing if the object is not held. Otherwise an owning list deletes
// it, so the caller must not use the pointer afterwards.
bool TCustomViewGroupedObjectList::Remove(vcl::TObject* item) {
    auto drop = [item](std::vector<vcl::TObject*>& list) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) {
            return false;
        }
        list.erase(it);
        return true;
    };
    bool removed = drop(m_items);
    for (auto it = m_groups.begin(); !removed && it != m_groups.end(); ++it) {
        if (drop((*it)->m_children)) {
            removed = true;
            if ((*it)->m_children.empty()) {
                // An empty group is dropped. Its pointer has to leave the selection before erase
                // destroys the group.
                m_selection.m_selected.erase(it->get());
                m_groups.erase(it);
            }
            // Leaves before the loop advances, because erasing a group invalidates the iterator.
            break;
        }
    }
    if (removed) {
        m_selection.m_selected.erase(item);
        if (m_ownsObjects) {
            delete item;
        }
        m_displayValid = false;
        Changed();
    }
    return removed;
}

// Lists groups first, each followed by its children if expanded, and loose items last. An expanded
// group with 2 children, a collapsed one with 5 and one loose item give 3 + 1 + 1 = 5 rows.
void TCustomViewGroupedObjectList::RebuildDisplay() {
    if (m_displayValid) {
        return;
    }
    m_display.clear();
    for (const auto& g : m_groups) {
        m_display.push_back(Entry{g.get(), true});
        if (g->m_expanded) {
            for (vcl::TObject* child : g->m_children) {
                m_display.push_back(Entry{child, false});
            }
        }
    }
    for (vcl::TObject* item : m_items) {
        m_display.push_back(Entry{item, false});
    }
    m_displayValid = true;
}

std::int32_t TCustomViewGroupedObjectList::GetCount() {
    RebuildDisplay();
    return static_cast<std::int32_t>(m_display.size());
}

vcl::TObject* TCustomViewGroupedObjectList::GetItem(std::int32_t displayIndex) {
    RebuildDisplay();
    // A row out of range yields null, which the selection manager relies on to ignore stale
    // indexes.
    if (displayIndex < 0 || displayIndex >= static_cast<std::int32_t>(m_display.size())) {
        return nullptr;
    }
    return m_display[static_cast<std::size_t>(displayIndex)].object;
}

bool TCustomViewGroupedObjectList::IsGroup(std::int32_t displayIndex) {
    RebuildDisplay();
    return displayIndex >= 0 && displayIndex < static_cast<std::int32_t>(m_display.size()) &&
           m_display[static_cast<std::size_t>(displayIndex)].isGroup;
}

TGroupItem* TCustomViewGroupedObjectList::GetGroup(std::int32_t displayIndex) {
    // The cast is valid because the isGroup mark is set just for entries taken from m_groups.
    return IsGroup(displayIndex) ? static_cast<TGroupItem*>(GetItem(displayIndex)) : nullptr;
}

// Returns a copy that includes the children of collapsed groups, so callers can clear the lists or
// delete the objects while walking through it.
std::vector<vcl::TObject*> TCustomViewGroupedObjectList::GetIterator(TGroupedIteratorKind kind) {
    std::vector<vcl::TObject*> out;
    for (const auto& g : m_groups) {
        if (kind != TGroupedIteratorKind::ikItems) {
            out.push_back(g.get());
        }
        if (kind != TGroupedIteratorKind::ikGroups) {
            out.insert(out.end(), g->m_children.begin(), g->m_children.end());
        }
    }
    if (kind != TGroupedIteratorKind::ikGroups) {
        out.insert(out.end(), m_items.begin(), m_items.end());
    }
    return out;
}

void TCustomViewGroupedObjectList::SetGroupDefinition(TGroupDefinition* definition) {
    if (definition == m_definition) {
        return;
    }
    // Collected before the lists are cleared, since the items are then added again under the new
    // definition.
    std::vector<vcl::TObject*> all = GetIterator(TGroupedIteratorKind::ikItems);
    m_definition = definition;
    m_items.clear();
    m_groups.clear();
    // The selection may hold pointers to groups that were just destroyed, so it is emptied as a
    // whole.
    m_selection.Clear();
    BeginUpdate();
    for (vcl::TObject* item : all) {
        Add(item);
    }
    m_displayValid = false;
    // Set by hand so that views are notified even if no item was added back.
    m_changedInUpdate = true;
    EndUpdate();
}

void TCustomViewGroupedObjectList::SetCompareMethod(
    std::function<int(vcl::TObject*, vcl::TObject*)> compare) {
    m_compare = std::move(compare);
    // Held items are sorted again because InsertSorted depends on that order; equal items keep
    // their relative places. An empty method leaves the present order, and later items are
    // appended.
    if (m_compare) {
        auto less = [this](vcl::TObject* a, vcl::TObject* b) { return m_compare(a, b) < 0; };
        std::stable_sort(m_items.begin(), m_items.end(), less);
        for (auto& g : m_groups) {
            std::stable_sort(g->m_children.begin(), g->m_children.end(), less);
        }
    }
    m_displayValid = false;
    Changed();
}

// Add consults the filter; setting it does not test the items already held.
void TCustomViewGroupedObjectList::SetFilter(std::function<bool(vcl::TObject*)> filter) {
    m_filter = std::move(filter);
}

void TCustomViewGroupedObjectList::AttachView(TCustomView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) {
        return;
    }
    m_views.push_back(view);
    // From here on the view shares its selection with the other attached views. The list keeps a
    // plain pointer, so a view must be detached before it is destroyed.
    view->SetSelectionManager(&m_selection);
    if (view->Items() != nullptr) {
        view->Items()->SetCount(GetCount());
    }
}

void TCustomViewGroupedObjectList::DetachView(TCustomView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    // A view that has since been given another manager keeps it.
    if (view->GetSelectionManager() == &m_selection) {
        view->SetSelectionManager(nullptr);
    }
}

bool TCustomViewGroupedObjectList::SelectionManager::IsSelected(std::int32_t index) const {
    const vcl::TObject* object = m_list.GetItem(index);
    return object != nullptr && m_selected.count(object) != 0;
}

void TCustomViewGroupedObjectList::SelectionManager::Select(std::int32_t index, bool select) {
    // The row number is turned into an object at once, so the mark follows the object: if a row is
    // inserted above selected row 3, row 4 is then the selected one.
    const vcl::TObject* object = m_list.GetItem(index);
    if (object == nullptr) {
        return;
    }
    if (select) {
        m_selected.insert(object);
    } else {
        m_selected.erase(object);
    }
}

}  // namespace toolkit
