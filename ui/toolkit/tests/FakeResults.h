// Fake result objects with published properties, their groups and a row builder over them, for
// the custom-view table tests and the benchmark.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/render/PublishedTableBuilder.h"
#include "toolkit/viewbase/GroupedObjectList.h"
#include "vcl/Persistent.h"

namespace toolkit::fakes {

// A plain record whose fields are public, so that tests can set them directly. The getters and
// setters exist for the property table, which needs member function pointers to reach the same
// fields by name.
class TFakeResult : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    // Lets code that holds only a base pointer find this class's property table.
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetTitle() const { return title; }
    void SetTitle(const std::string& v) { title = v; }
    std::string GetPath() const { return path; }
    void SetPath(const std::string& v) { path = v; }
    std::string GetGroupName() const { return groupName; }
    void SetGroupName(const std::string& v) { groupName = v; }
    std::int32_t GetSize() const { return size; }
    void SetSize(std::int32_t v) { size = v; }
    std::int32_t GetProgress() const { return progress; }
    void SetProgress(std::int32_t v) { progress = v; }
    bool GetChecked() const { return checked; }
    void SetChecked(bool v) { checked = v; }
    bool GetUnread() const { return unread; }
    void SetUnread(bool v) { unread = v; }
    bool GetFlagged() const { return flagged; }
    void SetFlagged(bool v) { flagged = v; }
    double GetModified() const { return modified; }
    void SetModified(double v) { modified = v; }

    std::string title;
    std::string path;
    std::string groupName;
    std::int32_t size = 0;
    std::int32_t progress = 0;
    bool checked = false;
    bool unread = false;
    bool flagged = false;
    double modified = 0;
};

// A group row that publishes its caption, child count and expanded state. Only the caption is
// stored here; the other two are read from the base class at each call, so they cannot go stale.
class TFakeGroup : public TGroupItem {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    void InitFromItem(vcl::TObject* item) override;
    std::string GetCaption() const { return caption; }
    void SetCaption(const std::string& v) { caption = v; }
    std::int32_t GetItemCount() const {
        return static_cast<std::int32_t>(GetChildIterator().size());
    }
    // The count follows from the children, so a written value is ignored. The setter is there to
    // fill the slot in the property table.
    void SetItemCount(std::int32_t) {}
    bool GetIsExpanded() const { return GetExpanded(); }
    void SetIsExpanded(bool v) { SetExpanded(v); }
    std::string caption;
};

// Tells the grouped list how to make a group from an item and how to order groups. Both methods
// rely on one another: the caption taken from the item at creation is the key that comparison
// uses.
class TFakeGroupDefinition : public TGroupDefinition {
public:
    std::unique_ptr<TGroupItem> CreateGroupItem(vcl::TObject* item, TGroupItem* parent) override {
        return NewGroupItem<TFakeGroup>(parent, item);
    }
    int CompareGroups(const TGroupItem& a, const TGroupItem& b) override {
        // Captions that are equal give 0, so two groups for the same name count as the same group.
        // The casts are unchecked and hold because CreateGroupItem makes nothing but TFakeGroup.
        return static_cast<const TFakeGroup&>(a).caption.compare(
            static_cast<const TFakeGroup&>(b).caption);
    }
};

// The list whose entries the rows show (one per test or benchmark at a time).
TCustomViewGroupedObjectList*& CurrentList();

// Connects the row being built to the object and class whose published properties it shows. The
// object is looked up through CurrentList, so that pointer must be set to the list on display
// before rows are built, and changed when another list takes over.
class TFakeRowBuilder : public TZemPublishedTableBuilder {
public:
    using TZemPublishedTableBuilder::TZemPublishedTableBuilder;
    vcl::TObject* GetCurrentObject() override {
        // The row's index is resolved at each call, so it must refer to the list's present order.
        // Without a row or a current list the answer is null.
        return item != nullptr && CurrentList() != nullptr ? CurrentList()->GetItem(item->index)
                                                           : nullptr;
    }
    vcl::TClass GetItemClass() override {
        // The class must match the object returned above, since property accessors of one class
        // would misread the other. With no row set, the result class is the default, so a class is
        // available before any object is.
        return item != nullptr && item->IsGroup() ? TFakeGroup::StaticClass()
                                                  : TFakeResult::StaticClass();
    }
};

// Shows the results in the view through the list, sorted by title.
void ShowResults(TCustomViewGroupedObjectList& list, TCustomView& view,
                 TCustomViewRenderer& renderer,
                 const std::vector<std::unique_ptr<TFakeResult>>& results);

// n results in groups of groupSize ("Group 00", "Group 01"...), titles "Result 0000"...
std::vector<std::unique_ptr<TFakeResult>> MakeResults(std::int32_t n, std::int32_t groupSize);

}  // namespace toolkit::fakes
