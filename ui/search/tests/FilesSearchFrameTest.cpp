// The files tab over a real index of a fixture tree: searching as the user types after the
// typing-rate delay (fake clock), filling the list 75 rows at once and 300 per 125 ms, update
// runs when the index counts change, the notifications around a search, the arrangements and
// the size criteria; pictures of the tab's list go to the build tree.
#include "search/categories/files/FilesSearchFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <utility>

#include "SearchTestSettings.h"
#include "Zem/DateTimeHelpers.h"
#include "gui/PopupMenu.h"
#include "gui/Screen.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "search/RegisteredSearchFrames.h"
#include "search/SearchTexts.h"
#include "toolkit/images/ShellIcons.h"
#include "uisearchtest/FakeSearchEnvironment.h"
#include "uisearchtest/FileIndexFixture.h"

namespace search::files {
namespace {

// One notification as it arrived. The flag tells an update run, which follows a change of the
// index, from a search for a new query.
struct TNotice {
    std::int32_t id;
    bool update;
};

// Keeps the search notifications in the order they come. The tests make it after the first search
// has run, so that what is counted begins at that point.
class NotificationRecorder {
public:
    NotificationRecorder() : m_notifier(new Zem::TNotifier(nullptr)) {
        // The range takes in the begin, the end and the cleared notification with one handler. The
        // handler holds this, so a recorder has to stay where it was made and must not be copied.
        m_notifier->RegisterRange(kNotifySearchBegins, kNotifySearchCleared,
                                  Zem::MakeNotifyHandler<&NotificationRecorder::Handle>(this),
                                  nullptr);
    }
    void Handle(std::int32_t id, vcl::TObject*, const Zem::TNotifyArgs& args) {
        // A notification without arguments, or whose first argument is no boolean wrapper, is
        // recorded with update false; the cast gives null for the wrong type.
        auto* flag = args.empty() ? nullptr : dynamic_cast<Zem::TBooleanWrapper*>(args[0]);
        notices.push_back(TNotice{id, flag != nullptr && flag->value});
    }
    std::size_t Count(std::int32_t id) const {
        return static_cast<std::size_t>(std::count_if(
            notices.begin(), notices.end(), [id](const TNotice& n) { return n.id == id; }));
    }
    std::vector<TNotice> notices;

private:
    // Declared after the list of notices and so destroyed before it: the notifier's reference is
    // given up while the list still exists.
    vcl::IPtr<Zem::INotifier> m_notifier;
};

// Every test gets a new index under its own root folder, a fake clock and, once MakeFrame has run,
// a frame over both. Time moves only by environment.Advance, so a delay can be checked to the
// millisecond.
class FilesSearchFrameTest : public search::testing::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        // The root path ends with a separator, which is cut off for the fixture. Code that appends
        // to it, as in m_root + "Index", relies on that separator.
        fixture.Open(m_root.substr(0, m_root.size() - 1));
        // A plain pointer to the index the fixture owns. Whoever opens the fixture again has to
        // set it again, or the environment keeps pointing to the index that is gone.
        environment.index = fixture.index.get();
        RegisterFilesViewItem();
        Readers::RegisterDocumentExtractors();
    }
    void TearDown() override {
        // The frame goes first because it works on the index through the environment; the index
        // goes before the base class ends the settings and the folder it belongs to.
        frame.reset();
        fixture.index.reset();
        SettingsTest::TearDown();
    }
    void MakeFrame() {
        frame = std::make_unique<TFilesSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        // There is no window to give the view a size, and pictures and row selection work on a
        // view that has one.
        frame->ResultFrm().CustomView().SetBounds(0, 0, 640, 420);
    }
    std::size_t ListedItems() {
        // Counts results already in the list: group headers are left out, and so are results that
        // still wait to be loaded, which PendingCount reports.
        return frame->ResultFrm().List().GetIterator(toolkit::TGroupedIteratorKind::ikItems).size();
    }
    // A set of bare names: two files of the same name in different folders count as one, so it
    // suits fixtures whose names differ.
    std::set<std::string> ListedNames() {
        std::set<std::string> names;
        for (vcl::TObject* object :
             frame->ResultFrm().List().GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
            names.insert(static_cast<TFilesViewItem*>(object)->FileName());
        }
        return names;
    }
    // Entries shown: "[group]" for headers, file names for results.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            // IsGroup has to be asked before the cast, since headers and results share the list
            // and static_cast checks nothing.
            if (list.IsGroup(i)) {
                out.push_back("[" +
                              static_cast<TViewGroupItem*>(list.GetItem(i))->GetGroupIdentifier() +
                              "]");
            } else {
                out.push_back(static_cast<TFilesViewItem*>(list.GetItem(i))->FileName());
            }
        }
        return out;
    }
    void SavePicture(const std::string& name) {
        gui::TBitmap picture;
        frame->ResultFrm().CustomView().PaintTo(picture);
        const std::filesystem::path folder = UI_SEARCH_ARTIFACT_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(picture.SaveToPng((folder / name).string()));
    }
    void SearchNow(const std::string& text) {
        // 4000 ms outlasts the longest typing delay of 3000 ms, so the search has run. Twenty
        // ticks of 125 ms then load up to 20 x 300 rows after the first 75, room for 6,075
        // results.
        frame->QuerySearchListFrm().TypeText(text);
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }

    // The frame holds a reference to the environment and is declared last, so that it is destroyed
    // before the environment and the fixture even where TearDown did not reset it.
    search::testing::TFakeClockEnvironment environment;
    search::testing::FileIndexFixture fixture;
    std::unique_ptr<TFilesSearchFrm> frame;
};

TEST_F(FilesSearchFrameTest, TypingSearchesAfterTheTypingRateDelayAndFillsTheListInBatches) {
    for (int i = 0; i < 1000; ++i) {
        char name[64];
        // The number is padded with zeros so that the order as text is the order as numbers. i % 4
        // puts 250 files in each folder; part0 gets 0000, 0004, 0008 and so on.
        std::snprintf(name, sizeof name, "bulk/part%d/filler-%04d.txt", i % 4, i);
        // With false the document is indexed and no file is written, which keeps a thousand
        // entries cheap; nothing here reads their contents.
        fixture.Add({name, "bulk filler text", 100, 40000.0 + i}, false);
    }
    fixture.index->Commit();
    MakeFrame();
    EXPECT_EQ(environment.prioritized, std::vector<std::int32_t>{kFilesTopic});
    NotificationRecorder recorder;
    ISearchTimer& timer = frame->SearchTimer();
    // With the default rate of 1000 ms: 3000, 2500, 2250, then 2000 for longer texts.
    const std::pair<const char*, std::int32_t> keys[] = {
        {"b", 3000}, {"bu", 2500}, {"bul", 2250}, {"bulk", 2000}};
    // The clock moves 1000 ms after each key, so the searches would be due at 3000, 3500, 4250 and
    // 5000 ms. The loop ends at 4000 ms: if a key did not replace the earlier search, those for
    // "b" and "bu" would have run by then.
    for (const auto& [text, delay] : keys) {
        frame->QuerySearchListFrm().TypeText(text);
        EXPECT_TRUE(timer.Enabled());
        EXPECT_EQ(timer.Interval(), delay) << text;
        environment.Advance(1000);
    }
    // Each keystroke replaced the search scheduled before it: none ran yet.
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 0u);
    // From 4000 ms this leads to 4999 ms, one short of the 5000 ms at which "bulk" is due; the
    // next step reaches it.
    environment.Advance(999);
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 0u);
    environment.Advance(1);
    // Both notices come within the one tick, so the search runs to its end there. The update flag
    // is false because a new query was typed.
    ASSERT_EQ(recorder.notices.size(), 2u);
    EXPECT_EQ(recorder.notices[0].id, kNotifySearchBegins);
    EXPECT_FALSE(recorder.notices[0].update);
    EXPECT_EQ(recorder.notices[1].id, kNotifySearchEnds);
    EXPECT_EQ(frame->LastQuery().find("bulk") != std::string::npos, true);
    EXPECT_EQ(ListedItems(), 75u);
    // The first screen of 75 is listed within the search itself; the other 925 of the 1000 wait
    // for the load timer.
    EXPECT_EQ(frame->PendingCount(), 925u);
    EXPECT_EQ(environment.usage, std::vector<std::string>{"files"});
    // The pending results are handed out in display order, after the listed ones.
    const std::vector<TViewItem*> all = frame->GetAllResultItems();
    ASSERT_EQ(all.size(), 1000u);
    // Starts at the second pending result and so compares pending ones with each other. Less than
    // zero, not zero, also shows that no result is given twice.
    for (std::size_t i = 76; i < all.size(); ++i) {
        ASSERT_LT(TBaseResultSearchFrm::CompareViewItems(all[i - 1], all[i]), 0) << i;
    }
    environment.Advance(124);
    EXPECT_EQ(ListedItems(), 75u);
    environment.Advance(1);
    EXPECT_EQ(ListedItems(), 375u);
    // In the background nothing moves.
    environment.inFront = false;
    // Four ticks pass with the application behind others and list nothing. They are not made up
    // for: the first tick in front adds one batch, from 375 to 675.
    environment.Advance(125 * 4);
    EXPECT_EQ(ListedItems(), 375u);
    environment.inFront = true;
    environment.Advance(125);
    EXPECT_EQ(ListedItems(), 675u);
    // Two ticks: 675 and 300 make 975, then the last 25 follow. With nothing left to load the
    // timer turns itself off.
    environment.Advance(250);
    EXPECT_EQ(ListedItems(), 1000u);
    EXPECT_EQ(frame->PendingCount(), 0u);
    EXPECT_FALSE(frame->ResultLoadTimer().Enabled());
    // Four folder groups, 250 results each, sorted by path and name.
    const std::vector<std::string> shown = Shown();
    // The 1000 results and one header for each of the four folders.
    ASSERT_EQ(shown.size(), 1004u);
    EXPECT_EQ(shown[0],
              "[" + std::string(texts::kFolderGroupPrefix) + fixture.PathOf("bulk/part0/") + "]");
    EXPECT_EQ(shown[1], "filler-0000.txt");
    // The second file of part0 is number 4, as the numbers between them went to the other three
    // folders.
    EXPECT_EQ(shown[2], "filler-0004.txt");
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
    EXPECT_EQ(recorder.Count(kNotifySearchEnds), 1u);
    SavePicture("files-typed-search.png");
}

