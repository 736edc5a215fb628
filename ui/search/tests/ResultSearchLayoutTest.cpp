#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SearchTestSettings.h"
#include "appconfig/Branding.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/PopupMenu.h"
#include "gui/Screen.h"
#include "gui/SystemColorEvents.h"
#include "platform/DataTransfer.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "search/PreviewNavigation.h"
#include "search/ResultSearchFrameControl.h"
#include "search/SearchTexts.h"
#include "search/ShellOpen.h"
#include "search/categories/files/FileDetailsFrame.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "toolkit/viewbase/Drawing.h"
#include "uisearchtest/FakeSearchEnvironment.h"
#include "uisearchtest/FileIndexFixture.h"
#include "vcl/Stream.h"

namespace search::files {
namespace {

// A files frame whose indexing can be switched off and whose options link is counted.
class TProbeFilesSearchFrm : public TFilesSearchFrm {
public:
    using TFilesSearchFrm::TFilesSearchFrm;
    bool IsIndexingDisabled() override { return indexingDisabled; }
    void ShowCategoryOptions() override { ++optionsShown; }
    bool indexingDisabled = false;
    int optionsShown = 0;
};

// A preview with next and previous buttons, named by a result of its own class.
class TNavigatingPreviewFrm : public TPreviewFrm, public IPreviewNavigation {
public:
    using TPreviewFrm::TPreviewFrm;
    IPreviewNavigation* PreviewNavigation() override { return this; }
    bool ShowsKeywordToolbar() override { return false; }
    TPreviewStatus StartPreview(const std::shared_ptr<TViewItem>&) override { return 0; }
    const THandler& GetNextHandler() const override { return m_next; }
    const THandler& GetPreviousHandler() const override { return m_previous; }
    void SetNextHandler(THandler handler) override { m_next = std::move(handler); }
    void SetPreviousHandler(THandler handler) override { m_previous = std::move(handler); }

private:
    THandler m_next;
    THandler m_previous;
};

class TNavigatingItem : public TFilesViewItem {
public:
    const TPreviewFrameClass* GetPreviewFrameClass() override {
        static const TPreviewFrameClassOf<TNavigatingPreviewFrm> cls;
        return &cls;
    }
};

class ResultSearchLayoutTest : public search::testing::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        fixture.Open(m_root.substr(0, m_root.size() - 1));
        environment.index = fixture.index.get();
        RegisterFilesViewItem();
    }
    void TearDown() override {
        frame.reset();
        fixture.index.reset();
        SettingsTest::TearDown();
    }
    void AddFiles() {
        fixture.Add({"docs/report-one.txt", "quarterly report figures", 1536, 45426.5});
        fixture.Add({"docs/report-two.txt", "annual report summary", 2048, 45427.25});
        fixture.Add({"docs/notes.txt", "meeting notes and report draft", 5000, 45400.0});
        fixture.index->Commit();
    }
    void MakeFrame() {
        frame = std::make_unique<TProbeFilesSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->SetClientSize(900, 700);
    }
    void SearchNow(const std::string& text) {
        frame->QuerySearchListFrm().TypeText(text);
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }
    // Selects the entry (only it) and tells the frame.
    void Select(std::int32_t index) {
        toolkit::TCustomView& view = frame->ResultFrm().CustomView();
        view.ClearSelection();
        view.SelectItem(index, true);
        frame->SelectionChanged();
    }
    std::int32_t FirstResultRow() {
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (!list.IsGroup(i)) {
                return i;
            }
        }
        return -1;
    }
    std::string EmptyText() { return frame->ResultFrm().TableRenderer().EmptyText(); }
    void SavePicture(const std::string& name) {
        gui::TBitmap picture;
        frame->PaintTo(picture);
        const std::filesystem::path folder = UI_SEARCH_ARTIFACT_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(picture.SaveToPng((folder / name).string()));
    }

    search::testing::TFakeClockEnvironment environment;
    search::testing::FileIndexFixture fixture;
    std::unique_ptr<TProbeFilesSearchFrm> frame;
};

TEST_F(ResultSearchLayoutTest, ASelectedResultShowsItsDetailsPreviewAndActions) {
    AddFiles();
    MakeFrame();
    EXPECT_EQ(frame->PreviewCaption(), "Preview");
    EXPECT_FALSE(frame->DetailsPanelVisible());
    EXPECT_EQ(frame->ActionBandHint(), "");  // nothing listed
    SearchNow("report");
    const std::int32_t row = FirstResultRow();
    ASSERT_GE(row, 0);
    // Listed, none selected: the band under the header says what a selection gives, not empty.
    EXPECT_EQ(frame->ActionBandHint(), "Select a result to see what you can do with it.");
    Select(row);
    EXPECT_EQ(frame->ActionBandHint(), "");
    auto* item = dynamic_cast<TFilesViewItem*>(frame->GetSelectedItem());
    ASSERT_NE(item, nullptr);

    auto* details = dynamic_cast<TFileDetailsFrm*>(frame->CurrentDetails());
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(frame->DetailsPanelVisible());
    EXPECT_EQ(details->ModifiedEdt().text, item->DateModified());
    EXPECT_EQ(details->SizeEdt().text, item->FileSize());
    EXPECT_FALSE(details->SizeEdt().text.empty());
    EXPECT_EQ(frame->PreviewCaption(), item->FileName());
    EXPECT_EQ(frame->PreviewCaptionHint(), item->FileName());
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    EXPECT_EQ(frame->CurrentPreview()->Item().get(), item);

    // The details take the inner panel's width, the preview the rest under the bevel.
    const gui::TRect pane = frame->PreviewPaneRect();
    const gui::TRect panel = frame->DetailsPanelRect();
    EXPECT_EQ(details->Width(), panel.Width());
    EXPECT_EQ(panel.Height(), details->Height() + 2);
    EXPECT_EQ(frame->PreviewBevelRect().top, panel.bottom);
    EXPECT_EQ(frame->PreviewFrameRect().top, panel.bottom + 5);
    EXPECT_EQ(frame->PreviewFrameRect().bottom, pane.bottom - 2);

    // The action strip is built after its delay: open and open folder.
    TFileDetailCommanderOperationFrm& strip = frame->FileDetailCommanderOperationFrm();
    EXPECT_EQ(strip.Item(), item);
    EXPECT_EQ(strip.LinkCount(), 0);
    environment.Advance(200);
    ASSERT_EQ(strip.LinkCount(), 2);
    EXPECT_EQ(strip.Link(0).ActionId(), kActionOpen);
    EXPECT_EQ(strip.Link(1).ActionId(), kActionOpenFolder);
    EXPECT_EQ(strip.Separators().size(), 1u);
    SavePicture("result-frame-selected.png");

    // Another result of the class reuses the frame; a taller frame pushes the preview down.
    Select(row + 1);
    auto* second = dynamic_cast<TFilesViewItem*>(frame->GetSelectedItem());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(frame->CurrentDetails(), details);
    EXPECT_EQ(details->SizeEdt().text, second->FileSize());
    EXPECT_EQ(frame->PreviewCaption(), second->FileName());
    details->SetBounds(0, 0, details->Width(), 60);
    EXPECT_EQ(frame->DetailsPanelRect().Height(), 62);
    EXPECT_EQ(frame->PreviewFrameRect().top, frame->DetailsPanelRect().bottom + 5);
    Select(row);
    environment.Advance(200);

    // The same result again changes nothing: its preview is not restarted.
    environment.browserLog.clear();
    frame->CurrentPreview()->Timer().SetEnabled(false);
    Select(row);
    EXPECT_FALSE(frame->CurrentPreview()->Timer().Enabled());
    EXPECT_EQ(strip.LinkCount(), 2);

    // Nothing selected: details hidden, the preview reset, the strip empty.
    frame->ResultFrm().CustomView().ClearSelection();
    frame->SelectionChanged();
    EXPECT_FALSE(frame->DetailsPanelVisible());
    EXPECT_EQ(frame->CurrentDetails(), details);
    EXPECT_EQ(details->ModifiedEdt().text, "");
    EXPECT_EQ(frame->CurrentPreview(), nullptr);
    EXPECT_EQ(frame->PreviewCaption(), "Preview");
    EXPECT_EQ(strip.LinkCount(), 0);
    EXPECT_EQ(strip.Item(), nullptr);
    EXPECT_EQ(frame->PreviewFrameRect().top, pane.top + 24);
}

