/*
 * Checks the frames behind the tabs of the search window, first through small fakes and then
 * through the real category classes. A fake class object makes a fake frame, the test sets the
 * frame's public answers and drives it through the base class, and counters and recorded texts in
 * the frame show which calls came back. A second pair of fakes goes through the process-wide list
 * of registered frames, which outlives a single test, so the tests that use it clear it before
 * registering and again at the end. User options come from the settings fixture and start at their
 * defaults.
 */
#include "search/SearchFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "SearchTestSettings.h"
#include "search/ContextualCommanderOperation.h"
#include "search/RegisteredSearchFrames.h"
#include "search/WebSearchFrames.h"
#include "search/categories/contacts/ContactsSearchFrame.h"
#include "search/categories/email/EmailSearchFrame.h"
#include "search/categories/favorites/FavoritesSearchFrame.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "search/categories/history/HistorySearchFrame.h"
#include "search/categories/music/MusicSearchFrame.h"
#include "search/categories/pictures/PicturesSearchFrame.h"
#include "search/categories/videos/VideosSearchFrame.h"
#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace search {
namespace {

// Class object for the fake frame. Its visibility is tied to the ShowTabFiles option, so a test
// can watch that option change in the user settings.
class TFakeFrameClass : public TIndexTabFrameClass {
public:
    TFakeFrameClass() : TIndexTabFrameClass(App::UserKeys::ShowTabFiles) {}
    std::string ClassName() const override { return "TFakeSearchFrm"; }
    // Only declared here, since make_unique needs the complete frame type, and that type in turn
    // names this class through FakeClass().
    std::unique_ptr<TSearchFrm> Create(vcl::TObject* owner) const override;
    void GetCategoryName(std::string& name) const override { name = "fake"; }
    void GetTabCaption(std::string& caption) const override { caption = "&Fake"; }
    std::int32_t GetTabOrder() const override { return 1; }
    bool GetTabIcon(gui::TIcon&, std::int32_t, const std::string&, std::int32_t) const override {
        return false;
    }
};

// One instance for the whole run, built on first use, so the reference that FrameClass() hands out
// stays valid however many frames come and go.
const TFakeFrameClass& FakeClass() {
    static const TFakeFrameClass cls;
    return cls;
}

// A frame without controls: its answers are plain fields that a test sets before the call, and the
// calls of interest are counted or recorded. The counts belong to the frame, so the table tests
// build a new one for each row.
class TFakeFrame : public TSearchFrm {
public:
    using TSearchFrm::TSearchFrm;
    const TSearchFrameClass& FrameClass() const override { return FakeClass(); }
    void GetQueryText(std::string& text) override { text = query; }
    void* GetQueryControlHandle() override { return nullptr; }
    void GetStatusText(std::string& text) override { text.clear(); }
    bool AcceptsQueryFromOtherTab() override { return accepts; }
    bool RefreshResults() override { return refreshAnswer; }
    void FocusQuery() override { ++focusCount; }
    void ClearSearch() override { query.clear(); }
    // Keeps the last text and also the whole sequence, so that a test can tell one call with an
    // empty text from no call at all.
    void SetQueryText(const std::string& text) override {
        query = text;
        setTexts.push_back(text);
    }
    void UpdateView() override { ++updateViewCount; }
    void ClearSearchHistory() override {}