// The first screen is chosen and the rest put in order as CompareViewItems orders them: names
// that differ only far along, names that begin others, capitals and characters past ASCII (some
// above 0x8000).
TEST_F(FilesSearchFrameTest, TheFirstScreenAndTheRestFollowTheItemOrderForEveryKindOfName) {
    // Sixteen names, each in four folders and in three variants, give 192 documents that all
    // differ by path. The strict comparisons below depend on that. The name in the bytes EF BC BA
    // is U+FF3A, a code unit that would be negative if compared as a signed 16-bit value.
    const char* names[] = {"same-beginning-of-a-long-name-a.txt",
                           "same-beginning-of-a-long-name-b.txt",
                           "same-beginning",
                           "same-beginning-",
                           "same",
                           "Same2",
                           "note",
                           "note.txt",
                           "notes",
                           "Zeta.txt",
                           "alpha.txt",
                           "\xC3\xA9t\xC3\xA9.txt",
                           "\xE4\xB8\xAD\xE6\x96\x87.txt",
                           "\xEF\xBC\xBA.txt",
                           "\xC3\xBF.txt",
                           "a"};
    // The folders begin alike as well: order/on is the beginning of order/one, and that of
    // order/one-more, so the comparison of paths meets the end of a shorter name.
    const char* folders[] = {"order/one/", "order/one-more/", "order/on/", "order/\xC3\xA9/"};
    std::size_t count = 0;
    for (const char* folder : folders) {
        for (const char* name : names) {
            for (const char* variant : {"", "~", " copy"}) {
                fixture.Add(
                    {std::string(folder) + name + variant, "ordered words", 10, 40000.0 + count},
                    false);
                ++count;
            }
        }
    }
    fixture.index->Commit();
    MakeFrame();
    frame->QuerySearchListFrm().TypeText("ordered");
    environment.Advance(2000);  // the typing delay of a text of seven letters
    ASSERT_EQ(ListedItems(), 75u);
    // Only the first screen's items are made; the others wait with their sort keys.
    EXPECT_EQ(frame->CachedCount(), 75u);
    EXPECT_EQ(frame->PendingCount(), count - 75);
    std::vector<TViewItem*> all = frame->GetAllResultItems();
    EXPECT_EQ(frame->CachedCount(), count);
    ASSERT_EQ(all.size(), count);
    // The listed ones are the first 75 in order, and the pending ones follow them in order.
    std::vector<TViewItem*> listed(all.begin(), all.begin() + 75);
    // Every listed item is held against every pending one, 75 x 117 pairs. This shows that the
    // right 75 were chosen, whatever their order among themselves; that order is checked at the
    // end.
    for (TViewItem* shown : listed) {
        for (std::size_t i = 75; i < all.size(); ++i) {
            ASSERT_LT(TBaseResultSearchFrm::CompareViewItems(shown, all[i]), 0) << i;
        }
    }
    for (std::size_t i = 76; i < all.size(); ++i) {
        ASSERT_LT(TBaseResultSearchFrm::CompareViewItems(all[i - 1], all[i]), 0) << i;
    }
    environment.Advance(125 * 20);
    all = frame->GetAllResultItems();
    ASSERT_EQ(ListedItems(), count);
    // Now that everything is listed the loop starts at 1, so the order inside the first screen and
    // at its border to the rest is covered too.
    for (std::size_t i = 1; i < all.size(); ++i) {
        ASSERT_LT(TBaseResultSearchFrm::CompareViewItems(all[i - 1], all[i]), 0) << i;
    }
}

