#include "integration/ToolbarCategories.h"

#include <gtest/gtest.h>

#include "Zem/ErrorLog.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/ToolbarConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "integration/CategoryUpdater.h"

namespace Integration {
namespace {

namespace reg = platform::registry;
using Fields = TTalvorenToolbarCategory::TFields;

TCategoryPtr Category(const std::string& name, const std::string& url, bool custom = false,
                      std::int32_t index = 0) {
    Fields fields;
    fields.name = name;
    fields.url = url;
    fields.isCustom = custom;
    fields.displayIndex = index;
    fields.icon = "ICO";
    return std::make_shared<TTalvorenToolbarCategory>(std::move(fields));
}

std::vector<std::string> Names(const TCategoryList& list) {
    std::vector<std::string> names;
    for (const TCategoryPtr& category : list) {
        names.push_back(category->CatName());
    }
    return names;
}

class ToolbarCategoriesTest : public App::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // Without a reset the empty store stays empty.
        TTalvorenToolbarCategories::SetResetForTesting([this] { ++m_resets; });
        TTalvorenToolbarSoftwareUpdater::SetNotifyForTesting([this] { ++m_notified; });
    }
    void TearDown() override {
        TTalvorenToolbarCategories::SetResetForTesting(nullptr);
        TTalvorenToolbarSoftwareUpdater::SetNotifyForTesting(nullptr);
        TTalvorenToolbarSoftwareUpdater::SetIconDownloadForTesting(nullptr);
        FreeToolbarConfig();
        ConfigTest::TearDown();
    }
    void SetUserValue(const std::string& name, std::int32_t value) {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(App::GetBaseRegistryKey(), true);
        registry.WriteInteger(name, value);
    }
    int m_resets = 0;
    int m_notified = 0;
};

TEST_F(ToolbarCategoriesTest, ValidationTable) {
    struct Case {
        std::string name;
        std::string url;
        bool custom;
        bool valid;
    };
    const Case cases[] = {
        {"Web", "http://a.example/?q=%query%", false, true},
        {"Web", "  HTTP://a.example/  ", false, true},
        {"", "http://a.example/", false, false},
        {"a\\b", "http://a.example/", false, false},
        {std::string(32, 'n'), "http://a.example/", false, true},
        {std::string(33, 'n'), "http://a.example/", false, false},
        {"Web", "https://a.example/", false, false},
        {"Web", "https://a.example/", true, true},
        {"Web", "http://a.example/javascript:alert(1)", false, false},
        {"Web", "http://a.example/javascript:alert(1)", true, true},
        {"Web", "ftp://a.example/", true, false},
        {"Web", "", true, false},
        {"Web", "talvorenoskelsearch:x", false, true},
        {"Web", "talvorendesktopsearch:x", false, false},  // no http:// inside it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTalvorenToolbarCategories::ValidateCategory(*Category(c.name, c.url, c.custom)),
                  c.valid)
            << c.name << " " << c.url;
    }
    Fields fields;
    fields.name = "Web";
    fields.url = "http://a.example/";
    fields.shortDescription = std::string(101, 's');
    EXPECT_FALSE(TTalvorenToolbarCategories::ValidateCategory(TTalvorenToolbarCategory(fields)));
    fields.shortDescription = std::string(100, 's');
    EXPECT_TRUE(TTalvorenToolbarCategories::ValidateCategory(TTalvorenToolbarCategory(fields)));
}

TEST_F(ToolbarCategoriesTest, DescriptionsFallBackAndFlagsAreWords) {
    Fields fields;
    fields.name = "Shop";
    fields.url = "http://shop.example/";
    fields.shortDescription = "  ";
    fields.longDescription = "";
    fields.flags = "  l=en   link\r\nc=us ";
    fields.shortcutKey = " S ";
    const TTalvorenToolbarCategory category(fields);
    EXPECT_EQ(category.ShortDescription(), "Shop");
    EXPECT_EQ(category.LongDescription(), "Shop");
    EXPECT_EQ(category.Flags(), "l=en\r\nlink\r\nc=us");
    EXPECT_EQ(category.ShortcutKey(), "S");
}

