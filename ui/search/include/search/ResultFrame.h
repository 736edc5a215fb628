// The list part of every result search frame: the grouped, owner-drawn list of result items and
// their group headers, drawn row by row from the table mark-up that the search frame supplies,
// with the builder that fills rows from the items' published properties, icons and pictures.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Zem/NotificationCtrl.h"
#include "gui/PopupMenu.h"
#include "search/BaseViewItem.h"
#include "toolkit/render/CustomViewTable.h"
#include "toolkit/render/PublishedTableBuilder.h"
#include "toolkit/viewbase/CustomView.h"
#include "toolkit/viewbase/GroupedObjectList.h"

namespace search {

class TResultFrm;

// A query term to highlight: its text and whether it is a phrase.
struct THighlightTerm {
    std::string text;
    bool phrase = false;
};
using THighlightTerms = std::vector<THighlightTerm>;

class TResultFrameTableBuilder : public toolkit::TZemPublishedTableBuilder {
public:
    using TZemPublishedTableBuilder::TZemPublishedTableBuilder;

    void SetupContentObject(toolkit::TBuilderCallbackObject& callback) override;
    void FinishCell(toolkit::TBuilderCallbackObject& callback) override;
    void GetBaseText(std::string& text) override;
    vcl::TObject* GetCurrentObject() override;
    vcl::TClass GetItemClass() override;

    // Set by the result frame before a build.
    toolkit::TCustomViewGroupedObjectList* resultList = nullptr;
    TResultFrm* resultFrame = nullptr;
    // The terms of the cell being finished.
    THighlightTerms highlightTerms;

protected:
    bool BuildingGroupRow();
    void LoadBitmapContent(toolkit::TBuilderCallbackObject& callback, bool thumbnail);
    void LoadItemIcon(toolkit::TBuilderCallbackObject& callback);
    void HighlightCell(toolkit::TBuilderCallbackObject& callback);
};

class TResultFrm : public vcl::TObject {
public:
    TResultFrm();
    void HighlightSettingsChanged(std::int32_t id, vcl::TObject* sender,
                                  const Zem::TNotifyArgs& args);
    TResultFrm(const TResultFrm&) = delete;
    TResultFrm& operator=(const TResultFrm&) = delete;
    ~TResultFrm() override;

    toolkit::TCustomView& CustomView() { return m_view; }
    toolkit::TZemCustomViewTableRenderer& TableRenderer() { return m_renderer; }
    // The entries shown; the search frame switches object ownership off (its cache owns them).
    toolkit::TCustomViewGroupedObjectList& List() { return m_list; }

    bool Grouped() const { return m_grouped; }
    void SetGrouped(bool value);
    void SetGroupTableDefinition(const std::string& text);
    void SetTableDefinition(const std::string& text);
    // The builder class and an identity that tells two classes apart.
    void SetTableBuilderClass(toolkit::TZemCustomViewTableBuilderClass builderClass,
                              const void* identity);
    const void* GetTableBuilderIdentity() const { return m_builderIdentity; }
    // True: grouping off and entries kept in the order they are added; false: sorted and grouped
    // as before.
    void SuspendGrouping(bool suspend);
    void SetAllExpanded(bool value);
    void OpenSelectedItems();
    void GetHighlightTerms(THighlightTerms& terms);
    // The highlight mode (0: none) and the ten colours of the user settings, read once and
    // again after the highlight settings changed (notification 71001).
    std::int32_t HighlightMode();
    const std::array<std::uint32_t, 10>& HighlightColors();
    void DetachView();
    // Empties the list (and forgets the groups made for it).
    void ClearList();

    std::function<void(TResultFrm& sender, THighlightTerms& terms)> OnGetHighlightTerms;
    std::function<void(TResultFrm& sender)> OnGetDescription;
    std::string Description;
    // The item property that orders the results by default (the search frame's).
    std::string DefaultSortField;

    // The view's mouse and key handling.
    void CustomViewDblClick();
    void CustomViewKeyPress(char32_t& key);
    void CustomViewKeyDown(std::uint16_t key, gui::TShiftState shift);
    void CustomViewMouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                             std::int32_t y);
    // A right click on a group header pops up its menu (expand all, collapse all and what the
    // owner adds as it pops up); a command the owner added goes back to it. A right click on a
    // result goes to onContextPopup.
    void CustomViewMouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                           std::int32_t y);
    std::function<void(TResultFrm& sender, std::vector<gui::TPopupEntry>& menu)> onGroupMenuPopup;
    std::function<void(TResultFrm& sender, std::int32_t command)> onGroupMenuCommand;
    // A right click on a result (selected first when it was not) asks the owner for its
    // context menu at that screen point.
    std::function<void(TResultFrm& sender, gui::TPoint screenPoint)> onContextPopup;

    // The list's comparison of two result items.
    static int CompareItems(vcl::TObject* a, vcl::TObject* b);
    // The entry at a display index as a result item (null for a group header or no entry).
    TViewItem* ItemAt(std::int32_t index);
    std::vector<std::int32_t> SelectedIndexes();

private:
    void ApplyGroupingMode();
    void ToggleGroupAt(std::int32_t index);

    toolkit::TCustomView m_view;
    toolkit::TZemCustomViewTableRenderer m_renderer;
    toolkit::TCustomViewGroupedObjectList m_list;
    std::unique_ptr<TViewGroupDefinition> m_groupDefinition;
    const void* m_builderIdentity = nullptr;
    bool m_grouped = false;
    bool m_savedGrouped = false;
    vcl::IPtr<Zem::INotifier> m_notifier;
    bool m_highlightRead = false;
    std::int32_t m_highlightMode = 0;
    std::array<std::uint32_t, 10> m_highlightColors{};
};

// The text shown in a group header's popup menu.
namespace texts {
inline constexpr char kExpandAll[] = "&Expand all";
inline constexpr char kCollapseAll[] = "&Collapse all";
}  // namespace texts

}  // namespace search