TEST_F(FilesSearchFrameTest, TheListFollowsTheIndexWhenItsCountsChange) {
    fixture.Add({"docs/a.txt", "alpha one", 10, 40000});
    fixture.Add({"docs/b.txt", "alpha two", 10, 40001});
    // The id is kept for deleting this document later.
    const std::int32_t third = fixture.Add({"docs/c.txt", "alpha three", 10, 40002});
    fixture.index->Commit();
    MakeFrame();
    SearchNow("alpha");
    ASSERT_EQ(ListedNames(), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    std::vector<TViewItem*> before = frame->GetAllResultItems();
    NotificationRecorder recorder;
    // Nothing changed: the refresh ticks search nothing.
    environment.Advance(3000);
    // Three seconds of refresh ticks pass with the counts unchanged, and not even a begin notice
    // is sent.
    EXPECT_EQ(recorder.notices.size(), 0u);
    fixture.Add({"docs/d.txt", "alpha four", 10, 40003});
    fixture.index->Commit();
    environment.Advance(1000);
    // The refresh tick runs the same query again by itself, and both notices carry the update
    // flag.
    ASSERT_EQ(recorder.notices.size(), 2u);
    EXPECT_TRUE(recorder.notices[0].update);
    EXPECT_TRUE(recorder.notices[1].update);
    EXPECT_EQ(ListedNames(), (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    // The items already shown were left alone.
    std::vector<TViewItem*> after = frame->GetAllResultItems();
    // Compares pointers: an update run keeps the item objects of results it finds again and makes
    // one for d.txt alone. Has to come before the deletion, after which one of the three is no
    // longer a result.
    for (TViewItem* item : before) {
        EXPECT_NE(std::find(after.begin(), after.end(), item), after.end());
    }
    fixture.index->DeleteDocument(third);
    fixture.index->Commit();
    environment.Advance(1000);
    EXPECT_EQ(ListedNames(), (std::set<std::string>{"a.txt", "b.txt", "d.txt"}));
    // One update run for the added document and one for the deleted one.
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 2u);
    EXPECT_EQ(recorder.Count(kNotifySearchEnds), 2u);
}

class TRaisingFilesSearchFrm : public TFilesSearchFrm {
public:
    using TFilesSearchFrm::TFilesSearchFrm;
    // Thrown while the query text is being built, which is after the begin notice and before the
    // index is searched.
    void BuildIndexQuery(std::string&) override { throw std::runtime_error("query failed"); }
};

TEST_F(FilesSearchFrameTest, AQueryThatRaisesStillEndsTheSearch) {
    // A run that raised used to leave 70004 unsent: the indexing queue stayed paused and the
    // frame's timers stayed idle for the rest of the run.
    frame = std::make_unique<TRaisingFilesSearchFrm>(nullptr, environment);
    // The steps of MakeFrame are repeated here because the frame has to be of the derived class.
    frame->InitializeFrame();
    frame->Activate(nullptr);
    NotificationRecorder recorder;
    frame->SetQueryText("anything");
    // SetQueryText schedules its search after 50 ms, not after the typing delay. The exception
    // comes out of Advance, so the frame does its cleaning up on the way and lets the exception
    // pass.
    EXPECT_THROW(environment.Advance(50), std::runtime_error);
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
    EXPECT_EQ(recorder.Count(kNotifySearchEnds), 1u);
    // The begin notice, the searching flag, the idle timer and the wait cursor all have to be
    // taken back before the exception leaves; otherwise the frame would stay in the state of a
    // running search.
    EXPECT_FALSE(frame->Searching());
    EXPECT_TRUE(frame->RefreshTimer().Enabled());
    EXPECT_EQ(gui::GetScreenCursor(), gui::TCursor::crDefault);
    EXPECT_FALSE(frame->ResultFrm().List().GetCount() > 0);
}

TEST_F(FilesSearchFrameTest,
       ClearingTheQueryEmptiesTheListAtOnceAndAnUnchangedRerunSearchesNothing) {
    fixture.Add({"docs/a.txt", "gamma", 10, 40000});
    fixture.index->Commit();
    MakeFrame();
    SearchNow("gamma");
    ASSERT_EQ(ListedItems(), 1u);
    TViewItem* shown = frame->GetAllResultItems()[0];
    NotificationRecorder recorder;
    // Re-running the unchanged query only if changed still sends 70003 and 70004.
    frame->RerunIfChanged();
    environment.Advance(50);
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
    EXPECT_EQ(recorder.Count(kNotifySearchEnds), 1u);
    ASSERT_EQ(ListedItems(), 1u);
    // The same object as before: the results were neither dropped nor made again.
    EXPECT_EQ(frame->GetAllResultItems()[0], shown);
    EXPECT_EQ(environment.usage.size(), 1u);  // the rerun reports no usage
    // An empty text needs no tick of the clock: the list and the kept items are gone when TypeText
    // returns. The count of begin notices stays at the 1 from the rerun above.
    frame->QuerySearchListFrm().TypeText("");
    EXPECT_EQ(recorder.Count(kNotifySearchCleared), 1u);
    EXPECT_EQ(frame->ResultFrm().List().GetCount(), 0);
    EXPECT_EQ(frame->CachedCount(), 0u);
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
}

// Clearing the search (the main window going to the notification area) empties the query, the
// criteria and the list, and the captions say so at once; with results shown for no query, the
// whole index comes back a moment later, reporting no usage.
TEST_F(FilesSearchFrameTest, ClearSearchEmptiesQueryCriteriaAndListAndRefreshesTheCaptions) {
    fixture.Add({"docs/a.txt", "gamma", 10, 40000});
    fixture.Add({"docs/b.txt", "delta", 10, 40001});
    fixture.index->Commit();
    // Both rounds share the environment, so the usage reports are compared with the number read
    // just before ClearSearch and not with a fixed one. The frame is made anew for each round and
    // given up at its end.
    for (const bool resultsWithoutQuery : {false, true}) {
        User().SetBoolean(App::UserKeys::ShowResultsWhenNoQuery, resultsWithoutQuery);
        MakeFrame();
        // Both files have 10 bytes and so pass this criterion. It is set to give ClearSearch a
        // criterion to take back.
        frame->FileSizeSearchFrm().SetSizeKind(1);
        SearchNow("gamma");
        ASSERT_EQ(ListedNames(), std::set<std::string>{"a.txt"});
        ASSERT_EQ(frame->ResultCaption(), "1 matching file");
        const std::size_t usage = environment.usage.size();
        NotificationRecorder recorder;
        frame->ClearSearch();
        std::string query;
        frame->GetQueryText(query);
        EXPECT_EQ(query, "");
        EXPECT_EQ(frame->FileSizeSearchFrm().GetSizeKind(), 0);
        EXPECT_TRUE(frame->IsSearchEmpty());
        if (!resultsWithoutQuery) {
            EXPECT_EQ(recorder.Count(kNotifySearchCleared), 1u);
            EXPECT_EQ(frame->ResultFrm().List().GetCount(), 0);
            EXPECT_EQ(frame->ResultCaption(), "Files");
            EXPECT_EQ(frame->ResultFrm().TableRenderer().EmptyText(),
                      "Type the words you are looking for in the search box.");
            // Longer than any typing delay, so a search that was wrongly scheduled would have
            // begun by now.
            environment.Advance(4000);
            EXPECT_EQ(recorder.Count(kNotifySearchBegins), 0u);  // nothing searched later
        } else {
            // The list waits for the search, the caption already names no query.
            EXPECT_EQ(frame->ResultCaption(), "All files");
            // First the 50 ms of the scheduled search, then twenty load ticks for the rows.
            environment.Advance(50);
            environment.Advance(125 * 20);
            EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
            EXPECT_EQ(ListedNames(), (std::set<std::string>{"a.txt", "b.txt"}));
            EXPECT_EQ(frame->ResultCaption(), "All files");
        }
        EXPECT_EQ(environment.usage.size(), usage);
        frame.reset();
    }
}

TEST_F(FilesSearchFrameTest,
       ArrangementsBySizeUseTheSixtyFourBitSizeAndTheSizeCriteriaPartitionTheSizes) {
    // Dates against the environment's fixed local time, so that no midnight passes in between.
    const double now = Zem::LocalToUTCDateTime(environment.localNow);
    fixture.Add({"docs/report.txt", "report alpha", 500, now});
    // The sizes stand on both sides of the limits. 102399 is one byte less than 100 x 1024 and
    // still small, 102400 is medium, and 1048576, which is 1024 x 1024, is the first large one.
    fixture.Add({"docs/small.txt", "report", 102399, now - 1});
    fixture.Add({"docs/plan.odt", "report plan", 102400, now - 3});
    fixture.Add({"media/exact.bin", "report", 1048576, now - 40});
    // LL makes the product 64 bits wide; as int it would overflow. The result, 3221225472, is past
    // the signed 32-bit range, where it would read as -1073741824.
    fixture.Add({"media/huge.iso", "report", 3LL * 1024 * 1024 * 1024, now - 400});
    fixture.index->Commit();
    MakeFrame();
    // Set before the search, so that the results are grouped by size from the start.
    frame->ChangeArrangeBy(kArrangeBySize);
    SearchNow("report");
    const std::string small = std::string("Size: ") + texts::kSizeSmall;
    const std::string medium = std::string("Size: ") + texts::kSizeMedium;
    const std::string large = std::string("Size: ") + texts::kSizeLarge;
    // The key is minus the size: smaller files first. The file of 3 GiB is large and comes
    // last (a 32-bit key would have wrapped it to the front of a wrong group).
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[" + small + "]", "report.txt", "small.txt",
                                                 "[" + medium + "]", "plan.odt", "[" + large + "]",
                                                 "exact.bin", "huge.iso"}));
    SavePicture("files-by-size.png");

    struct Row {
        std::int32_t kind;
        std::set<std::string> names;
    };
    const Row rows[] = {
        {1, {"report.txt", "small.txt"}},
        {2, {"plan.odt"}},
        {3, {"exact.bin", "huge.iso"}},
    };
    // A multiset keeps a name twice if two criteria find the same file. Five entries here and five
    // in the set below together mean that each file falls under exactly one of the three.
    std::multiset<std::string> all;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        frame->FileSizeSearchFrm().SetSizeKind(row.kind);
        // A changed criterion is searched after 50 ms. The following second gives the remaining
        // rows time to load.
        environment.Advance(50);
        environment.Advance(1000);
        EXPECT_EQ(ListedNames(), row.names);
        for (TViewItem* item : frame->GetAllResultItems()) {
            all.insert(static_cast<TFilesViewItem*>(item)->FileName());
            // Each result of a size criterion lies in the size group of that caption.
            EXPECT_EQ(GetFileSizeGroupCaption(item->URL()), row.kind == 1   ? texts::kSizeSmall
                                                            : row.kind == 2 ? texts::kSizeMedium
                                                                            : texts::kSizeLarge);
        }
    }
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 5u);

    // Kind 0 takes the criterion away, so that the following arrangements have all five files
    // again.
    frame->FileSizeSearchFrm().SetSizeKind(0);
    environment.Advance(2000);
    frame->ChangeArrangeBy(kArrangeByDate);
    environment.Advance(2000);
    const std::vector<std::string> byDate = Shown();
    ASSERT_FALSE(byDate.empty());
    EXPECT_EQ(byDate[0], "[Date: " + std::string(texts::kDateToday) + "]");
    EXPECT_EQ(byDate[1], "report.txt");
    EXPECT_EQ(byDate[2], "[Date: " + std::string(texts::kDateYesterday) + "]");
    // The files are 0, 1, 3, 40 and 400 days old, and each lands in a group of its own. Three days
    // back is a Sunday because the environment's fixed day is a Wednesday; a changed fixed day
    // changes these captions.
    EXPECT_EQ(byDate,
              (std::vector<std::string>{
                  "[Date: Today]", "report.txt", "[Date: Yesterday]", "small.txt", "[Date: Sunday]",
                  "plan.odt", "[Date: Last month]", "exact.bin", "[Date: Last year]", "huge.iso"}));
    SavePicture("files-by-date.png");

    frame->ChangeArrangeBy(kArrangeByType);
    environment.Advance(2000);
    const std::vector<std::string> byType = Shown();
    ASSERT_FALSE(byType.empty());
    // Type names from the MIME database (its wording differs between its versions and the
    // programs that add to it); an unknown extension in capitals.
    EXPECT_EQ(byType[0], "[Type: BIN File]");
    std::string odtType;
    toolkit::GetFileTypeName(".odt", odtType);
    // ODT File is the form an unknown extension gets. The check makes sure that the name searched
    // for next really is one from the MIME database.
    EXPECT_NE(odtType, "ODT File");
    EXPECT_NE(std::find(byType.begin(), byType.end(), "[Type: " + odtType + "]"), byType.end());
    SavePicture("files-by-type.png");

    frame->SetLayoutType(TLayoutType::ltDetailed);
    frame->ChangeArrangeBy(kArrangeByFolder);
    environment.Advance(2000);
    EXPECT_EQ(Shown().front(),
              "[" + std::string(texts::kFolderGroupPrefix) + fixture.PathOf("docs/") + "]");
    // The file of 3 GiB shows its 64-bit size, not the index's 32-bit cap.
    for (TViewItem* item : frame->GetAllResultItems()) {
        auto* file = static_cast<TFilesViewItem*>(item);
        if (file->FileName() == "huge.iso") {
            // 3221225472 divided by 1024 x 1024 x 1024 is exactly 3, shown with two decimals.
            EXPECT_EQ(file->Size(), 3LL * 1024 * 1024 * 1024);
            EXPECT_EQ(file->FileSize(), "3.00 GB");
        }
    }
    // Row 0 is the header of the docs folder, so row 1 is its first file by name, plan.odt, and
    // row 2 is report.txt.
    frame->ResultFrm().CustomView().SelectItem(1, true);
    SavePicture("files-by-folder-detailed.png");
    // The selected result is previewed after the preview delay.
    frame->SelectionChanged();
    // The preview frame is there at once, but it loads nothing until 250 ms have passed, so moving
    // quickly over results starts no preview for each.
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    environment.Advance(249);
    EXPECT_TRUE(environment.browserLog.empty());
    environment.Advance(1);
    ASSERT_EQ(environment.browserLog.size(), 2u);
    EXPECT_EQ(environment.browserLog[0], "page 1");
    EXPECT_EQ(environment.browserLog[1],
              "page 2");  // plan.odt: no quick preview without a converter
    frame->ResultFrm().CustomView().ClearSelection();
    frame->ResultFrm().CustomView().SelectItem(2, true);
    frame->SelectionChanged();
    environment.Advance(250);
    // The file's bytes: its words, then the zeros that make it 500 bytes long.
    EXPECT_EQ(environment.browserLog.back().rfind("stream text/plain report alpha", 0), 0u);
    // The file has 500 bytes although its words are 12 characters long, so the preview has to hand
    // over the padding as well. A reader that stopped at the first zero would give a shorter
    // entry.
    EXPECT_EQ(environment.browserLog.back().size(), std::string("stream text/plain ").size() + 500);
}