TEST_F(ToolbarCategoriesTest, SavedListsReadBackInDisplayOrderAndInvalidOnesAreDropped) {
    {
        TTalvorenToolbarCategories list;
        list.AddCategory(Category("TheWeb", "http://web.example/?q=%query%", false, 1));
        list.AddCategory(Category("beta", "http://b.example/", false, 3));
        list.AddCategory(Category("Alpha", "http://a.example/", false, 3));
        list.AddCategory(Category("Mine", "https://mine.example/", true, 0));
        int changes = 0;
        list.OnChange = [&](TTalvorenToolbarCategories&) { ++changes; };
        EXPECT_EQ(list.Save(), platform::S_OK);
        EXPECT_EQ(changes, 1);
    }
    // A stored standard category that does not validate, and one without a URL.
    {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(App::GetQuorRegistryKey() + "Categories\\Bad", true);
        registry.WriteString("url", "javascript:alert(1)");
        registry.CloseKey();
        registry.OpenKey(App::GetQuorRegistryKey() + "Categories\\NoUrl", true);
        registry.WriteString("ShortDescription", "x");
    }
    TTalvorenToolbarCategories list;
    list.Load();
    EXPECT_TRUE(list.Loaded());
    EXPECT_EQ(m_resets, 0);
    // Equal display indexes by name, letter case counting in the locale's order.
    EXPECT_EQ(Names(list.StandardList()), (std::vector<std::string>{"TheWeb", "Alpha", "beta"}));
    EXPECT_EQ(Names(list.CustomList()), std::vector<std::string>{"Mine"});
    EXPECT_EQ(list.StandardList()[0]->Icon(), "ICO");
    EXPECT_EQ(list.FindCategoryByUrl("HTTP://A.EXAMPLE/"), list.StandardList()[1]);
    EXPECT_EQ(list.FindCategoryByName("mine", false), nullptr);
    EXPECT_EQ(list.FindCategoryByName("mine", true), list.CustomList()[0]);
    EXPECT_EQ(Names(list.GetCategoryIterator(true, true, false)),
              (std::vector<std::string>{"TheWeb", "Alpha", "beta", "Mine"}));
    list.RemoveCategory(list.CustomList()[0]);
    EXPECT_TRUE(list.CustomList().empty());
}

TEST_F(ToolbarCategoriesTest, WithoutTheWebTheFirstLoadResets) {
    TTalvorenToolbarCategories list;
    list.Load();
    EXPECT_EQ(m_resets, 1);
    EXPECT_FALSE(list.Loaded());
    // The real reset: the built-in categories.
    TTalvorenToolbarCategories::SetResetForTesting([] { ResetCategoriesFromUpdateInfo(false); });
    TTalvorenToolbarCategories restored;
    restored.Load();
    EXPECT_TRUE(restored.Loaded());
    EXPECT_EQ(Names(restored.StandardList()),
              (std::vector<std::string>{"TheWeb", "Images", "News", "Shopping"}));
    std::vector<std::int32_t> indexes;
    for (const TCategoryPtr& category : restored.StandardList()) {
        indexes.push_back(category->DisplayIndex());
    }
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{1, 2, 5, 6}));
    const TCategoryPtr news = restored.FindCategoryByName("News", false);
    EXPECT_EQ(news->ShortcutKey(), "");
    EXPECT_EQ(news->ShortcutPrefix(), "");
    EXPECT_EQ(restored.FindCategoryByName("TheWeb", false)->ShortcutKey(), "W");
}

// Resetting the standard categories keeps the ones the user made.
TEST_F(ToolbarCategoriesTest, TheResetKeepsCustomCategories) {
    {
        TTalvorenToolbarCategories list;
        list.AddCategory(Category("Old", "http://old.example/", false, 1));
        list.AddCategory(Category("Mine", "https://mine.example/?q=%query%", true, 0));
        ASSERT_EQ(list.Save(), platform::S_OK);
    }
    ResetCategoriesFromUpdateInfo(false);
    TTalvorenToolbarCategories list;
    list.Load();
    EXPECT_EQ(Names(list.CustomList()), std::vector<std::string>{"Mine"});
    EXPECT_EQ(list.FindCategoryByName("Old", false), nullptr);
    EXPECT_NE(list.FindCategoryByName("TheWeb", false), nullptr);
}

