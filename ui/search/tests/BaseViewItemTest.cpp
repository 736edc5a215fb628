/*
 * Checks how result items are grouped, ordered, opened and shown in popup menus, and which item is
 * created for a topic. TTestItem hands its offered action ids to a TRecordingCommander, which
 * writes each id it runs back into the item's ran vector, so a test reads the outcome from the
 * item itself. Several tests change state shared by the whole process: environment variables, the
 * collation locale, the popup tracker and the item registrations. They set or clear it again at
 * their end, so that later tests do not depend on the order of running.
 */
#include "search/BaseViewItem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "gui/Screen.h"
#include "platform/Collation.h"
#include "search/ResultFrame.h"
#include "search/SearchTexts.h"

namespace search {
namespace {

// A commander that offers the actions it is given and records what it ran.
class TRecordingCommander : public TViewItemCommander {
public:
    // The offered ids are the commander's own, but ran is kept by reference and must outlive it.
    TRecordingCommander(TViewItem& item, std::vector<std::int32_t> offered,
                        std::vector<std::int32_t>& ran)
        : TViewItemCommander(item), m_offered(std::move(offered)), m_ran(ran) {}
    bool CanExecute(std::int32_t id, const TActionArgs&) override {
        return std::find(m_offered.begin(), m_offered.end(), id) != m_offered.end();
    }
    // Records the id without looking at m_offered, so an action that was not offered shows up in
    // ran if the caller failed to ask CanExecute.
    void Execute(std::int32_t id, TActionResult& result, const TActionArgs&) override {
        m_ran.push_back(id);
        result = "ran";
    }

private:
    std::vector<std::int32_t> m_offered;
    std::vector<std::int32_t>& m_ran;
};

class TTestItem : public TViewItem {
public:
    TTestItem(std::vector<std::int32_t> offered = {}) : m_offered(std::move(offered)) {}
    // The commander refers to this item and its ran vector, so it must not outlive the item. The
    // record belongs to the item and therefore spans all commanders made for it.
    std::unique_ptr<TViewItemCommander> CreateCommander() override {
        return std::make_unique<TRecordingCommander>(*this, m_offered, ran);
    }
    void GetTitle(std::string& text) override { text = title; }
    // Counts the call and then loads as usual, which lets a test prove that loading happens once
    // or not at all.
    void LoadFields() override {
        ++loads;
        TViewItem::LoadFields();
    }
    std::string title;
    std::vector<std::int32_t> ran;
    int loads = 0;

private:
    std::vector<std::int32_t> m_offered;
};

std::unique_ptr<TTestItem> Item(const std::string& group, std::int32_t sortInt,
                                const std::string& title) {
    auto item = std::make_unique<TTestItem>();
    item->SetGroupIdentifier(group);
    item->sortedFieldInt = sortInt;
    item->title = title;
    return item;
}

TEST(ViewGroupTest, IdentifiersDifferingInCaseShareTheGroupOfTheFirstItem) {
    // Two items of one date group carry different dates as their first sort key; they still
    // fall into one group, whose keys are those of the first item.
    TViewGroupDefinition definition;
    toolkit::TCustomViewGroupedObjectList list;
    list.SetGroupDefinition(&definition);
    // This vector owns the items; the list is given plain pointers to them.
    std::vector<std::unique_ptr<TTestItem>> items;
    items.push_back(Item("Today", 500, "a"));
    items.push_back(Item("TODAY", 700, "b"));
    items.push_back(Item("Yesterday", 400, "c"));
    // The two spellings, "Été" and "éTÉ", differ in case in their accented letters too, so folding
    // ASCII alone would make two groups of them.
    items.push_back(Item("\xC3\x89t\xC3\xA9", 100, "d"));
    items.push_back(Item("\xC3\xA9T\xC3\x89", 900, "e"));
    for (auto& item : items) {
        list.Add(item.get());
    }
    const std::vector<vcl::TObject*> groups =
        list.GetIterator(toolkit::TGroupedIteratorKind::ikGroups);
    // Five items give three groups. The expected order fits both the order of arrival and the
    // falling first keys 500, 400 and 100.
    ASSERT_EQ(groups.size(), 3u);
    const auto* today = static_cast<TViewGroupItem*>(groups[0]);
    EXPECT_EQ(today->GetGroupIdentifier(), "Today");
    // The key 500 comes from item "a"; the 700 of item "b", which joins the group later, must not
    // replace it.
    EXPECT_EQ(today->groupSortFieldInt, 500);
    EXPECT_EQ(today->GetChildIterator().size(), 2u);
    EXPECT_EQ(static_cast<TViewGroupItem*>(groups[1])->GetGroupIdentifier(), "Yesterday");
    const auto* summer = static_cast<TViewGroupItem*>(groups[2]);
    EXPECT_EQ(summer->GetGroupIdentifier(), "\xC3\x89t\xC3\xA9");
    EXPECT_EQ(summer->GetChildIterator().size(), 2u);
    EXPECT_TRUE(summer->GetExpanded());
}

TEST(ViewGroupTest, HeadersOrderByIntThenIdentifierThenInt2ThenSortText) {
    TViewGroupDefinition definition;
    // The item is gone when the lambda returns, so the comparisons below rely on the group having
    // taken over its keys.
    auto make = [&](const std::string& id, std::int32_t i1, std::int32_t i2,
                    const std::string& text) {
        TTestItem item;
        item.SetGroupIdentifier(id);
        item.sortedFieldInt = i1;
        item.sortedFieldInt2 = i2;
        item.sortedFieldText = text;
        return definition.CreateGroupItem(&item, nullptr);
    };
    auto big = make("b", 9, 0, "");
    auto small = make("a", 1, 0, "");
    // The larger integer comes first: 9 stands before 1 although "b" follows "a".
    EXPECT_LT(definition.CompareGroups(*big, *small), 0);
    auto alpha = make("alpha", 5, 0, "");
    auto beta = make("Beta", 5, 9, "");
    // Both integers are 5, so the identifier decides, ignoring case: by plain bytes "Beta" would
    // come before "alpha". The second integer, 0 against 9, does not get a say.
    EXPECT_LT(definition.CompareGroups(*alpha, *beta), 0);
    EXPECT_GT(definition.CompareGroups(*beta, *alpha), 0);
    // Identifiers equal but for case compare as the same group, even though the integers 5 and 1
    // and the other keys differ.
    EXPECT_EQ(definition.CompareGroups(*alpha, *make("ALPHA", 1, 1, "z")), 0);
}

TEST(ViewGroupTest, FolderGroupsShowTheFolderFromTheUsersOwnFolderOn) {
    const std::string home = ::testing::TempDir() + "home-shorten";
    std::filesystem::create_directories(home + "/cfg");
    // The folder is written in lower case here but as "My Documents" in the identifier below. It
    // must match all the same, and the short form keeps the identifier's spelling.
    std::ofstream(home + "/cfg/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/my documents\"\n";
    const char* oldHome = ::getenv("HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    TTestItem item;
    item.SetGroupIdentifier(std::string(texts::kFolderGroupPrefix) + home + "/My Documents/Work");
    TViewGroupDefinition definition;
    auto group = definition.CreateGroupItem(&item, nullptr);
    // The group prefix stays and only the path up to the user's own folder is dropped.
    EXPECT_EQ(static_cast<TViewGroupItem&>(*group).ShortGroupIdentifier(),
              std::string(texts::kFolderGroupPrefix) + "My Documents/Work");
    EXPECT_EQ(ShortenFolderPath("/srv/data/Work"), "/srv/data/Work");
    // The download folder as the others; a folder that only begins like one is not it.
    EXPECT_EQ(ShortenFolderPath(home + "/Downloads/"), "Downloads/");
    // A match has to end at a whole folder name, so "Downloads2" keeps its full path.
    EXPECT_EQ(ShortenFolderPath(home + "/Downloads2/x"), home + "/Downloads2/x");
    item.SetGroupIdentifier("Today");
    auto plain = definition.CreateGroupItem(&item, nullptr);
    // An identifier without the folder prefix comes back unchanged.
    EXPECT_EQ(static_cast<TViewGroupItem&>(*plain).ShortGroupIdentifier(), "Today");
    ::setenv("HOME", savedHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(ViewItemTest, SortTextIsComparedIgnoringCaseInAndOutsideAscii) {
    struct Row {
        const char* text;
        const char16_t* key;
    };
    const Row rows[] = {
        {"/Home/Docs/ Report-2.TXT", u"/home/docs/ report-2.txt"},
        {"\xC3\x89T\xC3\x89 Plan", u"\u00e9t\u00e9 plan"},
        {"", u""},
    };
    // One item serves all rows, so a key left over from the row before would show as a mismatch.
    TViewItem item;
    for (const Row& row : rows) {
        item.sortedFieldText = row.text;
        EXPECT_EQ(item.SortTextKey(), std::u16string(row.key)) << row.text;
    }
    // The key follows a changed text.
    item.sortedFieldText = "B";
    EXPECT_EQ(item.SortTextKey(), u"b");
}

// Names order by the user's collation with case ignored: by the French and German rules
// accented letters sort with their base letters, by the C rules after z. A waiting result's
// text (AppendSortTextKey) is the item's own, texts compare as the keys do, and group headers
// order alike.
TEST(ViewItemTest, NamesSortByTheUsersCollation) {
    // Some literals are split because a hex escape takes in every hex digit that follows: the "e"
    // after \x9F would become part of the number. The names read Zoë, ßtraße, Émile, zebra, Ørsted
    // and emma.
    const char* const names[] = {"Zo\xC3\xAB",
                                 "\xC3\x9Ftra\xC3\x9F"
                                 "e",
                                 "\xC3\x89mile",
                                 "zebra",
                                 "\xC3\x98rsted",
                                 "emma"};
    struct Case {
        const char* locale;
        std::vector<std::string> order;
    };
    // In the C order the lower-case code points decide after z: ß is U+00DF, é U+00E9 and ø
    // U+00F8. With capitals left as they are, É and Ø would come before ß. In French and German ß
    // sorts as "ss", and "emile" stands before "emma" because i precedes m.
    const Case cases[] = {
        {"fr_FR.UTF-8",
         {"\xC3\x89mile", "emma", "\xC3\x98rsted",
          "\xC3\x9Ftra\xC3\x9F"
          "e",
          "zebra", "Zo\xC3\xAB"}},
        {"de_DE.UTF-8",
         {"\xC3\x89mile", "emma", "\xC3\x98rsted",
          "\xC3\x9Ftra\xC3\x9F"
          "e",
          "zebra", "Zo\xC3\xAB"}},
        {"C",
         {"emma", "zebra", "Zo\xC3\xAB",
          "\xC3\x9Ftra\xC3\x9F"
          "e",
          "\xC3\x89mile", "\xC3\x98rsted"}},
    };
    for (const Case& c : cases) {
        // Must come before the items are made, since their sort texts depend on the collation
        // locale.
        platform::SetCollationLocaleOverride(c.locale);
        std::vector<std::unique_ptr<TViewItem>> items;
        std::vector<vcl::TObject*> list;
        for (const char* name : names) {
            items.push_back(std::make_unique<TViewItem>());
            items.back()->sortedFieldText = name;
            list.push_back(items.back().get());
            std::u16string waiting;
            TViewItem::AppendSortTextKey(name, waiting);
            EXPECT_EQ(waiting, items.back()->SortText()) << name;
        }
        // No item sets an integer key, so the text alone decides the order.
        std::sort(list.begin(), list.end(), [](vcl::TObject* a, vcl::TObject* b) {
            return TResultFrm::CompareItems(a, b) < 0;
        });
        std::vector<std::string> order;
        for (vcl::TObject* item : list) {
            order.push_back(static_cast<TViewItem*>(item)->sortedFieldText);
        }
        EXPECT_EQ(order, c.order) << c.locale;
        // Texts compare as their keys do.
        for (std::size_t i = 1; i < list.size(); ++i) {
            const auto* a = static_cast<TViewItem*>(list[i - 1]);
            const auto* b = static_cast<TViewItem*>(list[i]);
            // Each neighbouring pair must be strictly less, which also shows that no two of the
            // names tie.
            EXPECT_LT(TViewItem::CompareSortTexts(a->SortText(), b->SortText()), 0) << c.locale;
            EXPECT_LT(CompareCollatedUtf8(c.order[i - 1], c.order[i]), 0) << c.locale;
        }
        // Case is ignored.
        EXPECT_EQ(CompareCollatedUtf8("\xC3\x89MILE", "\xC3\xA9mile"), 0) << c.locale;
    }
    // Without this the last locale, "C", would stay in force for the tests that follow.
    platform::SetCollationLocaleOverride(std::nullopt);
}

TEST(ViewItemTest, CtrlCRunsCopyOnlyWhenTheCommanderOffersIt) {
    TTestItem offering({kActionCopy});
    TKeyMessage ctrlC{kVkLetterC, gui::ssCtrl};
    bool handled = false;
    offering.HandleKeyDown(ctrlC, handled);
    EXPECT_EQ(offering.ran, std::vector<std::int32_t>{kActionCopy});
    // The key is not reported as handled even though the copy ran.
    EXPECT_FALSE(handled);
    TTestItem refusing({kActionOpen});
    refusing.HandleKeyDown(ctrlC, handled);
    TKeyMessage plainC{kVkLetterC, 0};
    offering.HandleKeyDown(plainC, handled);
    EXPECT_TRUE(refusing.ran.empty());
    // Still one entry, the copy from Ctrl+C: the letter without Ctrl ran nothing.
    EXPECT_EQ(offering.ran.size(), 1u);
    // CanOpen follows the commander's offer: this item offers only the copy action, the other only
    // the open action.
    EXPECT_FALSE(offering.CanOpen());
    EXPECT_TRUE(refusing.CanOpen());
    refusing.Open();
    EXPECT_EQ(refusing.ran, std::vector<std::int32_t>{kActionOpen});
}

TEST(ViewItemTest, PropertiesGiveTheStoredUrlWithoutLoadingAndGetUrlLoadsOnce) {
    TTestItem item;
    item.title = "Report";
    TItemPropertyList list;
    item.GetProperties(list);
    // The address is still empty and is reported so; reading the properties must not trigger a
    // load.
    EXPECT_EQ(list, (TItemPropertyList{{"Title", "Report"}, {"Url", ""}}));
    EXPECT_EQ(item.loads, 0);
    item.SetURL("/x/y.txt");
    EXPECT_EQ(item.URL(), "/x/y.txt");
    EXPECT_EQ(item.URL(), "/x/y.txt");
    // Two calls of URL share a single load.
    EXPECT_EQ(item.loads, 1);
    std::string tip;
    item.GetTableDefinition(tip);
    EXPECT_NE(tip.find("<property name=Title>"), std::string::npos);
    // Published properties are what the row mark-up reads.
    const vcl::TPropInfo* title = vcl::GetPropInfo(TViewItem::StaticClass(), "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getStr(item), "Report");
}

TEST(ViewItemTest,
     PopupMenuEnablesExactlyTheOfferedActionsAndTheMissingFileMenuHasOneDisabledEntry) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    std::vector<gui::TPopupEntry> shown;
    // The tracker captures this by reference, so each new value is the answer to the next popup.
    std::int32_t answer = 2;
    // Takes the place of the real menu: it keeps the entries for checking and answers at once, so
    // no user input is needed.
    gui::SetPopupTrackerForTesting([&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
        shown = entries;
        return answer;
    });
    TTestItem item({kActionOpen, kActionOpenFolder});
    TViewItemCommanderPopupMenu menu(item);
    menu.AddAction(kActionOpen, "Open");
    menu.AddSeparator();
    menu.AddAction(kActionCopy, "Copy");
    menu.AddAction(kActionOpenFolder, "Folder");
    // The answer is not a position in shown: 2 is expected to run kActionOpenFolder, whose entry
    // stands at index 3, while index 2 is the disabled copy entry.
    EXPECT_EQ(menu.Popup(gui::TPoint{}), 2);
    // The separator counts as an entry and is reported as disabled.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].enabled);
    EXPECT_FALSE(shown[1].enabled);
    EXPECT_FALSE(shown[2].enabled);
    EXPECT_TRUE(shown[3].enabled);
    EXPECT_EQ(item.ran, std::vector<std::int32_t>{kActionOpenFolder});
    answer = 3;  // a disabled entry cannot run
    menu.Popup(gui::TPoint{});
    EXPECT_EQ(item.ran.size(), 1u);

    TTestItem missing;
    missing.SetURL("/no/such/file.txt");
    answer = 0;
    missing.ShowPopupMenu(gui::TPoint{});
    // The tracker has replaced the four entries of the earlier menu; the check also guards the
    // access to shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, texts::kFileNotFound);
    EXPECT_FALSE(shown[0].enabled);
    // The tracker refers to local variables of this test, so it must be removed before they go out
    // of scope.
    gui::SetPopupTrackerForTesting(nullptr);
}

// A plain function, so that its address can be registered; the title marks the items it made.
std::unique_ptr<TViewItem> MakeTestItem() {
    auto item = std::make_unique<TTestItem>();
    item->title = "registered";
    return item;
}

TEST(ViewItemRegistryTest, TheFirstRegistrationOfATopicWinsAndOthersArePlainItems) {
    // Registrations are shared by the process, so the test starts from an empty set.
    ClearViewItemRegistrationsForTesting();
    RegisterViewItemClass(&MakeTestItem, 3);
    RegisterViewItemClass(nullptr, 8);
    std::string title;
    CreateViewItemForTopic(3)->GetTitle(title);
    EXPECT_EQ(title, "registered");
    // A topic registered with a null function gives a plain TViewItem, not a null pointer.
    EXPECT_EQ(CreateViewItemForTopic(8)->ClassName(), "TViewItem");
    // Topic 5 was not registered, so its item must not come from the function registered for topic
    // 3.
    EXPECT_EQ(dynamic_cast<TTestItem*>(CreateViewItemForTopic(5).get()), nullptr);
    ClearViewItemRegistrationsForTesting();
}

}  // namespace
}  // namespace search