// Makes every new result's item at once and reads its location one by one, as each item asked
// the index for its own (without it, the results wait with their sort keys, read together, and
// their items are made as they are listed), and can change the index once between the query and
// the reading of its results.
class TOneByOneFilesSearchFrm : public TFilesSearchFrm {
public:
    using TFilesSearchFrm::TFilesSearchFrm;
    // The qualified call goes past the override of TFilesSearchFrm to the general way of loading,
    // item by item.
    void LoadItemsFields(const std::vector<TViewItem*>& items) override {
        if (oneByOne) {
            TBaseResultSearchFrm::LoadItemsFields(items);
        } else {
            TFilesSearchFrm::LoadItemsFields(items);
        }
    }
    bool ReadResultSortKeys(const std::vector<std::int32_t>& ids, std::vector<TResultSortKey>& keys,
                            std::u16string& texts) override {
        if (oneByOne) {
            // False says that no sort keys can be had, and the frame then makes the items of all
            // new results at once through CreateViewItems.
            return false;
        }
        // Runs before the keys are read, which is the first time this path goes to the index for
        // the results.
        RunBeforeItems();
        // Counts the ids asked for, whether or not their documents still exist.
        keysRead += ids.size();
        return TFilesSearchFrm::ReadResultSortKeys(ids, keys, texts);
    }
    std::vector<std::unique_ptr<TViewItem>> CreateViewItems(
        const std::vector<std::int32_t>& ids) override {
        // The same hook for the one-by-one path, where ReadResultSortKeys has returned before
        // reaching its own call. On the other path the function has already been taken and nothing
        // happens here.
        RunBeforeItems();
        return TFilesSearchFrm::CreateViewItems(ids);
    }
    void RunBeforeItems() {
        // The function is taken out of the member before it is called, so it runs once even though
        // both readers call this and more than one batch of items is made.
        if (auto run = std::exchange(beforeItems, nullptr)) {
            run();
        }
    }
    bool oneByOne = false;
    std::function<void()> beforeItems;
    std::size_t keysRead = 0;  // ids whose sort keys were read from the index
};

TEST_F(FilesSearchFrameTest, ResultsReadTogetherFillTheListAsResultsReadOneByOne) {
    const double now = Zem::LocalToUTCDateTime(environment.localNow);
    // The folders differ in capitals, hold characters past ASCII and spaces, and one lies inside
    // another, so that the two ways of reading have to agree on more than plain names.
    const char* folders[] = {"docs", "Docs2", "docs/sub", "caf\xc3\xa9 \xe2\x82\xac", "a b"};
    const char* names[] = {"Report.TXT", "plan.odt", "n\xc3\xb6tes.md", "data.bin",
                           "x",          ".hidden",  "Zeta.Txt"};
    constexpr int kFiles = 160;
    // The same documents under the same ids in a new index each time; the files once. No two
    // results share their keys, so that the order is the keys' alone.
    auto build = [&](bool writeFiles) {
        // The frame and then the index are let go before the folder is deleted; the next Open then
        // starts from nothing and gives the ids from 0 again.
        frame.reset();
        fixture.index.reset();
        std::filesystem::remove_all(m_root + "Index");
        fixture.Open(m_root.substr(0, m_root.size() - 1));
        environment.index = fixture.index.get();
        for (int i = 0; i < kFiles; ++i) {
            // The number in front makes the names unique. Document 3, for example, is 3data.bin in
            // the fourth folder, and it is the one with 3 GiB.
            const std::string path =
                std::string(folders[i % 5]) + "/" + std::to_string(i) + names[i % 7];
            // Apart from document 3 the sizes grow by 40000 with each id, from 100 to 6,360,100,
            // so no two are equal.
            const std::int64_t size = i == 3 ? 3LL * 1024 * 1024 * 1024 : 100 + 40000LL * i;
            // No two dates are equal: the steps of 3.5 days are wider than the 1.59 days that i *
            // 0.01 adds at most, and within one step i itself tells them apart. The returned id is
            // checked because the deletions below name documents by id.
            ASSERT_EQ(fixture.Add({path, "shared words", size, now - (i % 11) * 3.5 - i * 0.01},
                                  writeFiles),
                      i);
        }
        fixture.index->Commit();
    };
    build(true);
    // Puts all that decides the place of a result into one line of text. A result whose document
    // is gone has empty texts and zeros, so document 7 becomes "7  |  | 0 0 | ", the form searched
    // for below.
    auto describe = [](TViewItem* item) {
        return std::to_string(item->DocumentId()) + " " + item->GetGroupIdentifier() + " | " +
               item->GetSortedFieldText() + " | " + std::to_string(item->GetSortedFieldInt()) +
               " " + std::to_string(item->GetSortedFieldInt2()) + " | " +
               static_cast<TFilesViewItem*>(item)->FileName();
    };
    // Every result in display order, the pending ones included.
    auto results = [&] {
        std::vector<std::string> out;
        for (TViewItem* item : frame->GetAllResultItems()) {
            out.push_back(describe(item));
        }
        return out;
    };
    // The rows of the list, group rows included.
    auto rows = [&] {
        std::vector<std::string> out;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            out.push_back(
                list.IsGroup(i)
                    ? "[" + static_cast<TViewGroupItem*>(list.GetItem(i))->GetGroupIdentifier() +
                          "]"
                    : describe(static_cast<TViewItem*>(list.GetItem(i))));
        }
        return out;
    };
    struct Case {
        const char* name;
        std::int32_t arrangeBy;
        bool deleteBetween;
    };
    // The last two cases delete documents 7 and 100 in the middle of the search, once with a text
    // as the group and once with a number as the sort key.
    const Case cases[] = {
        {"folder", kArrangeByFolder, false},
        {"date", kArrangeByDate, false},
        {"type", kArrangeByType, false},
        {"size", kArrangeBySize, false},
        {"folder, deleted", kArrangeByFolder, true},
        {"size, deleted", kArrangeBySize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entry 0 comes from the sort keys read together, entry 1 from the items read one by one.
        std::vector<std::string> found[2];
        std::vector<std::string> listed[2];
        for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
            if (c.deleteBetween) {
                // The round before deleted two documents, so the index is built anew with the same
                // ids. The files are already on disk and are not written again.
                build(false);
            }
            auto* made = new TOneByOneFilesSearchFrm(nullptr, environment);
            // The frame owns the object. The second pointer is there for the members the base
            // class does not have, and is good until the next reset.
            frame.reset(made);
            frame->InitializeFrame();
            frame->Activate(nullptr);
            frame->ResultFrm().CustomView().SetBounds(0, 0, 640, 420);
            made->oneByOne = oneByOne == 1;
            frame->ChangeArrangeBy(c.arrangeBy);
            if (c.deleteBetween) {
                // Deleted after the query found them and before their keys are read or their
                // items made (a changed file is deleted and added again under a new id): they
                // enter the results without keys, as an item whose document is gone always did.
                made->beforeItems = [this] {
                    fixture.index->DeleteDocument(7);
                    fixture.index->DeleteDocument(100);
                    fixture.index->Commit();
                };
            }
            frame->QuerySearchListFrm().SetText("shared");
            // Called directly, so the search is done when the call returns and no load tick has
            // passed: 75 rows are listed and 85 results wait.
            frame->RunQuery(false, false, true);
            // Dropped in case neither reader took it, so that the change to the index cannot
            // happen in a later step.
            made->beforeItems = nullptr;
            EXPECT_EQ(ListedItems(), 75u);
            // Taken while 85 results still wait; the single tick that follows lists them all,
            // since a batch holds 300. So the order is compared both before and after loading.
            found[oneByOne] = results();
            environment.Advance(125);
            listed[oneByOne] = rows();
        }
        if (c.deleteBetween) {
            // The two items without keys sort together; which of them comes first is the items'
            // addresses', so both paths list them by id.
            for (auto* entries : {&found[0], &found[1], &listed[0], &listed[1]}) {
                // Looks for 100 standing directly before 7 and swaps them. If they already stand
                // the other way round, nothing changes.
                auto first = std::find(entries->begin(), entries->end(), "100  |  | 0 0 | ");
                if (first != entries->end() && first + 1 != entries->end() &&
                    *(first + 1) == "7  |  | 0 0 | ") {
                    std::iter_swap(first, first + 1);
                }
            }
        }
        // The deleted documents still count: the query found 160, and none is dropped for having
        // no keys.
        ASSERT_EQ(found[0].size(), static_cast<std::size_t>(kFiles));
        EXPECT_EQ(found[0], found[1]);
        EXPECT_EQ(listed[0], listed[1]);
        EXPECT_GT(listed[0].size(),
                  static_cast<std::size_t>(kFiles));  // the results and their groups
        if (c.deleteBetween) {
            auto gone = std::find(found[0].begin(), found[0].end(), "7  |  | 0 0 | ");
            ASSERT_NE(gone, found[0].end());
            ASSERT_NE(gone + 1, found[0].end());
            EXPECT_EQ(*(gone + 1), "100  |  | 0 0 | ");
        }
    }
}

// A result whose sort keys were read once has them read again only for another arrangement or
// after the results were cleared; the order from remembered keys is the order from read ones.
TEST_F(FilesSearchFrameTest, SortKeysAreReadOncePerArrangementAndGiveTheSameOrder) {
    for (int i = 0; i < 200; ++i) {
        // Every third file goes into the Sub folder, so folder order and number order differ. The
        // date falls as i grows, which makes f0.txt the newest.
        fixture.Add(
            {"keys/" + std::string(i % 3 == 0 ? "Sub/" : "") + "f" + std::to_string(i) + ".txt",
             i % 2 == 0 ? "even words" : "odd words", 10, 40000.0 - i},
            false);
    }
    fixture.index->Commit();
    auto* made = new TOneByOneFilesSearchFrm(nullptr, environment);
    frame.reset(made);
    frame->InitializeFrame();
    frame->Activate(nullptr);
    frame->ResultFrm().CustomView().SetBounds(0, 0, 640, 420);
    // RunQuery runs to its end within the call and no clock moves, so what is returned is the
    // first screen of 75 names.
    auto search = [&](const char* words) {
        frame->QuerySearchListFrm().SetText(words);
        frame->RunQuery(false, false, true);
        std::vector<std::string> listed;
        for (vcl::TObject* object :
             frame->ResultFrm().List().GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
            listed.push_back(static_cast<TFilesViewItem*>(object)->FileName());
        }
        return listed;
    };
    const std::vector<std::string> even = search("even");
    ASSERT_EQ(even.size(), 75u);
    // All 100 results need a key to be put in order, though items are made for the 75 that are
    // listed.
    EXPECT_EQ(made->keysRead, 100u);
    EXPECT_EQ(frame->CachedCount(), 75u);
    // 75 results with items, 25 with remembered keys, 100 new ones.
    search("words");
    // The 100 odd files are new; the even ones are known from the search before, so the total
    // rises from 100 to 200 and not to 300.
    EXPECT_EQ(made->keysRead, 200u);
    EXPECT_EQ(search("even"), even);
    EXPECT_EQ(made->keysRead, 200u);
    // By date: every key again, and the newest first.
    frame->ChangeArrangeBy(kArrangeByDate);
    environment.Advance(50);
    // The last search had the 100 even files, so their keys alone are read again: 200 and 100 make
    // 300.
    EXPECT_EQ(made->keysRead, 300u);
    const std::vector<std::string> byDate = search("even");
    ASSERT_EQ(byDate.size(), 75u);
    EXPECT_EQ(byDate.front(), "f0.txt");
    EXPECT_EQ(made->keysRead, 300u);
    std::vector<TViewItem*> all = frame->GetAllResultItems();
    ASSERT_EQ(all.size(), 100u);
    for (std::size_t i = 1; i < all.size(); ++i) {
        ASSERT_LT(TBaseResultSearchFrm::CompareViewItems(all[i - 1], all[i]), 0) << i;
    }
    // Clearing forgets the items and the remembered keys, so the same words read 100 keys once
    // more.
    frame->ClearResults(false);
    search("even");
    EXPECT_EQ(made->keysRead, 400u);
}