TEST_F(ToolbarCategoriesTest, ADamagedBrandFileGivesTheBuiltInCategories) {
    WriteBrandingFile("Updateinfo.ini", std::string("\x00\x01garbage[categories\nTheWeb=x|y", 25));
    const std::int32_t logged = Zem::GetErrorLogCount();
    ResetCategoriesFromUpdateInfo(false);
    EXPECT_GT(Zem::GetErrorLogCount(), logged);
    TTalvorenToolbarCategories list;
    list.Load();
    EXPECT_EQ(list.StandardList().size(), 4u);
    // A usable brand file replaces them.
    WriteBrandingFile("Updateinfo.ini",
                      "[categories]\nTheWeb=http://brand.example/?q=%query%|1|&Web|Web||||||\n");
    ResetCategoriesFromUpdateInfo(false);
    list.Load();
    EXPECT_EQ(Names(list.StandardList()), std::vector<std::string>{"TheWeb"});
}

TEST_F(ToolbarCategoriesTest, UpdaterMergesLinesShortcutsPostFieldsAndNotifies) {
    TTalvorenToolbarCategories list;
    list.AddCategory(Category("TheWeb", "http://web.example/", false, 1));
    ASSERT_EQ(list.Save(), platform::S_OK);
    TTalvorenToolbarSoftwareUpdater updater(list);
    const std::string file =
        "[other]\nIgnored=http://x.example/|1|a|b||||||\n"
        "[Categories]\n"
        "Short=http://short.example/|1|a|b|c|d|1|e\n"  // fewer than 10 fields
        "NotNumber=http://n.example/|x|a|b||||||\n"
        "Post=http://post.example/|4|&Post|Post|||1||P|pp|q=%query%\n"  // 11 fields
        "Again=http://again.example/|5|Again|Again|||1||p|PP\n"         // same key and prefix
        "Same=http://WEB.example/|9|dup|dup|||1|||\n";                  // the same URL
    updater.Update(file, false, true, false, true);
    EXPECT_EQ(m_notified, 0);  // quiet
    EXPECT_EQ(Names(list.StandardList()), (std::vector<std::string>{"TheWeb", "Post", "Again"}));
    const TCategoryPtr post = list.FindCategoryByName("Post", false);
    EXPECT_EQ(post->POSTParams(), "q=%query%");
    EXPECT_EQ(post->POSTParamsContentType(), "");
    const TCategoryPtr again = list.FindCategoryByName("Again", false);
    EXPECT_EQ(again->ShortcutKey(), "");
    EXPECT_EQ(again->ShortcutPrefix(), "");
    // Not quiet and removing what the file leaves out.
    updater.Update("[categories]\nPost=http://post.example/|4|&Post|Post|||1||P|pp\n", true, true,
                   false, false);
    EXPECT_EQ(Names(list.StandardList()), std::vector<std::string>{"Post"});
    EXPECT_EQ(m_notified, 1);
    TTalvorenToolbarCategories stored;
    stored.ReloadFromRegistry();
    EXPECT_EQ(Names(stored.StandardList()), std::vector<std::string>{"Post"});
}

TEST_F(ToolbarCategoriesTest, TheDefaultFilterAndItsFlagWords) {
    auto& config = GetToolbarConfig();
    config.SetString(ToolbarKeys::Language, "en");
    config.SetString(ToolbarKeys::Country, "US");
    config.SetString(ToolbarKeys::ZipCode, "10001");
    struct Case {
        std::string flags;
        bool enabled;
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"", true, "http://a.example/", true},
        {"", false, "http://a.example/", false},
        {"l=en", true, "http://a.example/", true},
        {"l=EN", true, "http://a.example/", false},
        {"c=US z=10001", true, "http://a.example/", true},
        {"c=US z=99999", true, "http://a.example/", false},
        {"link", true, "http://a.example/", false},
        {"indexedsource", true, "http://a.example/", false},
        {"whatever", true, "http://a.example/", true},
        {"", true, "talvorenoskelsearch:a", false},
    };
    for (const Case& c : cases) {
        Fields fields;
        fields.name = "A";
        fields.url = c.url;
        fields.flags = c.flags;
        fields.enabled = c.enabled;
        EXPECT_EQ(DefaultCategoryFilterAccepts(TTalvorenToolbarCategory(fields)), c.accepted)
            << c.flags << " " << c.enabled << " " << c.url;
    }
}