// The selection pointed at freed items after the results were cleared: the strip built for
// a freed item and a new item at the same address was taken for the old one.
// The window forwards its mouse and keys to the view: a click on a row shows that result, with
// nobody calling SelectionChanged.
TEST_F(ResultSearchLayoutTest, AClickOnTheListShowsTheResultItSelects) {
    AddFiles();
    MakeFrame();
    frame->SetGrouped(false);
    SearchNow("report");
    toolkit::TCustomView& view = frame->ResultFrm().CustomView();
    ASSERT_GE(frame->ResultFrm().List().GetCount(), 2);
    gui::TBitmap bitmap;
    view.PaintTo(bitmap);
    // The first pixel row of the list's second entry.
    std::int32_t y = 0;
    while (y < view.ClientHeight() && view.Renderer()->ItemAtPoint(gui::TPoint{10, y}) != 1) {
        ++y;
    }
    ASSERT_LT(y, view.ClientHeight());
    view.DoMouseDown(gui::TMouseButton::mbLeft, gui::ssLeft, 10, y);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{1});
    TViewItem* clicked = frame->ResultFrm().ItemAt(1);
    EXPECT_EQ(frame->LastSelectedItem(), clicked);
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    EXPECT_EQ(frame->CurrentPreview()->Item().get(), clicked);
    std::string title;
    clicked->GetTitle(title);
    EXPECT_EQ(frame->PreviewCaption(), title);

    // Selecting from code tells nobody: the frame still shows what it showed.
    TViewItem* shown = frame->LastSelectedItem();
    view.ClearSelection();
    view.SelectItem(1, true);
    EXPECT_EQ(frame->LastSelectedItem(), shown);
}

TEST_F(ResultSearchLayoutTest, ClearingTheResultsForgetsTheSelection) {
    AddFiles();
    MakeFrame();
    SearchNow("report");
    Select(FirstResultRow());
    ASSERT_NE(frame->LastSelectedItem(), nullptr);
    frame->ClearResults(false);
    EXPECT_EQ(frame->LastSelectedItem(), nullptr);
    EXPECT_EQ(frame->FileDetailCommanderOperationFrm().Item(), nullptr);
    EXPECT_FALSE(frame->FileDetailCommanderOperationFrm().BuildTimer().Enabled());
    EXPECT_EQ(frame->CurrentDetails()->Item(), nullptr);
    environment.Advance(1000);
    EXPECT_EQ(frame->FileDetailCommanderOperationFrm().LinkCount(), 0);
}

// One preview toolbar: the presentation places it for a preview that highlights, with the
// highlight toggle and the keyword buttons of the last query on it; the buttons go with the
// selection and with the tab.
TEST_F(ResultSearchLayoutTest,
       ThePreviewToolbarCarriesTheToggleAndTheKeywordButtonsOfTheSelectedResult) {
    AddFiles();
    MakeFrame();
    TToolbarFrm& tools = frame->PreviewTools();
    ASSERT_EQ(tools.ButtonCount(), 1);
    EXPECT_EQ(frame->HighlightToggleButton(), tools.GetButton(0));
    EXPECT_EQ(frame->HighlightToggleButton()->ImageIndex(),
              frame->KeywordButtons().highlightImageIndex);
    SearchNow("report figures");
    Select(FirstResultRow());
    ASSERT_NE(frame->CurrentPreview(), nullptr);

    // The toggle, a separator and a button per term, standing 10 pixels from the pane's right
    // edge; the caption ends 10 pixels before it.
    ASSERT_EQ(tools.ButtonCount(), 4);
    ASSERT_EQ(frame->KeywordButtons().Records().size(), 3u);
    const gui::TRect pane = frame->PreviewPaneRect();
    EXPECT_EQ(tools.Width(), tools.GetTotalWidth());
    EXPECT_EQ(frame->PreviewCaptionRect().right, pane.right - 10 - tools.GetTotalWidth() - 10);

    // Clicks on the toolbar reach the preview: a term's button finds its next hit, the toggle
    // switches the highlighting (the button's state follows the setting).
    environment.browserLog.clear();
    const TToolbarActionButton* first =
        tools.GetButton(frame->KeywordButtons().RecordForShortcut(1)->ButtonIndex);
    const gui::TRect at = first->BoundsRect();
    tools.ClickAt(at.left + at.Width() / 2, at.top + at.Height() / 2);
    EXPECT_EQ(environment.browserLog, std::vector<std::string>{"find report 0 0"});
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    const bool highlighting = user.GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview);
    const gui::TRect toggle = frame->HighlightToggleButton()->BoundsRect();
    tools.MouseDown(gui::TMouseButton::mbLeft, 0, toggle.left + 2, toggle.top + 2);
    tools.MouseUp(gui::TMouseButton::mbLeft, 0, toggle.left + 2, toggle.top + 2);
    EXPECT_EQ(user.GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview), !highlighting);
    EXPECT_EQ(frame->HighlightToggleButton()->Down(), !highlighting);

    // Nothing selected: no keyword buttons, the toolbar hidden (the caption reaches the edge).
    frame->ResultFrm().CustomView().ClearSelection();
    frame->SelectionChanged();
    EXPECT_EQ(tools.ButtonCount(), 1);
    EXPECT_TRUE(frame->KeywordButtons().Records().empty());
    EXPECT_EQ(frame->PreviewCaptionRect().right, pane.right - 2);

    // Leaving the tab frees previews and details and drops buttons and the more-results box.
    Select(FirstResultRow());
    ASSERT_EQ(tools.ButtonCount(), 4);
    frame->Deactivate();
    EXPECT_EQ(tools.ButtonCount(), 1);
    EXPECT_EQ(frame->CurrentPreview(), nullptr);
    EXPECT_EQ(frame->CurrentDetails(), nullptr);
    EXPECT_EQ(frame->LastSelectedItem(), nullptr);
    EXPECT_FALSE(frame->MoreResultsBox().Visible());
    EXPECT_EQ(frame->MoreResultsTimer(), nullptr);
    // No caption, hint or toolbar of the result that was shown stays for the next activation.
    EXPECT_EQ(frame->PreviewCaption(), "Preview");
    EXPECT_EQ(frame->PreviewCaptionHint(), "");
    EXPECT_EQ(frame->PreviewCaptionRect().right, pane.right - 2);
}

TEST_F(ResultSearchLayoutTest, TheContainerPlacesResultBoxStripListToolbarAndPreviewPane) {
    MakeFrame();
    const gui::TRect box = frame->ResultBoxRect();
    const gui::TRect pane = frame->PreviewPaneRect();
    // The left column (201) and the spacer (10), then the table with cell spacing 10.
    EXPECT_EQ(box.left, 221);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 890);
    EXPECT_EQ(pane.left, 221);
    EXPECT_EQ(pane.top, box.bottom + 10);
    EXPECT_EQ(pane.bottom, 690);
    // Rows of 2* and 1*: the list has two thirds, so that a window of the first start's size
    // (911 x 608) lists a useful number of rows (it had four sevenths).
    EXPECT_NEAR(box.Height() * 1.0 / pane.Height(), 2.0, 0.05);
    // The strip lies over the band under the header; the list starts below the spacer.
    const gui::TRect strip = frame->ActionStripRect();
    EXPECT_EQ(strip.left, box.left + 5);
    EXPECT_EQ(strip.top, box.top + 22);
    // Left 5, as wide as the inner area less 5.
    EXPECT_EQ(strip.right, box.left + box.Width() - 4);
    EXPECT_EQ(frame->SpacerHeight(), 24 + strip.Height() - 22);
    const gui::TRect list = frame->ResultListRect();
    EXPECT_EQ(list.top, box.top + 24 + frame->SpacerHeight());
    EXPECT_EQ(list.bottom, box.bottom - 2);
    EXPECT_EQ(frame->ResultFrm().CustomView().ClientHeight(), list.Height());
    // The caption of the preview ends at the pane's inner edge while its toolbar is hidden.
    EXPECT_EQ(frame->PreviewCaptionRect().right, pane.right - 2);

    // Without the preview pane the result box takes the whole height.
    frame->SetPreviewVisible(false);
    EXPECT_FALSE(frame->PreviewVisible());
    EXPECT_EQ(frame->ResultBoxRect().bottom, 690);
    frame->SetPreviewVisible(true);
    EXPECT_EQ(frame->ResultBoxRect(), box);
}