TEST_F(FilesSearchFrameTest, SearchedWordsAreRememberedPerCriteriaFrameAndCanBeForgotten) {
    MakeFrame();
    frame->SetQueryText("alpha");
    frame->SetQueryText("beta");
    // The list puts the last words first and compares without regard to capitals: alpha, then beta
    // and alpha, then Alpha and beta. The new spelling replaces the old entry.
    frame->SetQueryText("Alpha");
    App::TAppConfigSearchHistoryConfigSection& history = App::GetAppConfig().SearchHistorySection();
    // The key is the class name of the frame and the name of the criteria frame, joined by an
    // underscore, so the two lists are kept apart.
    EXPECT_EQ(history.ReadString("TFilesSearchFrm_QuerySearchListFrm", ""), "Alpha,beta");
    EXPECT_EQ(frame->QuerySearchListFrm().Items(), (std::vector<std::string>{"Alpha", "beta"}));
    // The default comes back, which shows that nothing at all was written for the folder list.
    EXPECT_EQ(history.ReadString("TFilesSearchFrm_FolderSearchListFrm", "none"), "none");
    // A frame shown later loads the remembered entries once.
    TFilesSearchFrm other(nullptr, environment);
    other.InitializeFrame();
    other.Activate(nullptr);
    EXPECT_EQ(other.QuerySearchListFrm().Items(), (std::vector<std::string>{"Alpha", "beta"}));
    other.ClearSearchHistory();
    EXPECT_TRUE(other.QuerySearchListFrm().Items().empty());
    // The entry is removed and not left as an empty text, or the default would not be returned.
    EXPECT_EQ(history.ReadString("TFilesSearchFrm_QuerySearchListFrm", "none"), "none");
    // Not remembered while RememberSearchedWords is off.
    User().SetBoolean(App::UserKeys::RememberSearchedWords, false);
    frame->SetQueryText("gamma");
    EXPECT_EQ(history.ReadString("TFilesSearchFrm_QuerySearchListFrm", "none"), "none");
}

TEST_F(FilesSearchFrameTest, TheQueryNamesTopicTypeFolderDateAndSize) {
    MakeFrame();
    frame->QuerySearchListFrm().SetText("budget");
    std::string query;
    frame->BuildIndexQuery(query);
    // With the search box alone filled, the query has the topic and neither of the two criteria
    // fields.
    EXPECT_NE(query.find("@Topic=\"3\""), std::string::npos) << query;
    EXPECT_EQ(query.find("FileExtension"), std::string::npos) << query;
    EXPECT_EQ(query.find("DocLocation"), std::string::npos) << query;
    frame->SelectFileTypeEntry(7);
    frame->FolderSearchListFrm().SetText("/home/u/My \"docs\"");
    frame->BuildIndexQuery(query);
    // This entry of the type list stands for more than one extension, joined with OR; pps is one
    // of them.
    EXPECT_NE(query.find("@FileExtension=\"pps\""), std::string::npos) << query;
    EXPECT_NE(query.find("OR"), std::string::npos) << query;
    EXPECT_NE(query.find("@DocLocation=\"/home/u/My \"\"docs\"\"/*\""), std::string::npos) << query;
    struct Row {
        const char* typed;
        const char* value;
    };
    // A leading *. is dropped, an extension that is in no entry is taken as typed, and the caption
    // of an entry is found without regard to capitals and gives its extension.
    const Row rows[] = {
        {"*.docx", "docx"}, {"notes", "notes"}, {"word DOCUMENTS", "doc"}, {"", ""}};
    for (const Row& row : rows) {
        frame->SetFileTypeText(row.typed);
        EXPECT_EQ(frame->FileTypeValue(), row.value) << row.typed;
    }
    // Leaving the box empty selects "any type"; Enter searches at once.
    frame->SetFileTypeText("  ");
    frame->FileTypeComboExit();
    EXPECT_EQ(frame->FileTypeValue(), "");
    frame->SetFileTypeText("pdf");
    frame->FileTypeComboExit();
    EXPECT_EQ(frame->FileTypeValue(), "pdf");
    frame->FileTypeComboEnter();
    EXPECT_TRUE(frame->SearchTimer().Enabled());
    // 50 ms is the short delay of a finished choice, as against the 2000 to 3000 ms for typed
    // text.
    EXPECT_EQ(frame->SearchTimer().Interval(), 50);
    // An unknown arrange-by code becomes folder.
    EXPECT_EQ(frame->SetArrangeBy(5), kArrangeByFolder);
}

// A category of another topic, registered beside the files tab for the more-results box.
class TOtherCategoryClass : public TResultSearchFrameClass {
public:
    // The class answers what the box asks of a category: its tab setting, topic, name and caption.
    TOtherCategoryClass(std::string className, std::int32_t showTabKey, std::int32_t topic,
                        std::string category, std::string caption)
        : TResultSearchFrameClass(showTabKey),
          m_className(std::move(className)),
          m_topic(topic),
          m_category(std::move(category)),
          m_caption(std::move(caption)) {}
    std::string ClassName() const override { return m_className; }
    // No frame can be made from it; the box counts matches without one.
    std::unique_ptr<TSearchFrm> Create(vcl::TObject*) const override { return nullptr; }
    void GetCategoryName(std::string& name) const override { name = m_category; }
    void GetTabCaption(std::string& caption) const override { caption = m_caption; }
    std::int32_t GetTabOrder() const override { return 1; }
    bool GetTabIcon(gui::TIcon&, std::int32_t, const std::string&, std::int32_t) const override {
        return false;
    }
    // True says that the category has a topic, which the count needs to tell its documents from
    // others.
    bool GetTopic(std::int32_t& topic) const override {
        topic = m_topic;
        return true;
    }

private:
    std::string m_className;
    std::int32_t m_topic;
    std::string m_category;
    std::string m_caption;
};

// Replaces whatever is registered by the files tab and three other categories, so that the rows of
// the box depend on this test alone.
class MoreResultsFrameTest : public FilesSearchFrameTest {
protected:
    void SetUp() override {
        FilesSearchFrameTest::SetUp();
        ClearRegisteredSearchFrames();
        RegisterSearchFrame(FilesSearchFrameClass(), 0);
        RegisterSearchFrame(music, 0);
        RegisterSearchFrame(videos, 0);
        RegisterSearchFrame(pictures, 0);
    }
    void TearDown() override {
        // The three classes are members of the fixture and registered by reference, so the
        // registration has to end before they do.
        ClearRegisteredSearchFrames();
        FilesSearchFrameTest::TearDown();
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const TMoreResultsRow& row : frame->MoreResultsBox().Rows()) {
            rows.push_back(row.caption);
        }
        return rows;
    }
    // The third argument is the topic, and the documents below are added with the same number as
    // their last value: 0 for music, 2 for videos and 1 for pictures.
    TOtherCategoryClass music{"TMusicSearchFrm", App::UserKeys::ShowTabMusic, 0, "music", "&Music"};
    TOtherCategoryClass videos{"TVideosSearchFrm", App::UserKeys::ShowTabVideos, 2, "videos",
                               "&Videos"};
    TOtherCategoryClass pictures{"TPicturesSearchFrm", App::UserKeys::ShowTabPictures, 1,
                                 "pictures", "&Pictures"};
};

