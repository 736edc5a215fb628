// The files tab over a real index of a fixture tree: searching as the user types after the
// typing-rate delay (fake clock), filling the list 75 rows at once and 300 per 125 ms, update
// runs when the index counts change, the notifications around a search, the arrangements and
// the size criteria; pictures of the tab's list go to the build tree.
#include "FilesSearchFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "FakeSearchEnvironment.h"
#include "FileIndexFixture.h"
#include "SearchTestSettings.h"
#include "SearchTexts.h"
#include "Zem/DateTimeHelpers.h"
#include "gui/Screen.h"

namespace search::files {
namespace {

struct TNotice {
    std::int32_t id;
    bool update;
};

class NotificationRecorder {
public:
    NotificationRecorder() : notifier_(new Zem::TNotifier(nullptr)) {
        notifier_->RegisterRange(kNotifySearchBegins, kNotifySearchCleared,
                                 Zem::MakeNotifyHandler<&NotificationRecorder::Handle>(this), nullptr);
    }
    void Handle(std::int32_t id, vcl::TObject*, const Zem::TNotifyArgs& args) {
        auto* flag = args.empty() ? nullptr : dynamic_cast<Zem::TBooleanWrapper*>(args[0]);
        notices.push_back(TNotice{id, flag != nullptr && flag->value});
    }
    std::size_t Count(std::int32_t id) const {
        return static_cast<std::size_t>(
            std::count_if(notices.begin(), notices.end(), [id](const TNotice& n) { return n.id == id; }));
    }
    std::vector<TNotice> notices;

private:
    vcl::IPtr<Zem::INotifier> notifier_;
};

class FilesSearchFrameTest : public search::testing::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        fixture.Open(root_.substr(0, root_.size() - 1));
        environment.index = fixture.index.get();
        RegisterFilesViewItem();
    }
    void TearDown() override {
        frame.reset();
        fixture.index.reset();
        SettingsTest::TearDown();
    }
    void MakeFrame() {
        frame = std::make_unique<TFilesSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->ResultFrm().CustomView().SetBounds(0, 0, 640, 420);
    }
    std::size_t ListedItems() {
        return frame->ResultFrm().List().GetIterator(toolkit::TGroupedIteratorKind::ikItems).size();
    }
    std::set<std::string> ListedNames() {
        std::set<std::string> names;
        for (vcl::TObject* object : frame->ResultFrm().List().GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
            names.insert(static_cast<TFilesViewItem*>(object)->FileName());
        }
        return names;
    }
    // Entries shown: "[group]" for headers, file names for results.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.IsGroup(i)) {
                out.push_back("[" + static_cast<TViewGroupItem*>(list.GetItem(i))->GetGroupIdentifier() + "]");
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
        frame->QuerySearchListFrm().TypeText(text);
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }

    search::testing::TFakeClockEnvironment environment;
    search::testing::FileIndexFixture fixture;
    std::unique_ptr<TFilesSearchFrm> frame;
};