TEST_F(ResultSearchLayoutTest, ThePreviewPaneSwitchHidesAndReShowsTheSelectedResult) {
    AddFiles();
    MakeFrame();
    SearchNow("report");
    Select(FirstResultRow());
    TViewItem* item = frame->GetSelectedItem();
    Zem::TBooleanWrapper hidden(false);
    Zem::SendNotification(nullptr, kNotifyShowPreviewPane, Zem::TNotifyArgs{&hidden});
    EXPECT_FALSE(frame->PreviewVisible());
    EXPECT_NE(frame->TableContainer().TableDefinition().find("height=*><td>ResultGroupBox</table>"),
              std::string::npos);
    // The cached frames stay.
    TCustomFileDetailsFrm* details = frame->CurrentDetails();
    frame->HideDetails();
    frame->ResetPreview();
    Zem::TBooleanWrapper shown(true);
    Zem::SendNotification(nullptr, kNotifyShowPreviewPane, Zem::TNotifyArgs{&shown});
    EXPECT_TRUE(frame->PreviewVisible());
    EXPECT_EQ(frame->CurrentDetails(), details);
    EXPECT_TRUE(frame->DetailsPanelVisible());
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    EXPECT_EQ(frame->CurrentPreview()->Item().get(), item);
    // The same state again does nothing.
    Zem::SendNotification(nullptr, kNotifyShowPreviewPane, Zem::TNotifyArgs{&shown});
    EXPECT_TRUE(frame->PreviewVisible());
}

TEST_F(ResultSearchLayoutTest, TheLayoutIsSavedAndADamagedOrHiddenPaneLayoutIsNotApplied) {
    App::TAppConfigDisplayConfigSection& display = App::GetAppConfig().DisplaySection();
    const std::string name = "TFilesSearchFrm_SavedLayout";
    const std::string twoRows =
        "<table cellspacing=10><col width=*><tr minheight=100 height=2*><td>ResultGroupBox";
    {
        MakeFrame();
        frame->TableContainer().SetTableDefinition(
            "<table cellspacing=10><col width=*><tr minheight=100 height=*><td>ResultGroupBox<tr "
            "height=150><td>"
            "PreviewWebFrm</table>");
        frame->FinalizeFrame();
        frame.reset();
    }
    vcl::TMemoryStream saved;
    ASSERT_TRUE(display.ReadStream(name, saved));
    saved.SetPosition(0);
    std::uint8_t first = 0;
    saved.ReadBuffer(&first, 1);
    EXPECT_EQ(first, 1);
    MakeFrame();
    EXPECT_NE(frame->TableContainer().TableDefinition().find("height=150"), std::string::npos);
    frame.reset();

    struct TCase {
        std::string bytes;
        bool deleted;
    };
    // A layout saved while the pane was hidden; a damaged table.
    for (const TCase& c : {TCase{std::string("\0garbage", 8), false},
                           TCase{std::string("\x01\xff\xff\xff\x7f", 5), true}}) {
        vcl::TMemoryStream stream;
        stream.WriteBuffer(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
        stream.SetPosition(0);
        ASSERT_TRUE(display.WriteStream(name, &stream));
        MakeFrame();
        EXPECT_EQ(frame->TableContainer().TableDefinition().rfind(twoRows, 0), 0u) << c.deleted;
        vcl::TMemoryStream after;
        EXPECT_EQ(display.ReadStream(name, after), !c.deleted);
        frame.reset();
    }
}

TEST_F(ResultSearchLayoutTest, ViewOptionsPersistPerFrameClassAndTheMenusShowThem) {
    App::TAppConfigDisplayConfigSection& display = App::GetAppConfig().DisplaySection();
    AddFiles();
    MakeFrame();
    EXPECT_EQ(frame->LayoutType(), TLayoutType::ltStandard);
    EXPECT_TRUE(frame->Grouped());
    std::vector<gui::TPopupEntry> layout = frame->LayoutPopupMenu();
    EXPECT_TRUE(layout[0].checked);
    EXPECT_FALSE(layout[1].checked);
    frame->LayoutMenuCommand(layout[1].command);
    EXPECT_EQ(frame->LayoutType(), TLayoutType::ltDetailed);
    EXPECT_EQ(display.ReadInteger("TFilesSearchFrm_LayoutType", -1), 1);
    layout = frame->LayoutPopupMenu();
    EXPECT_FALSE(layout[0].checked);
    EXPECT_TRUE(layout[1].checked);

    // The tab's entries, then the grouping switch; the button names the current one.
    EXPECT_EQ(frame->ArrangeByTools().GetButton(0)->Caption(), "Arrange by: folder");
    SearchNow("report");
    const std::size_t listed = frame->ResultFrm().List().GetCount();
    ASSERT_GT(listed, 0u);
    std::vector<gui::TPopupEntry> arrange = frame->ArrangeByPopupMenu();
    ASSERT_EQ(arrange.size(), 6u);
    EXPECT_EQ(arrange[3].caption, "&Size");
    EXPECT_TRUE(arrange[0].checked);
    EXPECT_FALSE(arrange[1].checked);
    EXPECT_FALSE(arrange[3].checked);
    EXPECT_TRUE(arrange[4].separator);
    EXPECT_TRUE(arrange[5].checked);
    // The entry already current does nothing.
    frame->ArrangeByMenuCommand(arrange[0].command);
    EXPECT_EQ(static_cast<std::size_t>(frame->ResultFrm().List().GetCount()), listed);
    // Another arranges anew.
    frame->ArrangeByMenuCommand(arrange[3].command);
    EXPECT_EQ(frame->ArrangeBy(), kArrangeBySize);
    EXPECT_EQ(frame->ArrangeByTools().GetButton(0)->Caption(), "Arrange by: size");
    EXPECT_EQ(frame->ResultFrm().List().GetCount(), 0);
    environment.Advance(50);
    EXPECT_GT(frame->ResultFrm().List().GetCount(), 0);
    EXPECT_TRUE(frame->ArrangeByPopupMenu()[3].checked);

    // Grouping off with results shown: the list is emptied and searched again at once.
    frame->ArrangeByMenuCommand(frame->ArrangeByPopupMenu()[5].command);
    EXPECT_FALSE(frame->Grouped());
    EXPECT_FALSE(display.ReadBoolean("TFilesSearchFrm_GroupedState", true));
    EXPECT_EQ(frame->ResultCount(), 3);
    EXPECT_FALSE(frame->ResultFrm().Grouped());
    EXPECT_FALSE(frame->ArrangeByPopupMenu()[5].checked);
    frame.reset();

    // A new frame of the class reads both; the defaults delete the stored values.
    MakeFrame();
    EXPECT_EQ(frame->LayoutType(), TLayoutType::ltDetailed);
    EXPECT_FALSE(frame->Grouped());
    frame->SetLayoutType(TLayoutType::ltStandard);
    frame->SetGrouped(true);
    EXPECT_EQ(display.ReadInteger("TFilesSearchFrm_LayoutType", -1), -1);
    EXPECT_TRUE(display.ReadBoolean("TFilesSearchFrm_GroupedState", false) == false);
}

TEST_F(ResultSearchLayoutTest, CaptionsAndTheEmptyListTextFollowTheSearch) {
    MakeFrame();
    // Nothing searched, nothing shown.
    EXPECT_EQ(frame->ResultCaption(), "Files");
    EXPECT_EQ(EmptyText(), "Type the words you are looking for in the search box.");
    std::string status;
    frame->GetStatusText(status);
    EXPECT_EQ(status, "");

    fixture.Add({"one/only.txt", "singular word", 10, 45427.0});
    for (int i = 0; i < 1200; ++i) {
        fixture.Add({"many/f" + std::to_string(i) + ".txt", "plural word", 10, 45427.0}, false);
    }
    fixture.index->Commit();
    SearchNow("singular");
    EXPECT_EQ(frame->ResultCaption(), "1 matching file");
    frame->GetStatusText(status);
    EXPECT_EQ(status, "1 item");
    SearchNow("plural");
    EXPECT_EQ(frame->ResultCaption(), "1,200 matching files");
    frame->GetStatusText(status);
    EXPECT_EQ(status, "1,200 items");

    // No match: the index is still being built, then it is not.
    SearchNow("absentword");
    EXPECT_EQ(frame->ResultCount(), 0);
    EXPECT_EQ(EmptyText(),
              "No results match your search yet. The index is still being built: more results will "
              "follow.");
    User().SetBoolean(App::UserKeys::AppInitialIndexingDone, true);
    frame->UpdateResultCaption();
    EXPECT_EQ(EmptyText(), "No results match your search.");
    EXPECT_EQ(frame->ResultFrm().TableRenderer().EmptyTextLinkText(), "");

    // Indexing off: its text and the link to the options.
    frame->indexingDisabled = true;
    frame->UpdateResultCaption();
    EXPECT_EQ(EmptyText(), "File indexing is switched off.");
    EXPECT_EQ(frame->ResultFrm().TableRenderer().EmptyTextLinkText(),
              "Click here to change the file indexing settings.");
    frame->ResultFrm().TableRenderer().onEmptyTextLinkTextClick(frame->ResultFrm().TableRenderer());
    EXPECT_EQ(frame->optionsShown, 1);
    EXPECT_EQ(frame->ResultCaption(), "Files");
    // Results without a query: the all-items caption.
    frame->indexingDisabled = false;
    User().SetBoolean(App::UserKeys::ShowResultsWhenNoQuery, true);
    frame->QuerySearchListFrm().TypeText("");
    frame->ScheduleSearch(0, false, true);
    environment.Advance(125 * 20);
    EXPECT_GT(frame->ResultCount(), 1000);
    EXPECT_EQ(frame->ResultCaption(), "All files");
    // Leaving the tab: the caption without a query over an empty list.
    frame->QuerySearchListFrm().TypeText("plural");
    frame->Deactivate();
    EXPECT_EQ(frame->ResultCaption(), "Files");
}

TEST_F(ResultSearchLayoutTest, NextAndPreviousWrapAroundAndSkipOtherClasses) {
    AddFiles();
    MakeFrame();
    frame->SetGrouped(false);
    SearchNow("report");
    toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
    ASSERT_EQ(list.GetCount(), 3);
    Select(2);
    frame->SelectNextItem(TFilesViewItem::StaticClass());
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{0});
    EXPECT_EQ(frame->LastSelectedItem(), frame->ResultFrm().ItemAt(0));
    frame->SelectPreviousItem(nullptr);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{2});
    frame->SelectPreviousItem(nullptr);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{1});
    // No entry of the filter class but the selected one: the selection stays.
    frame->SelectNextItem(TViewGroupItem::StaticClass());
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{1});
    // Two selected entries: nothing moves.
    frame->ResultFrm().CustomView().SelectItem(2, true);
    frame->SelectNextItem(nullptr);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ResultSearchLayoutTest, TheActionStripTakesBlendsOfTheCaptionGradient) {
    MakeFrame();
    const gui::TColor g = toolkit::ColorToRGB(gui::clGradientActiveCaption);
    const gui::TColor window = toolkit::ColorToRGB(gui::clWindow);
    const TFileDetailCommanderOperationFrm& strip = frame->FileDetailCommanderOperationFrm();
    EXPECT_EQ(strip.CaptionColor, toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText),
                                                            toolkit::BlendColors(window, g, 50)));
    EXPECT_EQ(strip.HoverColor, toolkit::BlendColors(window, g, 75));
    EXPECT_EQ(strip.HoverEndColor, toolkit::BlendColors(window, g, 50));
    EXPECT_EQ(strip.BorderColor, toolkit::BlendColors(g, strip.CaptionColor, 50));

    // The band under the result box's header: lines in the gradient colour, a blend between.
    gui::TBitmap picture;
    frame->PaintTo(picture);
    const gui::TRect box = frame->ResultBoxRect();
    const gui::TRect strip2 = frame->ActionStripRect();
    EXPECT_EQ(picture.Pixel(strip2.right - 1, box.top + 22), g);
    EXPECT_EQ(picture.Pixel(strip2.right - 1, box.top + 22 + strip.Height() + 1), g);
    const gui::TColor top = picture.Pixel(strip2.right - 1, box.top + 23);
    const gui::TColor expected = toolkit::BlendColors(window, g, 70);
    EXPECT_NEAR(gui::GetRValue(top), gui::GetRValue(expected), 3);
    EXPECT_NEAR(gui::GetGValue(top), gui::GetGValue(expected), 3);
    EXPECT_NEAR(gui::GetBValue(top), gui::GetBValue(expected), 3);
}