TEST_F(ToolbarCategoriesTest, DesktopCategoriesFollowTheShownTabs) {
    SetUserValue("ShowTabMusic", 0);
    SetUserValue("IndexBrowser", 1);
    TTalvorenToolbarCategories list;
    list.AddCategory(Category("TheWeb", "http://web.example/", false, 1));
    ASSERT_EQ(list.Save(), platform::S_OK);
    list.Load();
    EXPECT_EQ(Names(list.DesktopList()),
              (std::vector<std::string>{"E-mails", "Files", "Pictures", "Videos", "Contacts",
                                        "Bookmarks", "History"}));
    EXPECT_EQ(list.DesktopList()[1]->Url(), "files");
    EXPECT_EQ(list.DesktopList()[1]->Flags(), "quordesktopsearch");
    list.SetFilter(efQuorDesktopSearch);
    EXPECT_EQ(list.Items()->Count(), 7);
    // Through the default filter a desktop category passes only while its tab shows.
    EXPECT_TRUE(CategoryFlagsAllow(*list.DesktopList()[1]));
    SetUserValue("ShowTabFiles", 0);
    EXPECT_FALSE(CategoryFlagsAllow(*list.DesktopList()[1]));
}

TEST_F(ToolbarCategoriesTest, TheCollectionIndexesAndEnumerates) {
    TTalvorenToolbarCategories list;
    list.AddCategory(Category("TheWeb", "http://web.example/", false, 1));
    list.AddCategory(Category("Two", "http://two.example/", false, 2));
    auto off = Category("Off", "http://off.example/", false, 3);
    off->SetEnabled(false);
    list.AddCategory(off);
    ASSERT_EQ(list.Save(), platform::S_OK);
    list.SetFilter(efStandardEnabled);
    auto items = list.Items();
    ASSERT_EQ(items->Count(), 2);
    list.SetFilter(efStandardAll);
    EXPECT_EQ(list.Items()->Count(), 3);
    list.SetFilter(efTalvorenOskel);
    EXPECT_EQ(list.Items()->Count(), 0);

    platform::VARIANT index{};
    TCategoryPtr item;
    std::string error;
    index.vt = platform::VT_I4;
    index.lVal = 1;
    EXPECT_EQ(items->Item(index, item, error), platform::S_OK);
    EXPECT_EQ(item->CatName(), "Two");
    index.lVal = 2;
    EXPECT_EQ(items->Item(index, item, error), platform::E_INVALIDARG);
    EXPECT_EQ(error, "Index out of bounds.");
    index.vt = platform::VT_R8;
    index.dblVal = -0.5;
    EXPECT_EQ(items->Item(index, item, error), platform::E_INVALIDARG);
    index.vt = platform::VT_BSTR;
    index.bstrVal = nullptr;
    EXPECT_EQ(items->Item(index, item, error), platform::E_INVALIDARG);
    EXPECT_EQ(error, "Invalid parameter.");

    TCategoryList got;
    EXPECT_EQ(items->Next(1, got), platform::S_OK);
    EXPECT_EQ(Names(got), std::vector<std::string>{"TheWeb"});
    EXPECT_EQ(items->Skip(5), platform::S_FALSE);
    EXPECT_EQ(items->Position(), 2);
    EXPECT_EQ(items->Next(1, got), platform::S_FALSE);
    EXPECT_TRUE(got.empty());
    items->Reset();
    EXPECT_EQ(items->Next(3, got), platform::S_FALSE);
    EXPECT_EQ(got.size(), 2u);
}

TEST(CategoryFileTest, LinesAreBoundedAndParsed) {
    std::string text = "[categories]\n";
    text += "Long=" + std::string(kMaxCategoryLineBytes, 'x') + "\n";
    for (int i = 0; i < 1500; ++i) {
        text += "C" + std::to_string(i) + "=http://c.example/|1|a|b||||||\n";
    }
    const auto lines = ReadCategoryFileLines(text);
    EXPECT_EQ(lines.size(), kMaxCategoryLines);
    EXPECT_EQ(lines[0].first, "C0");
    Fields fields;
    std::string icon;
    EXPECT_TRUE(ParseCategoryLine("C0", lines[0].second, fields, icon));
    EXPECT_FALSE(ParseCategoryLine("X", "http://x|99999999999|a|b||||||", fields, icon));
    EXPECT_FALSE(ParseCategoryLine("X", "http://x|1|a|b|||||", fields, icon));
}

}  // namespace
}  // namespace Integration