    std::string query;
    std::vector<std::string> setTexts;
    bool accepts = true;
    // RefreshResults() returns this, which lets a row decide whether Ctrl+F5 ends up handled.
    bool refreshAnswer = false;
    int focusCount = 0;
    int updateViewCount = 0;
};

std::unique_ptr<TSearchFrm> TFakeFrameClass::Create(vcl::TObject* owner) const {
    return std::make_unique<TFakeFrame>(owner);
}

// The base fixture gives each test a new settings store. Without it, a tab option or
// KeepKeywordsInTabs set by one test would be seen by the next.
class SearchFrameTest : public testing::SettingsTest {};

TEST_F(SearchFrameTest, EncodedQueryTextTakesTheFirstTokenAndDecodesQuotes) {
    struct Row {
        const char* input;
        const char* expected;
    };
    // Quotes keep blanks inside a token and are dropped themselves, even in mid-word: ab"c d"e f
    // gives abc de, because the blank before f is the first one outside quotes. An unclosed quote
    // runs to the end. Four quotes form an empty token, which is passed over in favour of alpha.
    // %22 becomes a quote only after the split, so %22%22 yields two quote characters and not an
    // empty token.
    const Row rows[] = {
        {"\"report %22draft%22 2004\"", "report \"draft\" 2004"},
        {"alpha beta", "alpha"},
        {"", ""},
        {"   \t alpha", "alpha"},
        {"\"\"\"\" alpha", "alpha"},
        {"\"unclosed quote", "unclosed quote"},
        {"ab\"c d\"e f", "abc de"},
        {"%22%22", "\"\""},
        {"\"caf\xC3\xA9 cr\xC3\xA8me\"", "caf\xC3\xA9 cr\xC3\xA8me"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        TFakeFrame frame(nullptr);
        frame.SetEncodedQueryText(row.input);
        // The text must reach SetQueryText() exactly once, for the empty input too. It is an
        // ASSERT because the next line reads element 0.
        ASSERT_EQ(frame.setTexts.size(), 1u);
        EXPECT_EQ(frame.setTexts[0], row.expected);
    }
}

TEST_F(SearchFrameTest, ActivateTakesThePreviousFramesQueryOnlyWhenEveryoneAgrees) {
    struct Row {
        bool hasPrevious;
        bool thisAccepts;
        bool previousAccepts;
        bool keepKeywords;
        const char* previousQuery;
        bool copied;
    };
    // The first row meets all the conditions and copies. The others each break one: no previous
    // frame, this frame refuses, the previous one refuses, the option is off, or the previous
    // query is empty. So an empty query does not wipe what the new frame already holds.
    const Row rows[] = {
        {true, true, true, true, "invoice", true},   {false, true, true, true, "invoice", false},
        {true, false, true, true, "invoice", false}, {true, true, false, true, "invoice", false},
        {true, true, true, false, "invoice", false}, {true, true, true, true, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.hasPrevious << row.thisAccepts << row.previousAccepts
                     << row.keepKeywords << row.previousQuery);
        User().SetBoolean(App::UserKeys::KeepKeywordsInTabs, row.keepKeywords);
        TFakeFrame previous(nullptr);
        previous.accepts = row.previousAccepts;
        previous.query = row.previousQuery;
        TFakeFrame frame(nullptr);
        frame.accepts = row.thisAccepts;
        // A text of its own makes a kept query distinguishable from a copied one.
        frame.query = "mine";
        frame.Activate(row.hasPrevious ? &previous : nullptr);
        EXPECT_TRUE(frame.Active());
        // The view is updated once per activation, whether or not the query was copied.
        EXPECT_EQ(frame.updateViewCount, 1);
        EXPECT_EQ(frame.query, row.copied ? row.previousQuery : "mine");
        frame.Deactivate();
        EXPECT_FALSE(frame.Active());
    }
}

TEST_F(SearchFrameTest, ShortcutsAltSFocusesAndCtrlF5ReportsTheRefresh) {
    struct Row {
        std::uint16_t key;
        gui::TShiftState shift;
        bool refreshAnswer;
        bool handledBefore;
        bool handled;
        int focus;
    };
    // Alt+S is taken with Shift held as well, but not without Alt. On Ctrl+F5 the flag is
    // overwritten with the refresh answer: the fourth row goes in as true and comes out false.
    // Plain F5 leaves the flag as it came, so it is tried with both values.
    const Row rows[] = {
        {kVkLetterS, gui::ssAlt, false, false, true, 1},
        {kVkLetterS, gui::ssAlt | gui::ssShift, false, false, true, 1},
        {kVkLetterS, 0, false, false, false, 0},
        {kVkF5, gui::ssCtrl, false, true, false, 0},
        {kVkF5, gui::ssCtrl, true, false, true, 0},
        {kVkF5, 0, true, true, true, 0},
        {kVkF5, 0, true, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.key << " " << row.shift << " " << row.refreshAnswer);
        TFakeFrame frame(nullptr);
        frame.refreshAnswer = row.refreshAnswer;
        TKeyMessage msg{row.key, row.shift};
        bool handled = row.handledBefore;
        frame.HandleShortcut(msg, handled);
        EXPECT_EQ(handled, row.handled);
        EXPECT_EQ(frame.focusCount, row.focus);
    }
}

TEST_F(SearchFrameTest, SearchInCategoryGoesToTheHandlerOnlyWhenOneIsSet) {
    TFakeFrame frame(nullptr);
    frame.SearchInCategory("emails", "x");  // no handler: nothing happens
    std::vector<std::string> calls;
    frame.OnSearchInCategory = [&](TSearchFrm* sender, const std::string& category,
                                   const std::string& query) {
        // The frame passes itself as the sender, so one handler can tell several frames apart.
        EXPECT_EQ(sender, &frame);
        calls.push_back(category + "|" + query);
    };
    frame.SearchInCategory("emails", "@EmailFrom=\"a@b\"");
    EXPECT_EQ(calls, std::vector<std::string>{"emails|@EmailFrom=\"a@b\""});
}

TEST_F(SearchFrameTest, TabVisibilityIsTheUserOptionAndResetRestoresItsDefault) {
    // The setters work on a const object because the state lives in the user options and not in
    // the class object. That is also why the shared instance carries no hidden tab over into
    // another test.
    const TSearchFrameClass& cls = FakeClass();
    EXPECT_TRUE(cls.GetTabVisible());
    cls.SetTabVisible(false);
    EXPECT_FALSE(User().GetBoolean(App::UserKeys::ShowTabFiles));
    EXPECT_FALSE(cls.GetTabVisible());
    cls.ResetTabVisible();
    EXPECT_TRUE(cls.GetTabVisible());
    EXPECT_TRUE(cls.IsStandardFrame());
    EXPECT_TRUE(cls.SearchesIndex());
    // A round trip: the class makes a frame, and the frame names its class again. The temporary
    // frame lives to the end of the statement, and ClassName() returns its string by value.
    EXPECT_EQ(cls.Create(nullptr)->FrameClass().ClassName(), "TFakeSearchFrm");
}

TEST_F(SearchFrameTest, CommanderOperationsKeepTheirOrderAndRefuseABadIndex) {
    TContextualCommanderOperationList list;
    // After the list come the action id, the image index and the caption.
    AddContextualCommanderOperation(list, 1, 4, "Open");
    AddContextualCommanderOperation(list, 2, 7, "Open folder");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(1).ActionId, 2);
    EXPECT_EQ(list.Get(1).ImageIndex, 7);
    EXPECT_EQ(list.Get(0).Caption, "Open");
    // With two entries the valid indexes are 0 and 1. The first index past the end and a negative
    // one both raise the list error instead of reading outside the list.
    EXPECT_THROW(list.Get(2), vcl::EListError);
    EXPECT_THROW(list.Get(-1), vcl::EListError);
}

}  // namespace
}  // namespace search