TEST_F(ResultSearchLayoutTest, ContextMenuDragHintAndTheGroupMenusOpenFolderEntry) {
    AddFiles();
    MakeFrame();
    SearchNow("report");
    std::vector<std::vector<std::string>> started;
    SetProgramStarterForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    std::vector<std::vector<gui::TPopupEntry>> menus;
    gui::SetPopupTrackerForTesting([&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
        menus.push_back(entries);
        return 0;
    });
    std::string dragged;
    platform::SetDragLoopForTesting([&](platform::TransferData& data, std::uint32_t) {
        data.GetBytes("text/uri-list", dragged);
        return platform::kDropEffectCopy;
    });

    // A group header selected: no item menu, no drag; the folder is the header's.
    Select(0);
    EXPECT_FALSE(frame->ResultFrmContextPopup(gui::TPoint{5, 5}));
    EXPECT_FALSE(frame->ResultFrmStartDrag(true));
    const std::string folder = fixture.PathOf("docs/");
    EXPECT_EQ(frame->SelectionFolder(), folder);

    const std::int32_t row = FirstResultRow();
    Select(row);
    auto* item = static_cast<TFilesViewItem*>(frame->GetSelectedItem());
    EXPECT_TRUE(frame->ResultFrmContextPopup(gui::TPoint{5, 5}));
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_FALSE(frame->ResultFrmStartDrag(false));
    EXPECT_TRUE(frame->ResultFrmStartDrag(true));
    EXPECT_EQ(platform::FilesFromUriList(dragged), std::vector<std::string>{item->URL()});
    EXPECT_EQ(frame->SelectionFolder(), folder);
    frame->OpenSelectionFolder();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), folder);

    // The open-folder entry goes on top of a two-entry menu, once, and comes off again.
    std::vector<gui::TPopupEntry> menu{gui::TPopupEntry{"&Expand all", 1},
                                       gui::TPopupEntry{"&Collapse all", 2}};
    frame->AddOpenFolderMenuItems(menu);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].caption, texts::kMenuOpenFolder);
    EXPECT_TRUE(menu[1].separator);
    frame->AddOpenFolderMenuItems(menu);
    EXPECT_EQ(menu.size(), 4u);
    frame->RemoveOpenFolderMenuItems(menu);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].command, 1);

    // A result row's tip is the item's mark-up; a group header shows none.
    toolkit::TZemCustomViewTableRenderer& renderer = frame->ResultFrm().TableRenderer();
    bool show = false;
    renderer.onHotTrackShowHintOverGraphicalRenderer(renderer, row, nullptr, show);
    EXPECT_TRUE(show);
    std::string tip;
    item->GetTableDefinition(tip);
    EXPECT_EQ(renderer.TipTableDefinition(), tip);
    renderer.onHotTrackShowHintOverGraphicalRenderer(renderer, 0, nullptr, show);
    EXPECT_FALSE(show);

    platform::SetDragLoopForTesting(nullptr);
    gui::SetPopupTrackerForTesting(nullptr);
    SetProgramStarterForTesting(nullptr);
}

TEST_F(ResultSearchLayoutTest, BrandingColoursPaintTheBoxesAndTheBand) {
    const std::string branding = m_root + "branding/";
    std::filesystem::create_directories(branding);
    std::ofstream(branding + "branding.ini")
        << "[ApplicationColors]\nGroupBoxHeaderColor1=200,0,0\n"
           "GroupBoxHeaderColor2=100,0,0\nGroupBoxBorderColor=0,0,160\n"
           "GroupBoxTaskColor1=0,255,0\nGroupBoxTaskColor2=0,0,255\n";
    App::SetBrandingFolderForTesting(branding);
    MakeFrame();
    gui::TBitmap picture;
    frame->PaintTo(picture);
    App::SetBrandingFolderForTesting(std::string());
    const gui::TRect box = frame->ResultBoxRect();
    const gui::TRect strip = frame->ActionStripRect();
    const std::int32_t x = strip.right - 1;
    // The frame and the band's lines in the border colour.
    EXPECT_EQ(picture.Pixel(box.left, box.top + 100), gui::RGB(0, 0, 160));
    EXPECT_EQ(picture.Pixel(x, box.top + 22), gui::RGB(0, 0, 160));
    EXPECT_EQ(picture.Pixel(x, box.top + 22 + strip.Height() + 1), gui::RGB(0, 0, 160));
    // The header from the first colour to the second.
    EXPECT_GT(gui::GetRValue(picture.Pixel(x, box.top + 1)), 180);
    EXPECT_LT(gui::GetRValue(picture.Pixel(x, box.top + 20)), 120);
    EXPECT_EQ(gui::GetGValue(picture.Pixel(x, box.top + 10)), 0);
    // The band from 70 % window + 30 % of the first task colour to 70 % of the second + 30 % window
    // (its first and last rows lie a band's step inside the gradient).
    const gui::TColor window = toolkit::ColorToRGB(gui::clWindow);
    const gui::TColor top = picture.Pixel(x, box.top + 23);
    const gui::TColor expectedTop = toolkit::BlendColors(window, gui::RGB(0, 255, 0), 70);
    EXPECT_NEAR(gui::GetRValue(top), gui::GetRValue(expectedTop), 10);
    EXPECT_NEAR(gui::GetGValue(top), gui::GetGValue(expectedTop), 10);
    const gui::TColor bottom = picture.Pixel(x, box.top + 22 + strip.Height());
    const gui::TColor expectedBottom = toolkit::BlendColors(gui::RGB(0, 0, 255), window, 70);
    EXPECT_NEAR(gui::GetRValue(bottom), gui::GetRValue(expectedBottom), 10);
    EXPECT_NEAR(gui::GetBValue(bottom), gui::GetBValue(expectedBottom), 10);
    SavePicture("result-frame-branded.png");
}

