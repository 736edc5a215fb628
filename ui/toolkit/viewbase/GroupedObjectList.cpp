#include "viewbase/GroupedObjectList.h"

#include <algorithm>

namespace toolkit {

vcl::TClass TGroupItem::StaticClass() {
    static const vcl::TClassInfo info{"TGroupItem", vcl::TObject::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

void TGroupItem::InitFromItem(vcl::TObject*) {}

void TGroupItem::SetExpanded(bool value) {
    if (value == expanded_) {
        return;
    }
    expanded_ = value;
    if (list_ != nullptr) {
        list_->displayValid_ = false;
        list_->Changed();
    }
}

TCustomViewGroupedObjectList::TCustomViewGroupedObjectList() : selection_(*this) {}

TCustomViewGroupedObjectList::~TCustomViewGroupedObjectList() {
    for (TCustomView* view : views_) {
        if (view->GetSelectionManager() == &selection_) {
            view->SetSelectionManager(nullptr);
        }
    }
    if (ownsObjects_) {
        for (vcl::TObject* item : GetIterator(TGroupedIteratorKind::ikItems)) {
            delete item;
        }
    }
}

void TCustomViewGroupedObjectList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Changed();
    }
}

void TCustomViewGroupedObjectList::Changed() {
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    const std::int32_t count = GetCount();
    for (TCustomView* view : views_) {
        if (view->Items() != nullptr) {
            view->Items()->SetCount(count);
        }
        if (view->Renderer() != nullptr) {
            view->Renderer()->InvalidateView();
        }
    }
}

void TCustomViewGroupedObjectList::Clear() {
    std::vector<vcl::TObject*> owned;
    if (ownsObjects_) {
        owned = GetIterator(TGroupedIteratorKind::ikItems);
    }
    items_.clear();
    groups_.clear();
    displayValid_ = false;
    selection_.Clear();
    for (TCustomView* view : views_) {
        view->ClearSelection();
    }
    for (vcl::TObject* item : owned) {
        delete item;
    }
    Changed();
}

void TCustomViewGroupedObjectList::InsertSorted(std::vector<vcl::TObject*>& list,
                                                vcl::TObject* item) {
    if (!compare_) {
        list.push_back(item);
        return;
    }
    auto at =
        std::upper_bound(list.begin(), list.end(), item,
                         [this](vcl::TObject* a, vcl::TObject* b) { return compare_(a, b) < 0; });
    list.insert(at, item);
}

TGroupItem* TCustomViewGroupedObjectList::GroupFor(vcl::TObject* item) {
    std::unique_ptr<TGroupItem> probe = definition_->CreateGroupItem(item, nullptr);
    if (!probe) {
        return nullptr;
    }
    auto at = std::lower_bound(
        groups_.begin(), groups_.end(), probe,
        [this](const std::unique_ptr<TGroupItem>& a, const std::unique_ptr<TGroupItem>& b) {
            return definition_->CompareGroups(*a, *b) < 0;
        });
    if (at != groups_.end() && definition_->CompareGroups(**at, *probe) == 0) {
        return at->get();
    }
    probe->list_ = this;
    TGroupItem* raw = probe.get();
    groups_.insert(at, std::move(probe));
    return raw;
}

std::int32_t TCustomViewGroupedObjectList::DisplayIndexOf(vcl::TObject* item, TGroupItem* group) {
    if (group == nullptr) {
        return static_cast<std::int32_t>(std::find(items_.begin(), items_.end(), item) -
                                         items_.begin());
    }
    std::int32_t index = 0;
    for (const auto& g : groups_) {
        if (g.get() == group) {
            if (!g->expanded_) {
                return index;
            }
            return index + 1 +
                   static_cast<std::int32_t>(
                       std::find(g->children_.begin(), g->children_.end(), item) -
                       g->children_.begin());
        }
        index += 1 + (g->expanded_ ? static_cast<std::int32_t>(g->children_.size()) : 0);
    }
    return -1;
}

std::int32_t TCustomViewGroupedObjectList::Add(vcl::TObject* item) {
    if (filter_ && !filter_(item)) {
        return -1;
    }
    TGroupItem* group = nullptr;
    if (definition_ != nullptr) {
        group = GroupFor(item);
    }
    if (group != nullptr) {
        InsertSorted(group->children_, item);
    } else {
        InsertSorted(items_, item);
    }
    displayValid_ = false;
    const std::int32_t index = DisplayIndexOf(item, group);
    Changed();
    return index;
}

bool TCustomViewGroupedObjectList::Remove(vcl::TObject* item) {
    auto drop = [item](std::vector<vcl::TObject*>& list) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) {
            return false;
        }
        list.erase(it);
        return true;
    };
    bool removed = drop(items_);
    for (auto it = groups_.begin(); !removed && it != groups_.end(); ++it) {
        if (drop((*it)->children_)) {
            removed = true;
            if ((*it)->children_.empty()) {
                selection_.selected_.erase(it->get());
                groups_.erase(it);
            }
            break;
        }
    }
    if (removed) {
        selection_.selected_.erase(item);
        if (ownsObjects_) {
            delete item;
        }
        displayValid_ = false;
        Changed();
    }
    return removed;
}