TEST_F(MoreResultsFrameTest, OtherCategoriesWithMatchesAreCountedAfterTheSearch) {
    fixture.Add({"docs/report.txt", "report one", 10, 40000});
    for (int i = 0; i < 1200; ++i) {
        // More than a thousand matches, so that the count needs its thousands separator.
        fixture.Add({"music/song" + std::to_string(i) + ".mp3", "report song", 10, 40000, 0},
                    false);
    }
    fixture.Add({"videos/clip.avi", "report clip", 10, 40000, 2});
    // Without the word report in its text, so Pictures never gets a row even though its tab is
    // shown.
    fixture.Add({"pictures/photo.jpg", "photo", 10, 40000, 1});
    fixture.index->Commit();
    // A hidden tab is not counted.
    User().SetBoolean(App::UserKeys::ShowTabVideos, false);
    MakeFrame();
    std::vector<std::pair<std::string, std::string>> requests;
    frame->OnSearchInCategory = [&](TSearchFrm*, const std::string& category,
                                    const std::string& query) {
        requests.emplace_back(category, query);
    };
    frame->QuerySearchListFrm().TypeText("report");
    // The typing delay of six letters is 2000 ms, so the search ends there and the count is due
    // 1500 ms later, at 3500 ms. At 3000 ms the box is still hidden.
    environment.Advance(3000);
    ASSERT_NE(frame->MoreResultsTimer(), nullptr);
    // 1.5 times the typing interval after the search ended.
    EXPECT_TRUE(frame->MoreResultsTimer()->Enabled());
    EXPECT_EQ(frame->MoreResultsTimer()->Interval(), 1500);
    EXPECT_FALSE(frame->MoreResultsBox().Visible());
    environment.Advance(1500);
    EXPECT_FALSE(frame->MoreResultsTimer()->Enabled());
    ASSERT_TRUE(frame->MoreResultsBox().Visible());
    // The ampersand of the tab's caption is taken out. Videos has a match but its tab is switched
    // off, so one row remains.
    EXPECT_EQ(Rows(), std::vector<std::string>{"Music (1,200)"});
    EXPECT_EQ(frame->MoreResultsBox().ClientHeight(), 20);
    EXPECT_TRUE(frame->MoreResultsGroupBox().visible);
    EXPECT_EQ(frame->MoreResultsGroupBox().top, frame->FindGroupBox().Bottom() + 10);
    frame->MoreResultsLinkClick(0);
    // The callback gets the category's name, not its caption, and the words of the search box.
    EXPECT_EQ(requests, (std::vector<std::pair<std::string, std::string>>{{"music", "report"}}));

    User().SetBoolean(App::UserKeys::ShowTabVideos, true);
    // Counts at once, without the timer, and reads the tab settings again.
    frame->RecountMoreResults();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Music (1,200)", "Videos (1)"}));
    // Without the criteria box the more-results box stands under the search box.
    frame->FindGroupBox().visible = false;
    frame->ArrangeGroupBoxes();
    EXPECT_EQ(frame->MoreResultsGroupBox().top, frame->SearchGroupBox().Bottom() + 10);

    // No other category matches: one grey row without a link.
    frame->QuerySearchListFrm().SetText("one");
    frame->RecountMoreResults();
    EXPECT_EQ(Rows(), std::vector<std::string>{kNoOtherResultsText});
    frame->MoreResultsLinkClick(0);
    // Still the one request from before: the grey row has no category to search in.
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(MoreResultsFrameTest, TheBoxStaysHiddenWithCriteriaSetOrSwitchedOffOrWithoutAQuery) {
    fixture.Add({"music/song.mp3", "report song", 10, 40000, 0});
    fixture.index->Commit();
    MakeFrame();
    // SetText alone schedules nothing here; each state is made first and then counted by hand.
    frame->QuerySearchListFrm().SetText("report");
    frame->RecountMoreResults();
    EXPECT_TRUE(frame->MoreResultsBox().Visible());
    // A criterion other than the query is set.
    frame->DateSearchFrm().SetKind(1);
    frame->RecountMoreResults();
    EXPECT_FALSE(frame->MoreResultsBox().Visible());
    EXPECT_FALSE(frame->MoreResultsGroupBox().visible);
    frame->DateSearchFrm().Reset();
    App::GetAppConfig().DisplaySection().SetBoolean(App::DisplayKeys::UseMoreResultBox, false);
    frame->RecountMoreResults();
    EXPECT_FALSE(frame->MoreResultsBox().Visible());
    App::GetAppConfig().DisplaySection().SetBoolean(App::DisplayKeys::UseMoreResultBox, true);
    frame->RecountMoreResults();
    EXPECT_TRUE(frame->MoreResultsBox().Visible());
    // Clearing the query recounts: the box goes.
    frame->ClearMainSearchLinkClick();
    EXPECT_FALSE(frame->MoreResultsBox().Visible());
    // A hidden tab keeps no box and no timer.
    frame->QuerySearchListFrm().SetText("report");
    frame->RecountMoreResults();
    frame->Deactivate();
    EXPECT_FALSE(frame->MoreResultsBox().Visible());
    // The timer itself is given up, not just stopped, so whoever asks for it has to expect null on
    // a hidden tab.
    EXPECT_EQ(frame->MoreResultsTimer(), nullptr);
}

class KeywordFrameTest : public FilesSearchFrameTest {
protected:
    // Gives the browser behind the preview, or null when the preview is not of the browser kind or
    // its browser not the recording one; callers check it. The preview keeps owning it.
    search::testing::TRecordingBrowser* SelectFirstResult() {
        frame->ResultFrm().CustomView().ClearSelection();
        frame->ResultFrm().CustomView().SelectItem(1, true);
        frame->SelectionChanged();
        auto* preview = dynamic_cast<TPreviewBrowserFrm*>(frame->CurrentPreview());
        return preview == nullptr
                   ? nullptr
                   : dynamic_cast<search::testing::TRecordingBrowser*>(&preview->Browser());
    }
    // Leaves the commands about hits in the log and drops the pages and streams. rfind with
    // position 0 compares the beginning of the line and nothing further on.
    std::vector<std::string> Finds() {
        std::vector<std::string> finds;
        for (const std::string& line : environment.browserLog) {
            if (line.rfind("find ", 0) == 0 || line == "apply") {
                finds.push_back(line);
            }
        }
        return finds;
    }
};

TEST_F(KeywordFrameTest, ThePreviewGetsAButtonPerTermAndCtrlDigitsStepThroughTheHits) {
    fixture.Add({"docs/plan.txt", "alpha gamma delta beta", 30, 40000});
    fixture.index->Commit();
    MakeFrame();
    // The file has the word beta, so NOT excludes it; with zeta, which it lacks, the file stays.
    SearchNow("alpha \"gamma delta\" NOT beta");
    ASSERT_EQ(ListedItems(), 0u);
    SearchNow("alpha \"gamma delta\" NOT zeta");
    ASSERT_EQ(ListedItems(), 1u);
    THighlightTerms terms;
    ASSERT_TRUE(frame->GetHighlightTerms(terms));
    // The quoted phrase is one term, and the word after NOT is none, since it cannot occur in a
    // result.
    ASSERT_EQ(terms.size(), 2u);
    search::testing::TRecordingBrowser* browser = SelectFirstResult();
    ASSERT_NE(browser, nullptr);
    // A separator and the two terms, after the highlight toggle.
    EXPECT_EQ(frame->KeywordButtons().Records().size(), 3u);
    EXPECT_EQ(frame->PreviewTools().ButtonCount(), 4);
    // The preview asks the frame for its terms and colours.
    ASSERT_TRUE(browser->keywords && browser->colors && browser->highlight);
    THighlightTerms asked;
    browser->keywords(asked);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(browser->highlight());
    TKeyMessage ctrl1{'1', gui::ssCtrl};
    // Set back to false before each key, because the handler is only given a flag to raise.
    bool handled = false;
    frame->HandleShortcut(ctrl1, handled);
    EXPECT_TRUE(handled);
    TKeyMessage back2{'2', gui::ssCtrl | gui::ssShift};
    handled = false;
    frame->HandleShortcut(back2, handled);
    TKeyMessage ctrl3{'3', gui::ssCtrl};
    handled = false;
    frame->HandleShortcut(ctrl3, handled);
    // Ctrl+1 goes to the first term and logs 0 0; Shift with 2 goes backwards through the second
    // and logs 1 1. Ctrl+3 leaves no entry, as there is no third term.
    EXPECT_EQ(Finds(), (std::vector<std::string>{"find alpha 0 0", "find gamma delta 1 1"}));
    // The strip as the preview pane shows it: the terms with their swatches, the toggle.
    TToolbarFrm& tools = frame->PreviewTools();
    tools.SetBounds(0, 0, tools.GetTotalWidth() + 8, 20);
    gui::TBitmap strip(tools.Width(), tools.Height());
    tools.Paint(strip.Canvas(), gui::Bounds(0, 0, tools.Width(), tools.Height()));
    // The button is found through its record because the numbers of the toolbar also count the
    // toggle and the separator.
    const TToolbarActionButton* first =
        frame->PreviewTools().GetButton(frame->KeywordButtons().RecordForShortcut(1)->ButtonIndex);
    const gui::TRect image = first->ImageRect();
    const std::array<std::uint32_t, 10>& colors = frame->ResultFrm().HighlightColors();
    // One point inside the swatch is read. The mask leaves the three colour bytes, since the top
    // byte of the two values may differ.
    EXPECT_EQ(strip.Pixel(first->BoundsRect().left + image.left + 8, first->BoundsRect().top + 10) &
                  0xFFFFFF,
              static_cast<gui::TColor>(colors[0] & 0xFFFFFF));
    const std::filesystem::path folder = UI_SEARCH_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(strip.SaveToPng((folder / "files-keyword-buttons.png").string()));

    // The toggle switches the preview's highlighting off (the result shows again) and on.
    EXPECT_TRUE(frame->HighlightToggleButton()->Down());
    frame->HighlightToggleClick();
    EXPECT_FALSE(User().GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview));
    EXPECT_FALSE(browser->highlight());
    // Switching off clears the marks and starts the preview's timer, which shows the result again;
    // switching on just applies the marks to the page already there.
    EXPECT_EQ(environment.browserLog.back(), "clear");
    EXPECT_TRUE(frame->CurrentPreview()->Timer().Enabled());
    frame->HighlightToggleClick();
    EXPECT_TRUE(User().GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview));
    EXPECT_EQ(environment.browserLog.back(), "apply");
    EXPECT_TRUE(frame->HighlightToggleButton()->Down());
}

TEST_F(KeywordFrameTest, ChangedHighlightSettingsRebuildTheSwatches) {
    MakeFrame();
    User().SetInteger(App::UserKeys::HighlightMode, 1);
    // Green is the middle byte, so the value reads the same whether red or blue comes first.
    User().SetInteger(App::UserKeys::HighlightSingleColor, 0x00FF00);
    Zem::SendNotificationNoArgs(nullptr, kNotifyHighlightSettingsChanged);
    // Ten swatches and one more picture at index 0, which the loop leaves out as it starts at 1.
    ASSERT_EQ(frame->HighlightImageList().Count(), 11);
    for (std::int32_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(frame->HighlightImageList().Picture(i).Pixel(8, 8), 0x00FF00) << i;
    }
}