TEST_F(FilesSearchFrameTest, TypingSearchesAfterTheTypingRateDelayAndFillsTheListInBatches) {
    for (int i = 0; i < 1000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "bulk/part%d/filler-%04d.txt", i % 4, i);
        fixture.Add({name, "bulk filler text", 100, 40000.0 + i}, false);
    }
    fixture.index->Commit();
    MakeFrame();
    EXPECT_EQ(environment.prioritized, std::vector<std::int32_t>{kFilesTopic});
    NotificationRecorder recorder;
    ISearchTimer& timer = frame->SearchTimer();
    // With the default rate of 1000 ms: 3000, 2500, 2250, then 2000 for longer texts.
    const std::pair<const char*, std::int32_t> keys[] = {{"b", 3000}, {"bu", 2500}, {"bul", 2250}, {"bulk", 2000}};
    for (const auto& [text, delay] : keys) {
        frame->QuerySearchListFrm().TypeText(text);
        EXPECT_TRUE(timer.Enabled());
        EXPECT_EQ(timer.Interval(), delay) << text;
        environment.Advance(1000);
    }
    // Each keystroke replaced the search scheduled before it: none ran yet.
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 0u);
    environment.Advance(999);
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 0u);
    environment.Advance(1);
    ASSERT_EQ(recorder.notices.size(), 2u);
    EXPECT_EQ(recorder.notices[0].id, kNotifySearchBegins);
    EXPECT_FALSE(recorder.notices[0].update);
    EXPECT_EQ(recorder.notices[1].id, kNotifySearchEnds);
    EXPECT_EQ(frame->LastQuery().find("bulk") != std::string::npos, true);
    EXPECT_EQ(ListedItems(), 75u);
    EXPECT_EQ(frame->PendingCount(), 925u);
    EXPECT_EQ(environment.usage, std::vector<std::string>{"files"});
    environment.Advance(124);
    EXPECT_EQ(ListedItems(), 75u);
    environment.Advance(1);
    EXPECT_EQ(ListedItems(), 375u);
    // In the background nothing moves.
    environment.inFront = false;
    environment.Advance(125 * 4);
    EXPECT_EQ(ListedItems(), 375u);
    environment.inFront = true;
    environment.Advance(125);
    EXPECT_EQ(ListedItems(), 675u);
    environment.Advance(250);
    EXPECT_EQ(ListedItems(), 1000u);
    EXPECT_EQ(frame->PendingCount(), 0u);
    EXPECT_FALSE(frame->ResultLoadTimer().Enabled());
    // Four folder groups, 250 results each, sorted by path and name.
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1004u);
    EXPECT_EQ(shown[0], "[" + std::string(texts::kFolderGroupPrefix) + fixture.PathOf("bulk/part0/") + "]");
    EXPECT_EQ(shown[1], "filler-0000.txt");
    EXPECT_EQ(shown[2], "filler-0004.txt");
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
    EXPECT_EQ(recorder.Count(kNotifySearchEnds), 1u);
    SavePicture("files-typed-search.png");
}