// With grouping on, row 0 is a group header: the first result row is selected and previewed.
TEST_F(ResultSearchLayoutTest, AutoSelectShowsTheFirstResultRowWithGroupingOnAndOff) {
    AddFiles();
    User().SetBoolean(App::UserKeys::AutoSelectFirstResultOnSearch, true);
    for (const bool grouped : {true, false}) {
        SCOPED_TRACE(grouped ? "grouped" : "not grouped");
        MakeFrame();
        frame->SetGrouped(grouped);
        SearchNow("report");
        const std::int32_t row = FirstResultRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(row > 0, grouped);
        EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{row});
        TViewItem* first = frame->ResultFrm().ItemAt(row);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(frame->LastSelectedItem(), first);
        ASSERT_NE(frame->CurrentPreview(), nullptr);
        EXPECT_EQ(frame->CurrentPreview()->Item().get(), first);
        EXPECT_EQ(frame->FileDetailCommanderOperationFrm().Item(), first);
        // A new search selects its own first result again.
        SearchNow("summary");
        ASSERT_EQ(FirstResultRow() >= 0, true);
        EXPECT_EQ(frame->ResultFrm().SelectedIndexes(),
                  std::vector<std::int32_t>{FirstResultRow()});
        EXPECT_EQ(frame->LastSelectedItem(), frame->ResultFrm().ItemAt(FirstResultRow()));
        frame.reset();
    }
}

// A search that finds nothing, or finds other results, takes the preview of the result shown
// before with it (no stale document beside "no results").
TEST_F(ResultSearchLayoutTest, APreviewGoesWithTheResultsThatShowedIt) {
    User().SetBoolean(App::UserKeys::AutoSelectFirstResultOnSearch, true);
    AddFiles();
    MakeFrame();
    frame->SetGrouped(false);
    SearchNow("report");
    ASSERT_NE(frame->LastSelectedItem(), nullptr);
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    SearchNow("nosuchwordanywhere");
    EXPECT_EQ(frame->ResultCount(), 0);
    EXPECT_EQ(frame->LastSelectedItem(), nullptr);
    EXPECT_EQ(frame->CurrentPreview(), nullptr);
    // Without the first result selected by the search, new results leave no preview either.
    SearchNow("report");
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    User().SetBoolean(App::UserKeys::AutoSelectFirstResultOnSearch, false);
    SearchNow("summary");
    EXPECT_GT(frame->ResultCount(), 0);
    EXPECT_EQ(frame->CurrentPreview(), nullptr);
}

// A right click on a result that is not selected selects it, then opens its file's context menu;
// on a selected one it keeps the selection.
TEST_F(ResultSearchLayoutTest, ARightClickOnAResultSelectsItAndOpensItsContextMenu) {
    AddFiles();
    MakeFrame();
    frame->SetGrouped(false);
    SearchNow("report");
    ASSERT_GE(frame->ResultCount(), 2);
    std::vector<std::vector<gui::TPopupEntry>> menus;
    gui::SetPopupTrackerForTesting([&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
        menus.push_back(entries);
        return 0;
    });
    toolkit::TCustomView& view = frame->ResultFrm().CustomView();
    Select(0);
    gui::TBitmap bitmap;
    view.PaintTo(bitmap);
    std::int32_t y = 0;
    while (y < view.ClientHeight() && view.Renderer()->ItemAtPoint(gui::TPoint{30, y}) != 1) {
        ++y;
    }
    ASSERT_LT(y, view.ClientHeight());
    y += 2;
    view.DoMouseMove(0, 30, y);
    view.DoMouseDown(gui::TMouseButton::mbRight, 0, 30, y);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{0});
    view.DoMouseUp(gui::TMouseButton::mbRight, 0, 30, y);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{1});
    EXPECT_EQ(frame->LastSelectedItem(), frame->ResultFrm().ItemAt(1));
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_FALSE(menus[0].empty());
    EXPECT_EQ(menus[0][0].caption, texts::kMenuOpen);
    // Again on the same result: the selection stays, the menu opens again.
    view.DoMouseUp(gui::TMouseButton::mbRight, 0, 30, y);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{1});
    EXPECT_EQ(menus.size(), 2u);
    gui::SetPopupTrackerForTesting(nullptr);
}

// A right click on a group header: arranged by folder its menu opens that folder first; arranged
// otherwise it holds only its own two entries.
TEST_F(ResultSearchLayoutTest, TheGroupMenuOpensTheFolderOnlyWhenArrangedByFolder) {
    AddFiles();
    MakeFrame();
    SearchNow("report");
    std::vector<std::string> opened;
    SetProgramStarterForTesting([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    std::vector<std::vector<gui::TPopupEntry>> menus;
    std::int32_t answer = TBaseResultSearchFrm::kOpenFolderMenuCommand;
    gui::SetPopupTrackerForTesting([&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
        menus.push_back(entries);
        return answer;
    });
    toolkit::TCustomView& view = frame->ResultFrm().CustomView();
    auto rightClickHeader = [&] {
        Select(0);
        ASSERT_TRUE(frame->ResultFrm().List().IsGroup(0));
        gui::TBitmap bitmap;
        view.PaintTo(bitmap);
        std::int32_t y = 0;
        while (y < view.ClientHeight() && view.Renderer()->ItemAtPoint(gui::TPoint{30, y}) != 0) {
            ++y;
        }
        y += 8;
        view.DoMouseMove(0, 30, y);
        // The view's own input: a left button's release opens nothing, the right button's
        // menu opens on its release.
        const std::size_t before = menus.size();
        view.DoMouseUp(gui::TMouseButton::mbLeft, 0, 30, y);
        view.DoMouseDown(gui::TMouseButton::mbRight, 0, 30, y);
        EXPECT_EQ(menus.size(), before);
        view.DoMouseUp(gui::TMouseButton::mbRight, 0, 30, y);
    };

    rightClickHeader();
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 4u);
    EXPECT_EQ(menus[0][0].caption, texts::kMenuOpenFolder);
    EXPECT_TRUE(menus[0][1].separator);
    EXPECT_EQ(menus[0][2].caption, texts::kExpandAll);
    EXPECT_EQ(opened, std::vector<std::string>{fixture.PathOf("docs/")});

    frame->ChangeArrangeBy(kArrangeByDate);
    environment.Advance(125 * 20);
    ASSERT_GT(frame->ResultCount(), 0);
    answer = 0;
    rightClickHeader();
    ASSERT_EQ(menus.size(), 2u);
    ASSERT_EQ(menus[1].size(), 2u);
    EXPECT_EQ(menus[1][0].caption, texts::kExpandAll);
    EXPECT_EQ(opened.size(), 1u);

    gui::SetPopupTrackerForTesting(nullptr);
    SetProgramStarterForTesting(nullptr);
}

// A preview with next and previous buttons gets the frame's stepping through the results.
TEST_F(ResultSearchLayoutTest, APreviewWithNextAndPreviousButtonsStepsTheSelection) {
    AddFiles();
    MakeFrame();
    frame->SetGrouped(false);
    SearchNow("report");
    ASSERT_EQ(frame->ResultFrm().List().GetCount(), 3);
    Select(0);
    TNavigatingItem navigating;
    frame->ShowPreview(navigating);
    auto* preview = dynamic_cast<TNavigatingPreviewFrm*>(frame->CurrentPreview());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->GetNextHandler());
    ASSERT_TRUE(preview->GetPreviousHandler());
    const vcl::TClass files = TFilesViewItem::StaticClass();
    struct Step {
        bool next;
        vcl::TClass filter;
        std::int32_t selected;
    };
    const Step steps[] = {{true, files, 1},
                          {true, nullptr, 2},
                          {true, files, 0},
                          {false, files, 2},
                          {false, nullptr, 1}};
    for (const Step& step : steps) {
        (step.next ? preview->GetNextHandler() : preview->GetPreviousHandler())(*preview,
                                                                                step.filter);
        EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{step.selected});
        EXPECT_EQ(frame->LastSelectedItem(), frame->ResultFrm().ItemAt(step.selected));
    }
    // The stepped-to result shows in its own preview.
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    EXPECT_EQ(frame->CurrentPreview()->Item().get(), frame->ResultFrm().ItemAt(1));
}