TEST_F(KeywordFrameTest, ValuesOfTheNamedFieldsAreTermsOfTheLastQuery) {
    fixture.Add({"docs/plan.txt", "alpha", 30, 40000});
    fixture.index->Commit();
    MakeFrame();
    // The folder is part of the query from the start, yet gives no term until its field is named.
    frame->FolderSearchListFrm().SetText(fixture.PathOf("docs"));
    SearchNow("alpha");
    ASSERT_EQ(ListedItems(), 1u);
    THighlightTerms terms;
    ASSERT_TRUE(frame->GetHighlightTerms(terms));
    ASSERT_EQ(terms.size(), 1u);
    // The names are set later: the terms are made again.
    frame->SetHighlightCustomFieldNames({"doclocation"});
    ASSERT_TRUE(frame->GetHighlightTerms(terms));
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[1].text,
              fixture.PathOf("docs/*").substr(0, fixture.PathOf("docs/*").size() - 1));
    SelectFirstResult();
    EXPECT_EQ(frame->KeywordButtons().Records().size(), 3u);
}

TEST_F(FilesSearchFrameTest, TheBrowseEntryOpensTheFolderBrowserAndACancelSearchesNothing) {
    MakeFrame();
    frame->FolderSearchListFrm().LoadHistory("/srv/share", 10);
    // Called twice on purpose: the browse entry is added once and stays last.
    frame->FolderListDropDown();
    frame->FolderListDropDown();
    EXPECT_EQ(frame->FolderSearchListFrm().Items(),
              (std::vector<std::string>{"/srv/share", kBrowseFolderEntry}));
    // Cancelled: no entry stays selected and no search is scheduled.
    frame->FolderListSelect(1);
    // Choosing the entry does not open the browser within the call; that comes with the next tick,
    // after the list has closed.
    EXPECT_TRUE(environment.browseTitles.empty());
    environment.Advance(1);
    EXPECT_EQ(environment.browseTitles.size(), 1u);
    EXPECT_EQ(frame->FolderSearchListFrm().ItemIndex(), -1);
    EXPECT_EQ(frame->FolderValue(), "");
    EXPECT_FALSE(frame->SearchTimer().Enabled());
    // A folder chosen: it becomes the criterion, is remembered and searched.
    environment.browseAnswer = "/home/me/Documents";
    frame->FolderListDropDown();
    frame->FolderListSelect(1);
    environment.Advance(1);
    EXPECT_EQ(frame->FolderValue(), "/home/me/Documents/*");
    EXPECT_TRUE(frame->SearchTimer().Enabled());
    EXPECT_EQ(frame->SearchTimer().Interval(), 50);
    EXPECT_EQ(App::GetAppConfig().SearchHistorySection().ReadString(
                  "TFilesSearchFrm_FolderSearchListFrm", ""),
              "/home/me/Documents");
    environment.Advance(50);
    EXPECT_NE(frame->LastQuery().find("@DocLocation=\"/home/me/Documents/*\""), std::string::npos);
    // Another entry is searched without the browser.
    frame->FolderListSelect(0);
    environment.Advance(1);
    // Still the two from before, one cancelled and one answered.
    EXPECT_EQ(environment.browseTitles.size(), 2u);
    EXPECT_TRUE(frame->SearchTimer().Enabled());
}

TEST_F(FilesSearchFrameTest, TheSelectedResultIsDescribedByTheLayout) {
    fixture.Add({"docs/plan.txt", "alpha", 2048, 40000});
    fixture.index->Commit();
    MakeFrame();
    SearchNow("alpha");
    // Filled beforehand to show that the call empties the text when nothing is selected.
    std::string text = "stale";
    frame->GetSelectionStatusText(text);
    EXPECT_EQ(text, "");
    frame->ResultFrm().CustomView().SelectItem(1, true);
    frame->GetSelectionStatusText(text);
    auto* item = static_cast<TFilesViewItem*>(frame->GetSelectedItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(text, "plan.txt in " + item->ShortFolder());
    frame->SetLayoutType(TLayoutType::ltDetailed);
    // Selected again because the change of layout may have built the rows anew; the text is read
    // from what is selected now.
    frame->ResultFrm().CustomView().SelectItem(1, true);
    frame->GetSelectionStatusText(text);
    // The detailed layout already shows more in its rows, and the status text adds type, date and
    // size; 2048 bytes are 2.0 KB.
    EXPECT_EQ(text, "plan.txt in " + item->ShortFolder() + "; " + item->FileType() + ", modified " +
                        item->DateModified() + ", 2.0 KB");
    // A group header selected describes nothing.
    frame->ResultFrm().CustomView().ClearSelection();
    // Row 0 is the header of the folder, which has no item behind it to describe.
    frame->ResultFrm().CustomView().SelectItem(0, true);
    frame->GetSelectionStatusText(text);
    EXPECT_EQ(text, "");
}

// A file changed at midnight showed its date without a time.
TEST_F(FilesSearchFrameTest, TheModificationDateAlwaysShowsItsTime) {
    struct Case {
        double utc;
        const char* shown;
    };
    // The whole part is the day and the fraction the time: 45427 is 15 May 2024, .75 is 18:00, and
    // .5 with 30 of the day's 86400 seconds is 12:00:30. Midnight has the fraction 0 and still
    // shows its time.
    const Case cases[] = {
        {45427.0, "5/15/2024 12:00:00 AM"},
        {45427.75, "5/15/2024 6:00:00 PM"},
        {45427.5 + 30.0 / 86400, "5/15/2024 12:00:30 PM"},
    };
    std::vector<std::int32_t> ids;
    for (const Case& c : cases) {
        // The argument is worked out before the push, so the names are at0, at1 and at2.
        ids.push_back(
            fixture.Add({"docs/at" + std::to_string(ids.size()) + ".txt", "alpha", 10, c.utc}));
    }
    fixture.index->Commit();
    MakeFrame();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // An item outside the list works as well, once it has its document id and the frame
        // through which it reaches the index.
        TFilesViewItem item;
        item.SetDocumentId(ids[i]);
        item.SetSearchFrame(frame.get());
        EXPECT_EQ(item.DateModified(), cases[i].shown);
    }
}

TEST_F(FilesSearchFrameTest, TheCriteriaStackUnderEachOtherAndHidingThemResetsThem) {
    MakeFrame();
    EXPECT_EQ(frame->DatePlace().top, 44 + 66 + 4);
    // Each place stands 4 below the one before, and the box ends 10 below the last, so its height
    // follows from the places.
    EXPECT_EQ(frame->FolderPlace().top, frame->DatePlace().Bottom() + 4);
    EXPECT_EQ(frame->FindGroupBox().height, frame->FolderPlace().Bottom() + 10);
    EXPECT_TRUE(frame->FindGroupBox().visible);
    EXPECT_EQ(frame->OptionsLinkCaption(), "Hide options");
    frame->DateSearchFrm().SetKind(1);
    frame->OptionsLinkClick();
    EXPECT_FALSE(frame->FindGroupBox().visible);
    EXPECT_EQ(frame->OptionsLinkCaption(), "Show more options");
    // The choice is kept in the settings, which is where the second frame below reads it from.
    EXPECT_FALSE(User().GetBoolean(App::UserKeys::FilesMoreOptionsAvailable));
    // No hidden criterion filters.
    EXPECT_EQ(frame->DateSearchFrm().GetKind(), 0);
    // With the criteria gone the more-results box moves up to 10 below the search box; showing
    // them again moves it back down.
    EXPECT_EQ(frame->MoreResultsGroupBox().top, frame->SearchGroupBox().Bottom() + 10);
    // A frame made now starts with the criteria hidden.
    TFilesSearchFrm other(nullptr, environment);
    other.InitializeFrame();
    EXPECT_FALSE(other.FindGroupBox().visible);
    frame->OptionsLinkClick();
    EXPECT_TRUE(frame->FindGroupBox().visible);
    EXPECT_EQ(frame->MoreResultsGroupBox().top, frame->FindGroupBox().Bottom() + 10);
    // The column's width reaches the three boxes.
    frame->SetColumnWidth(240);
    EXPECT_EQ(frame->SearchGroupBox().width, 240);
    EXPECT_EQ(frame->MoreResultsGroupBox().width, 240);
}

// The previews here are frames of their own, apart from the one in the search frame. The converter
// and the browser are recording ones, and the test itself calls the converter's callbacks.
class DocumentPreviewTest : public FilesSearchFrameTest {
protected:
    // The item of a document; one that left the index keeps the path it was shown with.
    std::shared_ptr<TViewItem> ItemOf(std::int32_t id, const std::string& relativePath) {
        auto item = std::make_shared<TFilesViewItem>();
        item->SetDocumentId(id);
        item->SetSearchFrame(frame.get());
        // Empty when the index no longer knows the id; the path is then filled in so that the item
        // still names a file.
        if (item->URL().empty()) {
            item->SetURL(fixture.PathOf(relativePath));
        }
        return item;
    }
    std::vector<std::string> Preview(TFilePreviewFrm& preview,
                                     const std::shared_ptr<TViewItem>& item) {
        environment.browserLog.clear();
        // The returned status is the same in all these tests, even where text is shown, so what
        // the user sees has to be read from the log.
        EXPECT_EQ(preview.StartPreview(item), kPreviewFailed);
        return environment.browserLog;
    }
};

