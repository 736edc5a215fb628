/*
 * Gives the fake results and groups their published property tables, and supplies sample data and
 * the wiring to show it. A test typically calls MakeResults, keeps the returned vector, and hands
 * it to ShowResults, which sorts and adds the objects to a list attached to a view. Property
 * access by name goes through the tables, whose entries point to the getters and setters.
 */
#include "FakeResults.h"

#include <cstdio>

namespace toolkit::fakes {

vcl::TClass TFakeResult::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TFakeResult>("Title", &TFakeResult::GetTitle, &TFakeResult::SetTitle),
        vcl::StringProperty<TFakeResult>("Path", &TFakeResult::GetPath, &TFakeResult::SetPath),
        vcl::StringProperty<TFakeResult>("GroupName", &TFakeResult::GetGroupName,
                                         &TFakeResult::SetGroupName),
        vcl::IntegerProperty<TFakeResult, std::int32_t>("Size", &TFakeResult::GetSize,
                                                        &TFakeResult::SetSize),
        vcl::IntegerProperty<TFakeResult, std::int32_t>("Progress", &TFakeResult::GetProgress,
                                                        &TFakeResult::SetProgress),
        vcl::BooleanProperty<TFakeResult>("Checked", &TFakeResult::GetChecked,
                                          &TFakeResult::SetChecked),
        vcl::BooleanProperty<TFakeResult>("Unread", &TFakeResult::GetUnread,
                                          &TFakeResult::SetUnread),
        vcl::BooleanProperty<TFakeResult>("Flagged", &TFakeResult::GetFlagged,
                                          &TFakeResult::SetFlagged),
        vcl::FloatProperty<TFakeResult>("Modified", &TFakeResult::GetModified,
                                        &TFakeResult::SetModified),
    }};
    // The record keeps the address of the property table, so both are static and the table comes
    // first. Later calls return the same pointer, which makes it usable as the identity of the
    // class.
    static const vcl::TClassInfo info{"TFakeResult", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TFakeResult>, &props};
    // The table publishes Modified as a plain float; this marks it as a date and time. Being the
    // initializer of a static, it runs once, on the first call.
    static const bool registered = [] {
        RegisterDateTimeProperty(&info, "Modified");
        return true;
    }();
    (void)registered;
    return &info;
}

vcl::TClass TFakeGroup::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TFakeGroup>("Caption", &TFakeGroup::GetCaption,
                                        &TFakeGroup::SetCaption),
        vcl::IntegerProperty<TFakeGroup, std::int32_t>("ItemCount", &TFakeGroup::GetItemCount,
                                                       &TFakeGroup::SetItemCount),
        vcl::BooleanProperty<TFakeGroup>("IsExpanded", &TFakeGroup::GetIsExpanded,
                                         &TFakeGroup::SetIsExpanded),
    }};
    // No constructor is published, so groups cannot be made through the class record;
    // TFakeGroupDefinition creates them instead.
    static const vcl::TClassInfo info{"TFakeGroup", TGroupItem::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

void TFakeGroup::InitFromItem(vcl::TObject* item) {
    // The cast is unchecked, so the item must be a TFakeResult. The copied name is what
    // CompareGroups later compares.
    caption = static_cast<TFakeResult*>(item)->groupName;
}

TCustomViewGroupedObjectList*& CurrentList() {
    static TCustomViewGroupedObjectList* list = nullptr;
    return list;
}

// The list receives raw pointers while the vector keeps ownership, so the results must outlive
// their use by the list. CurrentList is not set here; the caller does that for the row builder.
void ShowResults(TCustomViewGroupedObjectList& list, TCustomView& view,
                 TCustomViewRenderer& renderer,
                 const std::vector<std::unique_ptr<TFakeResult>>& results) {
    // Compares text, which matches numeric order only while the padded numbers have four digits:
    // "Result 10000" would sort before "Result 1001".
    list.SetCompareMethod([](vcl::TObject* a, vcl::TObject* b) {
        return static_cast<TFakeResult*>(a)->title.compare(static_cast<TFakeResult*>(b)->title);
    });
    view.SetRenderer(&renderer);
    list.AttachView(&view);
    list.BeginUpdate();
    for (const auto& r : results) {
        list.Add(r.get());
    }
    list.EndUpdate();
}

std::vector<std::unique_ptr<TFakeResult>> MakeResults(std::int32_t n, std::int32_t groupSize) {
    std::vector<std::unique_ptr<TFakeResult>> out;
    for (std::int32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<TFakeResult>();
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Result %04d", i);
        r->title = buffer;
        std::snprintf(buffer, sizeof buffer,
                      "/home/user/documents/projects/folder%02d/report-%04d.txt", i % 7, i);
        r->path = buffer;
        // A groupSize of zero or less puts everything in "Group 00" and avoids dividing by zero.
        // With groupSize 3, result 7 lands in "Group 02".
        std::snprintf(buffer, sizeof buffer, "Group %02d", groupSize > 0 ? i / groupSize : 0);
        r->groupName = buffer;
        r->size = 1000 + i * 37;
        // Runs from 0 to 119, so some values exceed 100: result 5 gets 115.
        r->progress = (i * 23) % 120;
        r->checked = i % 2 == 0;
        r->unread = i % 3 == 0;
        r->flagged = i % 5 == 0;
        // Every fourth result has the value 0; the others fall at noon on successive day numbers,
        // such as 40001.5 for result 1.
        r->modified = i % 4 == 0 ? 0 : 40000.5 + i;
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace toolkit::fakes