// The selection's change cancels the converter's job before anything else, whatever the
// preview shows (the pane may be hidden); without a converter thread nothing is asked of it.
TEST_F(ResultSearchLayoutTest, ASelectionChangeCancelsTheConvertersJobWhenItsThreadExists) {
    AddFiles();
    MakeFrame();
    frame->SetGrouped(false);
    SearchNow("report");
    ASSERT_EQ(frame->ResultFrm().List().GetCount(), 3);
    User().SetBoolean(App::UserKeys::ShowPreviewPane, false);
    struct Step {
        const char* what;
        bool threadExists;
        std::int32_t select;  // -1: nothing
        int cancels;
    };
    const Step steps[] = {
        {"a result", true, 0, 1},
        {"the same result again", true, 0, 0},
        {"another result", true, 1, 1},
        {"nothing", true, -1, 1},
        {"a result without a converter thread", false, 2, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        environment.converterExists = step.threadExists;
        const int before = environment.converter.cancels;
        if (step.select >= 0) {
            Select(step.select);
        } else {
            frame->ResultFrm().CustomView().ClearSelection();
            frame->SelectionChanged();
        }
        EXPECT_EQ(environment.converter.cancels - before, step.cancels);
    }

    // With the pane shown, a conversion started for one result never reaches the next one's
    // preview: it is cancelled as the selection changes, before the new preview starts.
    Readers::RegisterDocumentExtractors();
    User().SetBoolean(App::UserKeys::ShowPreviewPane, true);
    environment.converterExists = true;
    const std::int32_t doc = fixture.Add({"docs/report-three.doc", "report binary", 100, 45427.0});
    fixture.index->Commit();
    SearchNow("report");
    std::int32_t docRow = -1;
    for (std::int32_t i = 0; i < frame->ResultFrm().List().GetCount(); ++i) {
        if (frame->ResultFrm().ItemAt(i) != nullptr &&
            frame->ResultFrm().ItemAt(i)->DocumentId() == doc) {
            docRow = i;
        }
    }
    ASSERT_GE(docRow, 0);
    Select(docRow);
    environment.Advance(300);
    ASSERT_FALSE(environment.converter.jobs.empty());
    ASSERT_NE(environment.converter.onDone, nullptr);
    Select(docRow == 0 ? 1 : 0);
    EXPECT_EQ(environment.converter.onDone, nullptr);
}

// The system's colour change (a palette change of the application) reaches the frame: the
// action strip and the toolbars take the new caption gradient; the strip is rebuilt.
TEST_F(ResultSearchLayoutTest, TheSystemColourChangeRecoloursTheStripAndTheToolbars) {
    AddFiles();
    MakeFrame();
    SearchNow("report");
    Select(FirstResultRow());
    environment.Advance(200);
    TFileDetailCommanderOperationFrm& strip = frame->FileDetailCommanderOperationFrm();
    ASSERT_EQ(strip.LinkCount(), 2);
    const gui::TColor oldGradient = gui::ResolveSystemColor(gui::clGradientActiveCaption);
    const gui::TColor oldWindow = gui::ResolveSystemColor(gui::clWindow);
    const gui::TColor g = gui::RGB(0, 128, 64);
    const gui::TColor window = gui::RGB(250, 248, 230);
    ASSERT_TRUE(gui::SetPaletteSystemColor(5, window));
    ASSERT_TRUE(gui::SetPaletteSystemColor(27, g));
    EXPECT_EQ(strip.CaptionColor, toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText),
                                                            toolkit::BlendColors(window, g, 50)));
    EXPECT_EQ(strip.HoverColor, toolkit::BlendColors(window, g, 75));
    EXPECT_EQ(strip.HoverEndColor, toolkit::BlendColors(window, g, 50));
    EXPECT_EQ(strip.BorderColor, toolkit::BlendColors(g, strip.CaptionColor, 50));
    EXPECT_EQ(frame->ArrangeByTools().BaseColor(), g);
    EXPECT_EQ(frame->PreviewTools().BaseColor(), g);
    // Rebuilt for the selected result after its delay.
    EXPECT_EQ(strip.Item(), frame->GetSelectedItem());
    EXPECT_EQ(strip.LinkCount(), 0);
    environment.Advance(200);
    EXPECT_EQ(strip.LinkCount(), 2);
    // A frame that went hears nothing more.
    frame.reset();
    ASSERT_TRUE(gui::SetPaletteSystemColor(27, oldGradient));
    ASSERT_TRUE(gui::SetPaletteSystemColor(5, oldWindow));
}

// Branded box colours switch theming off and win over the palette, also after the palette
// changed; boxes without a branded colour follow the palette.
TEST_F(ResultSearchLayoutTest, BrandedBoxColoursWinOverThePalette) {
    struct Case {
        const char* ini;
        bool themed;
        bool brandedFrame;
        bool brandedHeader1;
    };
    const Case cases[] = {
        {"", true, false, false},
        {"GroupBoxTaskColor1=0,255,0\nGroupBoxTaskColor2=0,0,255\n", true, false, false},
        {"GroupBoxBorderColor=0,0,160\n", false, true, false},
        {"GroupBoxHeaderColor1=200,0,0\n", false, false, true},
        {"GroupBoxHeaderColor1=200,0,0\nGroupBoxHeaderColor2=100,0,0\nGroupBoxBorderColor=0,0,"
         "160\n",
         false, true, true},
    };
    const gui::TColor oldGradient = gui::ResolveSystemColor(gui::clGradientActiveCaption);
    const std::string branding = m_root + "branding/";
    std::filesystem::create_directories(branding);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        std::ofstream(branding + "branding.ini", std::ios::trunc) << "[ApplicationColors]\n"
                                                                  << c.ini;
        App::SetBrandingFolderForTesting(branding);
        MakeFrame();
        App::SetBrandingFolderForTesting(std::string());
        EXPECT_EQ(frame->ResultGroupBoxColors().useTheming, c.themed);
        EXPECT_EQ(frame->PreviewPaneColors().useTheming, c.themed);
        EXPECT_EQ(frame->SearchGroupBox().colors.useTheming, c.themed);
        EXPECT_EQ(frame->FindGroupBox().colors.useTheming, c.themed);
        EXPECT_EQ(frame->MoreResultsGroupBox().colors.useTheming, c.themed);

        const gui::TColor g = gui::RGB(0, 150, 0);
        ASSERT_TRUE(gui::SetPaletteSystemColor(27, g));
        gui::TBitmap picture;
        frame->PaintTo(picture);
        const gui::TRect box = frame->ResultBoxRect();
        const gui::TRect pane = frame->PreviewPaneRect();
        const gui::TColor frameColour = c.brandedFrame ? gui::RGB(0, 0, 160) : g;
        // Frames of the result box, the preview pane and the search box of the left column.
        EXPECT_EQ(picture.Pixel(box.left, box.top + 100), frameColour);
        EXPECT_EQ(picture.Pixel(pane.left, pane.top + 60), frameColour);
        EXPECT_EQ(picture.Pixel(0, frame->SearchGroupBox().top + 40), frameColour);
        // The header's first rows: the branded red, else 40 % of the new gradient over the window.
        const gui::TColor header = picture.Pixel(box.right - 30, box.top + 1);
        const gui::TColor searchHeader = picture.Pixel(100, frame->SearchGroupBox().top + 1);
        if (c.brandedHeader1) {
            EXPECT_GT(gui::GetRValue(header), 150);
            EXPECT_LT(gui::GetGValue(header), 40);
            EXPECT_GT(gui::GetRValue(searchHeader), 150);
        } else {
            const gui::TColor expected =
                toolkit::BlendColors(toolkit::ColorToRGB(gui::clWindow), g, 40);
            EXPECT_NEAR(gui::GetGValue(header), gui::GetGValue(expected), 12);
            EXPECT_NEAR(gui::GetRValue(header), gui::GetRValue(expected), 12);
            EXPECT_NEAR(gui::GetGValue(searchHeader), gui::GetGValue(expected), 12);
        }
        ASSERT_TRUE(gui::SetPaletteSystemColor(27, oldGradient));
        frame.reset();
    }
}