#include "search/RegisteredSearchFrames.h"

namespace search {
namespace {

// A frame that counts its set-up and tear-down. The finalize count lives outside the frame, since
// a test reads it after the list was cleared, when the frame may be gone.
class TCountingFrame : public TSearchFrm {
public:
    using TSearchFrm::TSearchFrm;
    // Defined further down: the body needs MusicClass(), whose class needs this frame complete for
    // its Create().
    const TSearchFrameClass& FrameClass() const override;
    void GetQueryText(std::string& text) override { text.clear(); }
    void* GetQueryControlHandle() override { return nullptr; }
    void GetStatusText(std::string& text) override { text.clear(); }
    void InitializeFrame() override { ++initialized; }
    void FinalizeFrame() override { ++*finalized; }
    void FocusQuery() override {}
    void ClearSearch() override {}
    void SetQueryText(const std::string&) override {}
    void ClearSearchHistory() override {}
    int initialized = 0;
    // Must point at a counter before FinalizeFrame() runs, because that dereferences it. Create()
    // of the class object sets it.
    int* finalized = nullptr;
};

// Shared by all counting frames, so a test sets it to zero just before the step it measures.
int g_finalized = 0;

// Takes its name, category and standard flag from the test, so one type can play a standard
// category as well as a custom one. It gives an empty caption, which leaves the caption passed at
// registration as the one to show.
class TCountingClass : public TIndexTabFrameClass {
public:
    TCountingClass(std::string name, std::string category, bool standard)
        : TIndexTabFrameClass(App::UserKeys::ShowTabMusic),
          m_name(std::move(name)),
          m_category(std::move(category)),
          m_standard(standard) {}
    std::string ClassName() const override { return m_name; }
    std::unique_ptr<TSearchFrm> Create(vcl::TObject* owner) const override {
        auto frame = std::make_unique<TCountingFrame>(owner);
        frame->finalized = &g_finalized;
        return frame;
    }
    void GetCategoryName(std::string& name) const override { name = m_category; }
    void GetTabCaption(std::string& caption) const override { caption.clear(); }
    std::int32_t GetTabOrder() const override { return 140; }
    bool IsStandardFrame() const override { return m_standard; }
    bool GetTabIcon(gui::TIcon&, std::int32_t, const std::string&, std::int32_t) const override {
        return false;
    }

private:
    std::string m_name;
    std::string m_category;
    bool m_standard;
};

const TCountingClass& MusicClass() {
    static const TCountingClass cls("TMusicSearchFrm", "music", true);
    return cls;
}

// Names the music class for a frame made by another TCountingClass too. That is enough here, as
// the test below makes a frame from the music entry only.
const TSearchFrameClass& TCountingFrame::FrameClass() const {
    return MusicClass();
}

TEST_F(SearchFrameTest, RegisteredCategoriesAreFoundMadeOnceAndFinalisedWhenCleared) {
    // Static, so that the object outlives any reference the process-wide list may keep. Its empty
    // category is what makes the lookup of maps fail below, although maps is passed at
    // registration.
    static const TCountingClass custom("TCustomCategoryWebFrm", "", false);
    ClearRegisteredSearchFrames();
    RegisterSearchFrame(MusicClass(), 1, "&Music");
    RegisterSearchFrame(custom, 2, "&Maps", -1, "maps", "MAPSICON");
    TRegisteredSearchFrameList& list = GetRegisteredSearchFrames();
    std::int32_t index = -1;
    // The lower-case name still finds the entry, as lookups ignore case. Index 0 follows from the
    // order of registration.
    ASSERT_TRUE(list.FindByClassName("tmusicsearchfrm", index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(list.FindByCategoryId("MUSIC", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.FindByCategoryId("maps", index));  // no class category name
    EXPECT_TRUE(list.FindByClassName("TCustomCategoryWebFrm", index));
    TRegisteredSearchFrame& music = list.GetItem(0);
    EXPECT_EQ(music.GetCaption(), "&Music");  // the class gives none
    EXPECT_EQ(music.CategoryName, "music");
    EXPECT_TRUE(music.Standard);
    EXPECT_FALSE(list.GetItem(1).Standard);
    EXPECT_EQ(list.GetItem(1).IconName, "MAPSICON");
    // Registering alone makes no frame. The first GetFrame() creates and initializes it and the
    // second returns the same pointer, so the count stays at 1.
    EXPECT_FALSE(music.FrameCreated());
    TSearchFrm* frame = music.GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(music.GetFrame(), frame);
    EXPECT_EQ(static_cast<TCountingFrame*>(frame)->initialized, 1);
    music.SetVisible(false);
    EXPECT_FALSE(music.GetVisible());
    g_finalized = 0;
    // Two entries go, but only the music frame was ever made, so one finalize is expected: an
    // entry without a frame must not make one just to finalize it. The references to the items and
    // the frame are not used after this.
    ClearRegisteredSearchFrames();
    EXPECT_EQ(g_finalized, 1);
    EXPECT_EQ(list.Count(), 0);
}

// Every category frame of the program: the tab orders set the order of the tabs, so no two may
// tie; the lists look classes and categories up by name ignoring case, so no two names may
// meet that way, and each registered class is found at its own entry.
TEST_F(SearchFrameTest, EveryCategoryFrameHasItsOwnTabOrderClassNameAndCategory) {
    // A new category class is covered by the checks below only once it is added here by hand.
    const TSearchFrameClass* const classes[] = {
        &search::files::FilesSearchFrameClass(),
        &search::music::MusicSearchFrameClass(),
        &search::pictures::PicturesSearchFrameClass(),
        &search::videos::VideosSearchFrameClass(),
        &search::email::EmailSearchFrameClass(),
        &search::contacts::ContactsSearchFrameClass(),
        &search::favorites::FavoritesSearchFrameClass(),
        &search::history::HistorySearchFrameClass(),
        &TheWebFrameClass(),
    };
    // Once sorted, equal tab orders sit side by side, so one pass over neighbouring pairs finds a
    // tie wherever it is.
    std::vector<const TSearchFrameClass*> sorted(std::begin(classes), std::end(classes));
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->GetTabOrder() < b->GetTabOrder(); });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        EXPECT_LT(sorted[i - 1]->GetTabOrder(), sorted[i]->GetTabOrder())
            << sorted[i - 1]->ClassName() << " and " << sorted[i]->ClassName() << " tie";
    }
    std::set<std::string> names;
    std::set<std::string> categories;
    ClearRegisteredSearchFrames();
    for (const TSearchFrameClass* cls : sorted) {
        std::string category;
        cls->GetCategoryName(category);
        EXPECT_FALSE(category.empty()) << cls->ClassName();
        // Lower-casing before the insert turns names that differ only in case into duplicates, for
        // which insert() gives false as its second value.
        EXPECT_TRUE(names.insert(vcl::AnsiLowerCase(cls->ClassName())).second) << cls->ClassName();
        EXPECT_TRUE(categories.insert(vcl::AnsiLowerCase(category)).second) << category;
        // Registered in tab order, so the index of an entry in the list must match its index in
        // sorted.
        RegisterSearchFrame(*cls, 1, std::string());
    }
    TRegisteredSearchFrameList& list = GetRegisteredSearchFrames();
    ASSERT_EQ(list.Count(), static_cast<std::int32_t>(sorted.size()));
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const TSearchFrameClass& cls = *sorted[static_cast<std::size_t>(i)];
        std::string category;
        cls.GetCategoryName(category);
        // Starts at -1 so that a failed lookup cannot pass for entry 0.
        std::int32_t byName = -1;
        std::int32_t byCategory = -1;
        // Asked in upper case, so it succeeds only when case is ignored. Two classes sharing a
        // name would get the same index, and one of them would then differ from i.
        EXPECT_TRUE(list.FindByClassName(vcl::AnsiUpperCase(cls.ClassName()), byName));
        EXPECT_TRUE(list.FindByCategoryId(category, byCategory));
        EXPECT_EQ(byName, i) << cls.ClassName();
        EXPECT_EQ(byCategory, i) << category;
    }
    // Leaves the shared list empty for whichever test runs next.
    ClearRegisteredSearchFrames();
}

}  // namespace
}  // namespace search