void TCustomViewGroupedObjectList::RebuildDisplay() {
    if (displayValid_) {
        return;
    }
    display_.clear();
    for (const auto& g : groups_) {
        display_.push_back(Entry{g.get(), true});
        if (g->expanded_) {
            for (vcl::TObject* child : g->children_) {
                display_.push_back(Entry{child, false});
            }
        }
    }
    for (vcl::TObject* item : items_) {
        display_.push_back(Entry{item, false});
    }
    displayValid_ = true;
}

std::int32_t TCustomViewGroupedObjectList::GetCount() {
    RebuildDisplay();
    return static_cast<std::int32_t>(display_.size());
}

vcl::TObject* TCustomViewGroupedObjectList::GetItem(std::int32_t displayIndex) {
    RebuildDisplay();
    if (displayIndex < 0 || displayIndex >= static_cast<std::int32_t>(display_.size())) {
        return nullptr;
    }
    return display_[static_cast<std::size_t>(displayIndex)].object;
}

bool TCustomViewGroupedObjectList::IsGroup(std::int32_t displayIndex) {
    RebuildDisplay();
    return displayIndex >= 0 && displayIndex < static_cast<std::int32_t>(display_.size()) &&
           display_[static_cast<std::size_t>(displayIndex)].isGroup;
}

TGroupItem* TCustomViewGroupedObjectList::GetGroup(std::int32_t displayIndex) {
    return IsGroup(displayIndex) ? static_cast<TGroupItem*>(GetItem(displayIndex)) : nullptr;
}

std::vector<vcl::TObject*> TCustomViewGroupedObjectList::GetIterator(TGroupedIteratorKind kind) {
    std::vector<vcl::TObject*> out;
    for (const auto& g : groups_) {
        if (kind != TGroupedIteratorKind::ikItems) {
            out.push_back(g.get());
        }
        if (kind != TGroupedIteratorKind::ikGroups) {
            out.insert(out.end(), g->children_.begin(), g->children_.end());
        }
    }
    if (kind != TGroupedIteratorKind::ikGroups) {
        out.insert(out.end(), items_.begin(), items_.end());
    }
    return out;
}

void TCustomViewGroupedObjectList::SetGroupDefinition(TGroupDefinition* definition) {
    if (definition == definition_) {
        return;
    }
    std::vector<vcl::TObject*> all = GetIterator(TGroupedIteratorKind::ikItems);
    definition_ = definition;
    items_.clear();
    groups_.clear();
    selection_.Clear();
    BeginUpdate();
    for (vcl::TObject* item : all) {
        Add(item);
    }
    displayValid_ = false;
    changedInUpdate_ = true;
    EndUpdate();
}

void TCustomViewGroupedObjectList::SetCompareMethod(
    std::function<int(vcl::TObject*, vcl::TObject*)> compare) {
    compare_ = std::move(compare);
    if (compare_) {
        auto less = [this](vcl::TObject* a, vcl::TObject* b) { return compare_(a, b) < 0; };
        std::stable_sort(items_.begin(), items_.end(), less);
        for (auto& g : groups_) {
            std::stable_sort(g->children_.begin(), g->children_.end(), less);
        }
    }
    displayValid_ = false;
    Changed();
}

void TCustomViewGroupedObjectList::SetFilter(std::function<bool(vcl::TObject*)> filter) {
    filter_ = std::move(filter);
}

void TCustomViewGroupedObjectList::AttachView(TCustomView* view) {
    if (std::find(views_.begin(), views_.end(), view) != views_.end()) {
        return;
    }
    views_.push_back(view);
    view->SetSelectionManager(&selection_);
    if (view->Items() != nullptr) {
        view->Items()->SetCount(GetCount());
    }
}

void TCustomViewGroupedObjectList::DetachView(TCustomView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    if (view->GetSelectionManager() == &selection_) {
        view->SetSelectionManager(nullptr);
    }
}

bool TCustomViewGroupedObjectList::SelectionManager::IsSelected(std::int32_t index) const {
    const vcl::TObject* object = list_.GetItem(index);
    return object != nullptr && selected_.count(object) != 0;
}

void TCustomViewGroupedObjectList::SelectionManager::Select(std::int32_t index, bool select) {
    const vcl::TObject* object = list_.GetItem(index);
    if (object == nullptr) {
        return;
    }
    if (select) {
        selected_.insert(object);
    } else {
        selected_.erase(object);
    }
}

}  // namespace toolkit