TEST_F(DocumentPreviewTest, DocumentsAreConvertedOnTheConverterThreadAndOnlyTheLastJobShows) {
    const std::int32_t doc = fixture.Add({"docs/report.doc", "binary", 100, 40000});
    const std::int32_t rtf = fixture.Add({"docs/letter.rtf", "{\\rtf1}", 100, 40000});
    fixture.index->Commit();
    MakeFrame();
    TFilePreviewFrm preview(environment, environment.PreviewThread());
    // The second page stands while the document is being converted; the preview returns without
    // waiting for the result.
    EXPECT_EQ(Preview(preview, ItemOf(doc, "docs/report.doc")),
              (std::vector<std::string>{"page 1", "page 6"}));
    ASSERT_EQ(environment.converter.jobs.size(), 1u);
    EXPECT_EQ(environment.converter.jobs[0],
              "convert " + fixture.PathOf("docs/report.doc") + " application/msword");
    environment.browserLog.clear();
    // The result arrives as a path and is opened as a file address, so the three slashes are the
    // scheme's two and the path's own.
    environment.converter.onDone("/tmp/preview/FilePreview01.htm", false);
    EXPECT_EQ(environment.browserLog,
              std::vector<std::string>{"navigate file:///tmp/preview/FilePreview01.htm"});
    // Only the exact "True" refuses a document; the converter tells the frame.
    Preview(preview, ItemOf(doc, "docs/report.doc"));
    environment.browserLog.clear();
    environment.converter.onDone("/tmp/x.htm", true);
    EXPECT_EQ(environment.browserLog, std::vector<std::string>{"page 5"});
    Preview(preview, ItemOf(rtf, "docs/letter.rtf"));
    EXPECT_EQ(environment.converter.jobs.back(),
              "convert " + fixture.PathOf("docs/letter.rtf") + " application/rtf");
    // The page says why a document shows nothing: every document said "an error occurred".
    using Readers::TConversionFailure;
    for (const auto& [failure, page] : {std::pair{TConversionFailure::kOther, "page 4"},
                                        std::pair{TConversionFailure::kEncrypted, "page 12"},
                                        std::pair{TConversionFailure::kDamaged, "page 13"},
                                        std::pair{TConversionFailure::kUnsupported, "page 14"}}) {
        // A new job for each failure, because the callback belongs to the job that was started
        // last.
        Preview(preview, ItemOf(rtf, "docs/letter.rtf"));
        environment.browserLog.clear();
        environment.converter.onError(failure);
        EXPECT_EQ(environment.browserLog, std::vector<std::string>{page});
    }
    // Each preview cancels the job before it; clearing the preview cancels the running one.
    const int cancels = environment.converter.cancels;
    Preview(preview, ItemOf(doc, "docs/report.doc"));
    EXPECT_EQ(environment.converter.cancels, cancels + 1);
    preview.SetItem(nullptr);
    EXPECT_EQ(environment.converter.cancels, cancels + 2);
    // The callback is taken away with the item, so a result that comes late finds nothing to show
    // itself in.
    EXPECT_EQ(environment.converter.onDone, nullptr);
}

// A location was turned back into a path with U+FFFD for each byte that is not UTF-8: the
// preview (and opening the file) found no such file.
TEST_F(DocumentPreviewTest, FilesWhoseNamesAreNotUtf8AreFoundByTheirOwnPaths) {
    // E9 and E8 are not followed by the bytes UTF-8 asks for, so neither name is valid. They
    // differ in that byte alone: with a replacement character for it, both would give the same
    // path.
    const std::string names[] = {"n\xE9/caf\xE9.doc", "n\xE9/caf\xE8.doc"};
    std::vector<std::int32_t> ids;
    for (const std::string& name : names) {
        ids.push_back(fixture.Add({name, "binary", 100, 40000}));
    }
    fixture.index->Commit();
    MakeFrame();
    TFilePreviewFrm preview(environment, environment.PreviewThread());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        // The index still has these documents and gives their location, so the path passed here is
        // not taken.
        const std::shared_ptr<TViewItem> item = ItemOf(ids[i], "unused");
        EXPECT_EQ(item->URL(), fixture.PathOf(names[i]));
        EXPECT_EQ(Preview(preview, item), (std::vector<std::string>{"page 1", "page 6"}));
        EXPECT_EQ(environment.converter.jobs.back(),
                  "convert " + fixture.PathOf(names[i]) + " application/msword");
    }
}

TEST_F(DocumentPreviewTest, TextIsShownOnlyWhileItsDocumentIsIndexedAndNeverAsAnApplicationType) {
    const std::int32_t kept = fixture.Add({"docs/notes.txt", "kept words", 10, 40000});
    const std::int32_t gone = fixture.Add({"docs/gone.txt", "gone words", 10, 40000});
    const std::int32_t markdown = fixture.Add({"docs/readme.md", "marked words", 12, 40000});
    const std::int32_t json = fixture.Add({"docs/data.json", "{\"a\":1}", 7, 40000});
    // The file stays on disk; only its document leaves the index. That is enough for the preview
    // to refuse its text.
    fixture.index->DeleteDocument(gone);
    fixture.index->Commit();
    MakeFrame();
    TFilePreviewFrm preview(environment, environment.PreviewThread());
    // The size given to each file is the length of its text, so no padding follows the words in
    // the log.
    EXPECT_EQ(Preview(preview, ItemOf(kept, "docs/notes.txt")),
              (std::vector<std::string>{"page 1", "stream text/plain kept words"}));
    EXPECT_EQ(Preview(preview, ItemOf(gone, "docs/gone.txt")),
              (std::vector<std::string>{"page 1", "page 2"}));
    // Without an extractor a file has no quick preview, unless its type is indexed as text.
    EXPECT_EQ(Preview(preview, ItemOf(markdown, "docs/readme.md")),
              (std::vector<std::string>{"page 1", "page 2"}));
    // One extension at a time counts as text, so the next assignment takes .md back.
    environment.asTextExtension = ".md";
    EXPECT_EQ(Preview(preview, ItemOf(markdown, "docs/readme.md")),
              (std::vector<std::string>{"page 1", "stream text/markdown marked words"}));
    environment.asTextExtension = ".json";
    // Marked as text, yet still without a quick preview: its type begins with application, and
    // that goes before the setting.
    EXPECT_EQ(Preview(preview, ItemOf(json, "docs/data.json")),
              (std::vector<std::string>{"page 1", "page 2"}));
    EXPECT_TRUE(environment.converter.jobs.empty());
}

TEST_F(DocumentPreviewTest, ARightClickInThePreviewOffersCopyAndSelectAllByThePagesState) {
    TFilePreviewFrm preview(environment, environment.PreviewThread());
    ASSERT_TRUE(preview.CanStartPreview());  // the browser is made on first use
    testing::TRecordingBrowser* browser = environment.lastBrowser;
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->popupMenu);

    std::vector<gui::TPopupEntry> shown;
    gui::TPoint shownAt{};
    std::int32_t choice = 0;
    // Stands in for the menu: it records what would be shown and answers with choice. It refers to
    // locals of this test, so it is taken out again at the end.
    gui::SetPopupTrackerForTesting(
        [&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint at) {
            shown = entries;
            shownAt = at;
            return choice;
        });
    struct Case {
        bool selection;
        bool document;
        std::int32_t choice;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {false, false, 0, {}},
        {false, true, TFilePreviewFrm::kSelectAllMenuItem, {"select all"}},
        {true, true, TFilePreviewFrm::kCopyMenuItem, {"copy"}},
        {true, true, 0, {}},  // closed without a choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selection) + std::to_string(c.document) +
                     std::to_string(c.choice));
        browser->hasSelection = c.selection;
        browser->hasDocument = c.document;
        choice = c.choice;
        environment.browserLog.clear();
        shown.clear();
        // The menu and the command it leads to are both done when this returns, so the log can be
        // compared right after it.
        browser->popupMenu(gui::TPoint{120, 45});
        EXPECT_EQ(shownAt, (gui::TPoint{120, 45}));
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].caption, texts::kPreviewMenuCopy);
        // Copy follows the selection and Select all follows the document, each by itself; the
        // entries are greyed, not left out, so there are three in every case.
        EXPECT_EQ(shown[0].enabled, c.selection);
        EXPECT_TRUE(shown[1].separator);
        EXPECT_EQ(shown[2].caption, texts::kPreviewMenuSelectAll);
        EXPECT_EQ(shown[2].enabled, c.document);
        EXPECT_EQ(environment.browserLog, c.log);
    }

    // A browser given to the frame gets the menu at once.
    std::vector<std::string> log;
    auto given = std::make_unique<testing::TRecordingBrowser>(log);
    // The pointer is taken before the move; the frame owns the browser from then on and keeps it
    // valid.
    testing::TRecordingBrowser* givenBrowser = given.get();
    TFilePreviewFrm other(environment, environment.PreviewThread(), std::move(given));
    // Set by the constructor, without the CanStartPreview call that the frame above needed for
    // making its browser.
    ASSERT_TRUE(givenBrowser->popupMenu);
    givenBrowser->hasDocument = true;
    choice = TFilePreviewFrm::kSelectAllMenuItem;
    givenBrowser->popupMenu(gui::TPoint{1, 2});
    EXPECT_EQ(log, std::vector<std::string>{"select all"});
    gui::SetPopupTrackerForTesting(nullptr);
}

TEST_F(DocumentPreviewTest, APreviewClosedWhileItsMenuIsOpenRunsNoCommand) {
    std::vector<std::string> log;
    auto given = std::make_unique<testing::TRecordingBrowser>(log);
    testing::TRecordingBrowser* browser = given.get();
    // With a selection present Copy would be carried out, so an empty log at the end really comes
    // from the closed preview.
    browser->hasSelection = true;
    auto preview = std::make_unique<TFilePreviewFrm>(environment, environment.PreviewThread(),
                                                     std::move(given));
    // A copy, because closing the preview destroys the browser and with it the member that is
    // being called; the copy keeps the callback alive until it returns.
    const auto popup = browser->popupMenu;
    gui::SetPopupTrackerForTesting([&](const std::vector<gui::TPopupEntry>&, gui::TPoint) {
        preview.reset();  // the window closed while the menu was open
        // The answer comes after the preview is gone, so the callback has to notice that before it
        // touches the frame or its browser.
        return std::int32_t{TFilePreviewFrm::kCopyMenuItem};
    });
    popup(gui::TPoint{3, 4});
    gui::SetPopupTrackerForTesting(nullptr);
    EXPECT_EQ(preview, nullptr);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace search::files