// The files tab's indexing is off while no configured folder is indexed for documents (read
// again as a search begins); its options link opens the options on the files page.
TEST_F(ResultSearchLayoutTest,
       TheFilesTabReadsItsIndexingFromTheFolderChoiceAndOpensItsOptionsPage) {
    struct Case {
        std::vector<std::string> lines;
        bool disabled;
    };
    const Case cases[] = {
        {{}, true},
        {{"/data/music/001"}, true},
        {{"/data/docs/008"}, false},
        {{"/data/music/001", "/data/all/015"}, false},
        {{"/data/skip/000", "/data/pictures/002"}, true},
        // A damaged list does not say that indexing is off.
        {{"/data/damaged/0x8"}, false},
    };
    TFilesSearchFrm files(nullptr, environment);
    files.InitializeFrame();
    files.Activate(nullptr);
    files.QuerySearchListFrm().TypeText("report");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? std::string("none") : c.lines.back());
        Crawlers::TOptionFilesFrm::ResetIndexedFolders();
        Crawlers::TOptionFilesFrm::SaveIndexLocalFolders(c.lines);
        files.ScheduleSearch(0, false, true);
        environment.Advance(125 * 20);
        EXPECT_EQ(files.IsIndexingDisabled(), c.disabled);
        const std::string link = files.ResultFrm().TableRenderer().EmptyTextLinkText();
        EXPECT_EQ(link.empty(), !c.disabled);
        EXPECT_EQ(files.ResultFrm().TableRenderer().EmptyText() == "File indexing is switched off.",
                  c.disabled);
    }

    // Shown again, the tab reads the choice again; the empty list's link and the call itself
    // ask for the files page.
    Crawlers::TOptionFilesFrm::ResetIndexedFolders();
    files.Deactivate();
    files.Activate(nullptr);
    EXPECT_TRUE(files.IsIndexingDisabled());
    toolkit::TZemCustomViewTableRenderer& renderer = files.ResultFrm().TableRenderer();
    renderer.onEmptyTextLinkTextClick(renderer);
    files.ShowCategoryOptions();
    EXPECT_EQ(environment.optionsPages,
              (std::vector<std::int32_t>{kFilesOptionsPage, kFilesOptionsPage}));
    EXPECT_EQ(kFilesOptionsPage, 1);
    files.Deactivate();
    files.FinalizeFrame();
}

}  // namespace
}  // namespace search::files