TEST_F(FilesSearchFrameTest, TheListFollowsTheIndexWhenItsCountsChange) {
    fixture.Add({"docs/a.txt", "alpha one", 10, 40000});
    fixture.Add({"docs/b.txt", "alpha two", 10, 40001});
    const std::int32_t third = fixture.Add({"docs/c.txt", "alpha three", 10, 40002});
    fixture.index->Commit();
    MakeFrame();
    SearchNow("alpha");
    ASSERT_EQ(ListedNames(), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    std::vector<TViewItem*> before = frame->GetAllResultItems();
    NotificationRecorder recorder;
    // Nothing changed: the refresh ticks search nothing.
    environment.Advance(3000);
    EXPECT_EQ(recorder.notices.size(), 0u);
    fixture.Add({"docs/d.txt", "alpha four", 10, 40003});
    fixture.index->Commit();
    environment.Advance(1000);
    ASSERT_EQ(recorder.notices.size(), 2u);
    EXPECT_TRUE(recorder.notices[0].update);
    EXPECT_TRUE(recorder.notices[1].update);
    EXPECT_EQ(ListedNames(), (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    // The items already shown were left alone.
    std::vector<TViewItem*> after = frame->GetAllResultItems();
    for (TViewItem* item : before) {
        EXPECT_NE(std::find(after.begin(), after.end(), item), after.end());
    }
    fixture.index->DeleteDocument(third);
    fixture.index->Commit();
    environment.Advance(1000);
    EXPECT_EQ(ListedNames(), (std::set<std::string>{"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 2u);
    EXPECT_EQ(recorder.Count(kNotifySearchEnds), 2u);
}

class TRaisingFilesSearchFrm : public TFilesSearchFrm {
public:
    using TFilesSearchFrm::TFilesSearchFrm;
    void BuildIndexQuery(std::string&) override { throw std::runtime_error("query failed"); }
};

TEST_F(FilesSearchFrameTest, AQueryThatRaisesStillEndsTheSearch) {
    // A run that raised used to leave 70004 unsent: the indexing queue stayed paused and the
    // frame's timers stayed idle for the rest of the run.
    frame = std::make_unique<TRaisingFilesSearchFrm>(nullptr, environment);
    frame->InitializeFrame();
    frame->Activate(nullptr);
    NotificationRecorder recorder;
    frame->SetQueryText("anything");
    EXPECT_THROW(environment.Advance(50), std::runtime_error);
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
    EXPECT_EQ(recorder.Count(kNotifySearchEnds), 1u);
    EXPECT_FALSE(frame->Searching());
    EXPECT_TRUE(frame->RefreshTimer().Enabled());
    EXPECT_EQ(gui::GetScreenCursor(), gui::TCursor::crDefault);
    EXPECT_FALSE(frame->ResultFrm().List().GetCount() > 0);
}

TEST_F(FilesSearchFrameTest, ClearingTheQueryEmptiesTheListAtOnceAndAnUnchangedRerunSearchesNothing) {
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
    EXPECT_EQ(frame->GetAllResultItems()[0], shown);
    EXPECT_EQ(environment.usage.size(), 1u);  // the rerun reports no usage
    frame->QuerySearchListFrm().TypeText("");
    EXPECT_EQ(recorder.Count(kNotifySearchCleared), 1u);
    EXPECT_EQ(frame->ResultFrm().List().GetCount(), 0);
    EXPECT_EQ(frame->CachedCount(), 0u);
    EXPECT_EQ(recorder.Count(kNotifySearchBegins), 1u);
}

TEST_F(FilesSearchFrameTest, ArrangementsBySizeUseTheSixtyFourBitSizeAndTheSizeCriteriaPartitionTheSizes) {
    // Dates against the environment's fixed local time, so that no midnight passes in between.
    const double now = Zem::LocalToUTCDateTime(environment.localNow);
    fixture.Add({"docs/report.txt", "report alpha", 500, now});
    fixture.Add({"docs/small.txt", "report", 102399, now - 1});
    fixture.Add({"docs/plan.odt", "report plan", 102400, now - 3});
    fixture.Add({"media/exact.bin", "report", 1048576, now - 40});
    fixture.Add({"media/huge.iso", "report", 3LL * 1024 * 1024 * 1024, now - 400});
    fixture.index->Commit();
    MakeFrame();
    frame->ChangeArrangeBy(kArrangeBySize);
    SearchNow("report");
    const std::string small = std::string("Size: ") + texts::kSizeSmall;
    const std::string medium = std::string("Size: ") + texts::kSizeMedium;
    const std::string large = std::string("Size: ") + texts::kSizeLarge;
    // The key is minus the size: smaller files first. The file of 3 GiB is large and comes
    // last (a 32-bit key would have wrapped it to the front of a wrong group).
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[" + small + "]", "report.txt", "small.txt", "[" + medium + "]",
                                                 "plan.odt", "[" + large + "]", "exact.bin", "huge.iso"}));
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
    std::multiset<std::string> all;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        frame->FileSizeSearchFrm().SetSizeKind(row.kind);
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

    frame->FileSizeSearchFrm().SetSizeKind(0);
    environment.Advance(2000);
    frame->ChangeArrangeBy(kArrangeByDate);
    environment.Advance(2000);
    const std::vector<std::string> byDate = Shown();
    ASSERT_FALSE(byDate.empty());
    EXPECT_EQ(byDate[0], "[Date: " + std::string(texts::kDateToday) + "]");
    EXPECT_EQ(byDate[1], "report.txt");
    EXPECT_EQ(byDate[2], "[Date: " + std::string(texts::kDateYesterday) + "]");
    EXPECT_EQ(byDate, (std::vector<std::string>{"[Date: Today]", "report.txt", "[Date: Yesterday]", "small.txt",
                                                "[Date: Sunday]", "plan.odt", "[Date: Last month]", "exact.bin",
                                                "[Date: Last year]", "huge.iso"}));
    SavePicture("files-by-date.png");

    frame->ChangeArrangeBy(kArrangeByType);
    environment.Advance(2000);
    const std::vector<std::string> byType = Shown();
    ASSERT_FALSE(byType.empty());
    // Type names from the MIME database; an unknown extension in capitals.
    EXPECT_EQ(byType[0], "[Type: BIN File]");
    EXPECT_NE(std::find(byType.begin(), byType.end(), "[Type: OpenDocument Text]"), byType.end());
    SavePicture("files-by-type.png");

    frame->SetLayoutType(TLayoutType::ltDetailed);
    frame->ChangeArrangeBy(kArrangeByFolder);
    environment.Advance(2000);
    EXPECT_EQ(Shown().front(), "[" + std::string(texts::kFolderGroupPrefix) + fixture.PathOf("docs/") + "]");
    // The file of 3 GiB shows its 64-bit size, not the index's 32-bit cap.
    for (TViewItem* item : frame->GetAllResultItems()) {
        auto* file = static_cast<TFilesViewItem*>(item);
        if (file->FileName() == "huge.iso") {
            EXPECT_EQ(file->Size(), 3LL * 1024 * 1024 * 1024);
            EXPECT_EQ(file->FileSize(), "3.00 GB");
        }
    }
    frame->ResultFrm().CustomView().SelectItem(1, true);
    SavePicture("files-by-folder-detailed.png");
    // The selected result is previewed after the preview delay.
    frame->SelectionChanged();
    ASSERT_NE(frame->CurrentPreview(), nullptr);
    environment.Advance(249);
    EXPECT_TRUE(environment.browserLog.empty());
    environment.Advance(1);
    ASSERT_EQ(environment.browserLog.size(), 2u);
    EXPECT_EQ(environment.browserLog[0], "page 1");
    EXPECT_EQ(environment.browserLog[1], "page 2");  // plan.odt: no quick preview without a converter
    frame->ResultFrm().CustomView().ClearSelection();
    frame->ResultFrm().CustomView().SelectItem(2, true);
    frame->SelectionChanged();
    environment.Advance(250);
    // The file's bytes: its words, then the zeros that make it 500 bytes long.
    EXPECT_EQ(environment.browserLog.back().rfind("stream text/plain report alpha", 0), 0u);
    EXPECT_EQ(environment.browserLog.back().size(), std::string("stream text/plain ").size() + 500);
}

TEST_F(FilesSearchFrameTest, SearchedWordsAreRememberedPerCriteriaFrameAndCanBeForgotten) {
    MakeFrame();
    frame->SetQueryText("alpha");
    frame->SetQueryText("beta");
    frame->SetQueryText("Alpha");
    App::TAppConfigSearchHistoryConfigSection& history = App::GetAppConfig().SearchHistorySection();
    EXPECT_EQ(history.ReadString("TFilesSearchFrm_QuerySearchListFrm", ""), "Alpha,beta");
    EXPECT_EQ(frame->QuerySearchListFrm().Items(), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(history.ReadString("TFilesSearchFrm_FolderSearchListFrm", "none"), "none");
    // A frame shown later loads the remembered entries once.
    TFilesSearchFrm other(nullptr, environment);
    other.InitializeFrame();
    other.Activate(nullptr);
    EXPECT_EQ(other.QuerySearchListFrm().Items(), (std::vector<std::string>{"Alpha", "beta"}));
    other.ClearSearchHistory();
    EXPECT_TRUE(other.QuerySearchListFrm().Items().empty());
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
    EXPECT_NE(query.find("@Topic=\"3\""), std::string::npos) << query;
    EXPECT_EQ(query.find("FileExtension"), std::string::npos) << query;
    EXPECT_EQ(query.find("DocLocation"), std::string::npos) << query;
    frame->SelectFileTypeEntry(7);
    frame->FolderSearchListFrm().SetText("/home/u/My \"docs\"");
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("@FileExtension=\"pps\""), std::string::npos) << query;
    EXPECT_NE(query.find("OR"), std::string::npos) << query;
    EXPECT_NE(query.find("@DocLocation=\"/home/u/My \"\"docs\"\"/*\""), std::string::npos) << query;
    struct Row {
        const char* typed;
        const char* value;
    };
    const Row rows[] = {{"*.docx", "docx"}, {"notes", "notes"}, {"word DOCUMENTS", "doc"}, {"", ""}};
    for (const Row& row : rows) {
        frame->SetFileTypeText(row.typed);
        EXPECT_EQ(frame->FileTypeValue(), row.value) << row.typed;
    }
    // An unknown arrange-by code becomes folder.
    EXPECT_EQ(frame->SetArrangeBy(5), kArrangeByFolder);
}

}  // namespace
}  // namespace search::files
