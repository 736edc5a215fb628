// The history category: the tab that searches the pages visited in the web browsers (topic 5)
// by their title and address, its result items with the visit date, arrangement by visit date
// or site, the preview that loads the page (or says that it cannot be previewed), the details
// with the address as a link and the visit date, and the commander that opens a page in the
// user's browser and copies its address. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "search/DetailsFrame.h"
#include "search/ItemTableBuilder.h"
#include "search/PreviewFrame.h"
#include "search/ResultSearchFrame.h"
#include "search/WebPageActions.h"

namespace search::history {

inline constexpr std::int32_t kHistoryTopic = 5;
// The page of the options dialog with the favorites and history sources.
inline constexpr std::int32_t kHistoryOptionsPage = 3;
enum : std::int32_t { kArrangeBySite = 13, kArrangeByVisitDate = 14 };

// "Today", "Yesterday" or "<d> days ago" for a visit (local time) against now (local time),
// both taken to their day; empty when the visit date is not positive.
std::string FormatVisitDate(double visitLocal, double nowLocal);

// Whether the page of a history address can be previewed: the extension of the last segment of
// its path (query and fragment left out), compared without case, is none of the downloads'
// (programs, archives, sound, video, print documents).
bool IsPreviewableUrl(const std::string& url);

class THistoryViewItem : public TWebPageViewItem {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void GetTitle(std::string& text) override { text = HistoryName(); }
    void GetDetails1(std::string& text) override { text = HistoryURL(); }
    void GetDetails2(std::string& text) override { text = GetHistoryDate(); }
    // The document's location, page name, page address and visit date (UTC to local time).
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    const TPreviewFrameClass* GetPreviewFrameClass() override;
    const TDetailsFrameClass* GetDetailsFrameClass() override;
    void GetTableDefinition(std::string& text) override;
    std::string PageName() const override { return HistoryName(); }
    std::string PageAddress() const override { return HistoryURL(); }
    std::int32_t IconIndex() const override;

    std::string HistoryName() const;
    std::string HistoryURL() const;
    // The visit date as the lists show it (FormatVisitDate against the frame's clock).
    std::string GetHistoryDate() const;
    std::string HistoryDate() const { return GetHistoryDate(); }
    // The visit date in local time (0 when unknown).
    double VisitDate() const;

private:
    std::string m_name;
    std::string m_address;
    double m_visited = 0;
};

// 1 opens the page in the user's browser (web addresses only), 3 copies the document location.
using THistoryViewItemCommander = TWebPageCommander;

// The page navigated to (its document location) when it can be previewed, else the page that
// it cannot be, with a link to it.
class THistoryPreviewFrm : public TWebPagePreviewFrm {
public:
    using TWebPagePreviewFrm::TWebPagePreviewFrm;
    std::string PreviewTarget(TWebPageViewItem& item) override;
    std::string ItemNoun() const override { return "history item"; }
};

// One line: the address as a link on the left, the visit date on the right (200 pixels).
class THistoryDetailsFrm : public TWebPageDetailsFrm {
public:
    static constexpr std::int32_t kRightPanelWidth = 200;
    static constexpr std::int32_t kSpacing = 5;
    THistoryDetailsFrm() : TWebPageDetailsFrm(kSpacing) {}
    void ShowItem(TViewItem& item) override;
    void ClearItem() override;
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void HistoryUrlHLClick() { UrlLinkClick(); }
    const TUrlLink& HistoryUrlHL() const { return UrlLink(); }
    const TDetailEdit& DateEdt() const { return m_dateEdt; }

protected:
    // Before the right panel, and 10 pixels before the frame's edge at the most.
    std::int32_t LinkRight() const override;

private:
    TDetailEdit m_dateEdt;
};

using THistoryTableBuilder = TItemTableBuilder<THistoryViewItem>;

class THistorySearchFrm : public TBaseResultSearchFrm {
public:
    THistorySearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    bool RefreshResults() override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    bool GetDefaultLayoutType() override { return true; }
    void GetDefaultSortField(std::string& name) override { name = "HistoryName"; }
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    void GetMatchCountFormat(std::string& format) override {
        format = "%.0n matching history item";
    }
    void GetMatchCountFormat2(std::string& format) override {
        format = "%.0n matching history items";
    }
    void GetAllItemsCaption(std::string& text) override { text = "All history items"; }
    void GetItemsCaption(std::string& text) override { text = "History items"; }
    void GetIndexingDisabledText(std::string& text) override {
        text = "History indexing is switched off.";
    }
    void GetChangeSettingsText(std::string& text) override {
        text = "Click here to change the history indexing settings.";
    }
    // None of the five history sources is indexed.
    bool IsIndexingDisabled() override;
    void ShowCategoryOptions() override { ShowOptionsPage(kHistoryOptionsPage); }
    void GetSelectionStatusText(std::string& text) override;
    void LoadSearchButton() override;
};

const TCategoryFrameClass& HistorySearchFrameClass();

// Registers the history result item for topic 5 (once, at start-up).
void RegisterHistoryViewItem();

}  // namespace search::history