namespace search::files {
namespace {

// A widget of the gui layer standing in for a preview's own (a web view, a drawn picture).
class TBlankPreviewControl : public gui::TControlHandler {
public:
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override {
        canvas.brush.SetColor(gui::clWindow);
        canvas.FillRect(update);
    }
};

gui::TPoint CenterOf(const gui::TRect& r) {
    return gui::TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// How many pixels of a part differ between two pictures of the same size (a channel apart by
// more than the tolerance counts).
std::int32_t DifferingPixels(const gui::TBitmap& a, const gui::TBitmap& b, const gui::TRect& r,
                             std::int32_t tolerance) {
    std::int32_t differing = 0;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        for (std::int32_t x = r.left; x < r.right; ++x) {
            const gui::TColor p = a.Pixel(x, y);
            const gui::TColor q = b.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                const auto c1 = static_cast<std::int32_t>((p >> shift) & 0xFF);
                const auto c2 = static_cast<std::int32_t>((q >> shift) & 0xFF);
                if (std::abs(c1 - c2) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

std::size_t ColoursIn(const gui::TBitmap& bitmap, const gui::TRect& r) {
    std::vector<gui::TColor> colours;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        for (std::int32_t x = r.left; x < r.right; ++x) {
            colours.push_back(bitmap.Pixel(x, y));
        }
    }
    std::sort(colours.begin(), colours.end());
    return static_cast<std::size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
}

class ResultSearchWindowTest : public ResultSearchLayoutTest {
protected:
    // The frame in a window of 760 x 560 with the first result selected and its strip built.
    void ShowSelectedResult() {
        AddFiles();
        MakeFrame();
        live = &frame->WindowControl();
        live->Control().SetBounds(0, 0, 760, 560);
        live->Control().Show();
        SearchNow("report");
        Select(FirstResultRow());
        environment.Advance(TFileDetailCommanderOperationFrm::kBuildDelay);
    }
    void Mouse(gui::TSyntheticMouse kind, gui::TPoint at) {
        gui::SendMouseForTesting(live->Control(), kind, gui::TMouseButton::mbLeft, at);
    }
    void Click(gui::TPoint at) {
        Mouse(gui::TSyntheticMouse::press, at);
        Mouse(gui::TSyntheticMouse::release, at);
    }
    // A link of the strip in the window's coordinates.
    gui::TRect LinkInWindow(std::int32_t index) {
        const gui::TRect strip = frame->ActionStripRect();
        return gui::OffsetRect(frame->FileDetailCommanderOperationFrm().Link(index).PanelRect(),
                               strip.left, strip.top);
    }

    TResultSearchFrameControl* live = nullptr;
};

// The window showed only the bare result list and the preview's page: the result box and preview
// pane, the action strip, the toolbars and the details were painted into test pictures alone.
TEST_F(ResultSearchWindowTest, TheWindowShowsTheStripTheDetailsAndTheToolbarsAroundTheList) {
    ShowSelectedResult();
    TFileDetailCommanderOperationFrm& strip = frame->FileDetailCommanderOperationFrm();
    ASSERT_EQ(strip.LinkCount(), 2);
    ASSERT_TRUE(frame->DetailsPanelVisible());

    // The window's host shows the query and the criteria: the container starts at its edge.
    EXPECT_EQ(frame->ResultBoxRect().left, 10);
    EXPECT_EQ(frame->PreviewPaneRect().right, 750);
    // The list is the control's child, where the result box holds it, under the strip.
    void* list = frame->ResultFrm().CustomView().Control().NativeWidget();
    EXPECT_TRUE(gui::ShowsWidgetForTesting(live->Control().NativeWidget(), list));
    EXPECT_EQ(gui::WidgetRectForTesting(live->Control().NativeWidget(), list),
              frame->ResultListRect());
    EXPECT_GE(frame->ResultListRect().top, frame->ActionStripRect().bottom);

    // What the window shows is the frame's own picture: the boxes' headers with their captions
    // and the arrange-by toolbar, the band with the strip's links, the details and the bevel.
    gui::TBitmap shown;
    gui::GrabForTesting(live->Control(), shown);
    gui::TBitmap picture;
    frame->PaintTo(picture);
    ASSERT_EQ(shown.Width(), picture.Width());
    ASSERT_EQ(shown.Height(), picture.Height());
    const gui::TRect box = frame->ResultBoxRect();
    const gui::TRect pane = frame->PreviewPaneRect();
    const gui::TRect parts[] = {
        gui::TRect{box.left, box.top, box.right, frame->ResultListRect().top},
        gui::TRect{pane.left, pane.top, pane.right, frame->PreviewFrameRect().top},
    };
    for (const gui::TRect& part : parts) {
        EXPECT_EQ(DifferingPixels(shown, picture, part, 8), 0)
            << part.left << "," << part.top << " " << part.Width() << "x" << part.Height();
    }
    // Those parts are drawn, not blank: the links' captions and the details' fields show.
    EXPECT_GT(ColoursIn(shown, LinkInWindow(0)), 4u);
    EXPECT_GT(ColoursIn(shown, frame->DetailsPanelRect()), 4u);
    EXPECT_GT(ColoursIn(shown, frame->ArrangeToolsRect()), 4u);

    // The toolbars are see-through: the header's gradient shows between their buttons, as it
    // does beside them (the gradient runs top to bottom).
    const gui::TRect tools = frame->ArrangeToolsRect();
    TToolbarFrm& toolbar = frame->ArrangeByTools();
    std::int32_t separator = -1;
    for (std::int32_t i = 0; i < toolbar.ButtonCount(); ++i) {
        if (toolbar.GetButton(i)->Kind() == TToolbarButtonKind::tbkSeparator) {
            separator = i;
        }
    }
    ASSERT_GE(separator, 0);
    const gui::TRect gap =
        gui::OffsetRect(toolbar.GetButton(separator)->BoundsRect(), tools.left, tools.top);
    for (std::int32_t y = gap.top + 1; y < gap.bottom - 1; y += 4) {
        EXPECT_EQ(shown.Pixel(gap.left, y), shown.Pixel(tools.left - 1, y)) << y;
    }
}

TEST_F(ResultSearchWindowTest, AClickOnALinkOfTheStripRunsItsActionAndTheMouseHighlightsIt) {
    std::vector<std::vector<std::string>> started;
    SetProgramStarterForTesting([&started](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    ShowSelectedResult();
    auto* item = dynamic_cast<TFilesViewItem*>(frame->GetSelectedItem());
    ASSERT_NE(item, nullptr);
    TFileDetailCommanderOperationFrm& strip = frame->FileDetailCommanderOperationFrm();
    ASSERT_EQ(strip.LinkCount(), 2);
    ASSERT_EQ(strip.Link(1).ActionId(), kActionOpenFolder);

    // The mouse over a link highlights it; moving on to the next moves the highlight.
    Mouse(gui::TSyntheticMouse::move, CenterOf(LinkInWindow(0)));
    EXPECT_TRUE(strip.Link(0).HoverVisible());
    EXPECT_FALSE(strip.Link(1).HoverVisible());
    Mouse(gui::TSyntheticMouse::move, CenterOf(LinkInWindow(1)));
    EXPECT_FALSE(strip.Link(0).HoverVisible());
    EXPECT_TRUE(strip.Link(1).HoverVisible());
    gui::TBitmap shown;
    gui::GrabForTesting(live->Control(), shown);
    // The highlight shows in the window (its gradient under the caption).
    EXPECT_NE(shown.Pixel(LinkInWindow(1).left + 1, LinkInWindow(1).top + 1),
              shown.Pixel(LinkInWindow(0).left + 1, LinkInWindow(0).top + 1));

    // Pressed on one link and released on the other: nothing runs.
    Mouse(gui::TSyntheticMouse::press, CenterOf(LinkInWindow(0)));
    Mouse(gui::TSyntheticMouse::release, CenterOf(LinkInWindow(1)));
    EXPECT_TRUE(started.empty());
    // A click on "Open folder" opens the result's folder; a click beside the links, nothing.
    Click(CenterOf(LinkInWindow(1)));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].front(), "xdg-open");
    EXPECT_EQ(started[0].back(), ContainingFolder(item->URL()));
    Click(gui::TPoint{LinkInWindow(1).right + 20, CenterOf(LinkInWindow(1)).y});
    EXPECT_EQ(started.size(), 1u);
    SetProgramStarterForTesting(nullptr);
}

TEST_F(ResultSearchWindowTest, TheViewButtonTellsItsHintAndOpensItsMenuUnderItAndTheChoiceApplies) {
    ShowSelectedResult();
    ASSERT_EQ(frame->LayoutType(), TLayoutType::ltStandard);
    std::vector<std::vector<gui::TPopupEntry>> menus;
    std::vector<gui::TPoint> points;
    gui::SetPopupTrackerForTesting(
        [&menus, &points](const std::vector<gui::TPopupEntry>& entries, gui::TPoint at) {
            menus.push_back(entries);
            points.push_back(at);
            return 2;  // the detailed view
        });
    // The last button of the right-aligned toolbar is "View".
    TToolbarFrm& tools = frame->ArrangeByTools();
    TToolbarActionButton* view = tools.GetButton(tools.ButtonCount() - 1);
    ASSERT_EQ(view->Caption(), "View");
    const gui::TRect at = frame->ArrangeToolsRect();
    const gui::TRect button = gui::OffsetRect(view->BoundsRect(), at.left, at.top);
    // Resting on the button tells its hint; on the preview's caption, its whole text; on the
    // band beside the links, nothing.
    Mouse(gui::TSyntheticMouse::move, CenterOf(button));
    EXPECT_EQ(live->Control().Hint(), view->hint);
    EXPECT_FALSE(view->hint.empty());
    Mouse(gui::TSyntheticMouse::move, CenterOf(frame->PreviewCaptionRect()));
    std::string title;
    frame->GetSelectedItem()->GetTitle(title);
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(live->Control().Hint(), title);
    Mouse(gui::TSyntheticMouse::move,
          gui::TPoint{frame->ActionStripRect().right - 5, CenterOf(frame->ActionStripRect()).y});
    EXPECT_EQ(live->Control().Hint(), "");
    Click(CenterOf(button));
    gui::SetPopupTrackerForTesting(nullptr);

    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 2u);
    EXPECT_TRUE(menus[0][0].checked);
    // The menu drops from the button's bottom-left corner, on the screen.
    EXPECT_EQ(points[0], live->Control().ClientToScreen(gui::TPoint{button.left, button.bottom}));
    EXPECT_EQ(frame->LayoutType(), TLayoutType::ltDetailed);
}

TEST_F(ResultSearchWindowTest, APreviewsWidgetTakesThePlaceUnderTheDetailsAndGoesWithTheSelection) {
    ShowSelectedResult();
    TBlankPreviewControl handler;
    gui::TWinControl preview(&handler);
    live->HostPreview(preview.NativeWidget());
    EXPECT_TRUE(gui::ShowsWidgetForTesting(live->Control().NativeWidget(), preview.NativeWidget()));
    EXPECT_EQ(gui::WidgetRectForTesting(live->Control().NativeWidget(), preview.NativeWidget()),
              frame->PreviewFrameRect());
    EXPECT_EQ(frame->PreviewFrameRect().top, frame->PreviewBevelRect().bottom);

    // The pane switched off hides it; on again, it shows the selected result again.
    frame->SetPreviewVisible(false);
    EXPECT_FALSE(
        gui::ShowsWidgetForTesting(live->Control().NativeWidget(), preview.NativeWidget()));
    frame->SetPreviewVisible(true);
    EXPECT_TRUE(gui::ShowsWidgetForTesting(live->Control().NativeWidget(), preview.NativeWidget()));

    // Nothing selected: no preview shows, and the preview pane's top is no longer the details'.
    frame->ResultFrm().CustomView().ClearSelection();
    frame->SelectionChanged();
    EXPECT_FALSE(
        gui::ShowsWidgetForTesting(live->Control().NativeWidget(), preview.NativeWidget()));
    EXPECT_EQ(frame->FileDetailCommanderOperationFrm().LinkCount(), 0);
}

// A preview's widget freed by its own layer while the window showed it was placed and shown
// again at the next layout change.
TEST_F(ResultSearchWindowTest, APreviewWidgetFreedByItsLayerIsForgotten) {
    ShowSelectedResult();
    TBlankPreviewControl handler;
    auto preview = std::make_unique<gui::TWinControl>(&handler);
    live->HostPreview(preview->NativeWidget());
    ASSERT_EQ(live->HostedPreview(), preview->NativeWidget());
    preview.reset();
    frame->SetPreviewVisible(false);
    frame->SetPreviewVisible(true);
    EXPECT_EQ(live->HostedPreview(), nullptr);
    // Another preview takes the place as before.
    gui::TWinControl next(&handler);
    live->HostPreview(next.NativeWidget());
    EXPECT_TRUE(gui::ShowsWidgetForTesting(live->Control().NativeWidget(), next.NativeWidget()));
}

// The widgets the window hosts belong to their own layers: the frame's window control ending
// first gives them back instead of freeing them with its own.
TEST_F(ResultSearchWindowTest, TheHostedWidgetsOutliveTheWindowControl) {
    ShowSelectedResult();
    TBlankPreviewControl handler;
    auto preview = std::make_unique<gui::TWinControl>(&handler);
    live->HostPreview(preview->NativeWidget());
    // Under the sanitizers a widget freed twice, or used after it was freed, fails here.
    frame.reset();
    preview->Invalidate();
    preview->SetBounds(0, 0, 50, 40);
    EXPECT_EQ(preview->ClientWidth(), 50);
    preview.reset();
}

}  // namespace
}  // namespace search::files
