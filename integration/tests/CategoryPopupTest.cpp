#include "integration/CategoryPopup.h"

#include "BandTestFixture.h"

namespace Integration::testing {
namespace {

class CategoryPopupTest : public BandTest {
protected:
    void SetUp() override {
        BandTest::SetUp();
        SetUserValue("ShowTabEmails", 0);
        SetUserValue("ShowTabContacts", 0);
        SetUserValue("ShowTabHistory", 0);
        SetUserValue("ShowTabFavorites", 0);
    }
    std::vector<std::string> Names(const TCategorySelectionFrm& popup) {
        std::vector<std::string> names;
        for (const auto& cell : popup.Cells()) {
            names.push_back(cell.category->CatName());
        }
        return names;
    }
    std::int32_t Selected(const TCategorySelectionFrm& popup) {
        for (std::size_t i = 0; i < popup.Cells().size(); ++i) {
            if (popup.Cells()[i].selected) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }
    FakePopup m_view;
};

TEST_F(CategoryPopupTest, CellsAreLaidOutInRowsOfFour) {
    TCategorySelectionFrm popup(m_view);
    popup.BuildCategoryControls();
    // Five web categories, then the desktop ones of the shown tabs.
    ASSERT_EQ(Names(popup), (std::vector<std::string>{"TheWeb", "News", "Images", "Maps", "Shop",
                                                      "Files", "Music", "Pictures", "Videos"}));
    const auto& cells = popup.Cells();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cells[i].column, static_cast<std::int32_t>(i));
        EXPECT_EQ(cells[i].bounds.top, 10);
    }
    EXPECT_EQ(cells[4].column, 0);
    EXPECT_EQ(cells[4].bounds.top, 68);
    EXPECT_EQ(cells[4].bounds.Height(), 48);
    EXPECT_EQ(popup.WebPanelHeight(), 10 + 58 + 48 + 10);
    EXPECT_EQ(popup.DesktopPanelHeight(), 10 + 48 + 10);
    // Every cell as wide as the widest bold caption ("Pictures", 8 characters) plus 10; the form
    // 20 pixels wider than its widest row.
    const std::int32_t width = 6 * 8 + 10;
    for (const auto& cell : cells) {
        EXPECT_EQ(cell.bounds.Width(), width);
    }
    EXPECT_EQ(cells[3].bounds.left, 10 + 3 * width);
    EXPECT_EQ(popup.Width(), 10 + 4 * width + 10);
    EXPECT_EQ(m_view.cells.size(), cells.size());
    EXPECT_EQ(m_view.width, popup.Width());
    // At 120 dots per inch the cells are 60 pixels high, the rows still 58 apart.
    m_view.dpi = 120;
    popup.BuildCategoryControls();
    EXPECT_EQ(popup.Cells()[4].bounds.top, 68);
    EXPECT_EQ(popup.Cells()[4].bounds.Height(), 60);
}

TEST_F(CategoryPopupTest, TheStoredChoiceIsSelectedByNameIgnoringCaseAndByExactFlags) {
    TAppConfigGlobalSystemSection& settings = GetToolbarConfig();
    settings.SetString(ToolbarKeys::LastSelectedPopupEngine, "FILES");
    settings.SetString(ToolbarKeys::LastSelectedFlagsPopupEngine, "quordesktopsearch");
    TCategorySelectionFrm popup(m_view);
    popup.BuildCategoryControls();
    EXPECT_EQ(popup.GetSelectedCategory()->CatName(), "Files");
    EXPECT_TRUE(m_view.cells[5].selected);
    popup.SelectByNames("files", "QuorDesktopSearch");  // flags compared exactly: no match
    EXPECT_EQ(Selected(popup), 0);
    popup.SelectByNames("nothing", "");
    EXPECT_EQ(Selected(popup), 0);
}

TEST_F(CategoryPopupTest, KeysMoveAcrossTheWholeGrid) {
    TCategorySelectionFrm popup(m_view);
    popup.BuildCategoryControls();
    int closes = 0;
    popup.OnCloseRequest = [&] { ++closes; };
    // Cells: 0-3 web row 1, 4 web row 2, 5-8 desktop (columns 0-3).
    struct Row {
        std::int32_t from;
        std::uint32_t key;
        std::int32_t to;
    };
    const Row rows[] = {
        {4, band::kVkRight, 5},  // the last web cell to the first desktop cell
        {8, band::kVkRight, 0},  // the last cell wraps to the first
        {0, band::kVkLeft, 8},
        {1, band::kVkDown, 6},  // no web cell below: the desktop cell of the same column
        {0, band::kVkDown, 4},
        {4, band::kVkDown, 5},
        {5, band::kVkDown, 0},  // wraps to the top of the column
        {0, band::kVkUp, 5},
        {2, band::kVkHome, 0},
        {2, band::kVkEnd, 8},
        {8, band::kVkEnd, 8},  // already there
    };
    for (const Row& row : rows) {
        popup.SelectByNames(popup.Cells()[static_cast<std::size_t>(row.from)].category->CatName(),
                            popup.Cells()[static_cast<std::size_t>(row.from)].category->Flags());
        std::uint32_t key = row.key;
        popup.FormKeyDown(key);
        EXPECT_EQ(key, 0u);
        EXPECT_EQ(Selected(popup), row.to) << row.from << " key " << row.key;
    }
    EXPECT_EQ(m_view.focused, 8);
    EXPECT_EQ(GetToolbarConfig().GetString(ToolbarKeys::LastSelectedPopupEngine), "Videos");
    std::uint32_t escape = band::kVkEscape;
    popup.FormKeyDown(escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(escape, 0u);
    std::uint32_t other = 'A';
    popup.FormKeyDown(other);
    EXPECT_EQ(other, static_cast<std::uint32_t>('A'));
}

TEST_F(CategoryPopupTest, AClickSearchesOnlyWithAQuery) {
    TCategorySelectionFrm popup(m_view);
    popup.BuildCategoryControls();
    std::vector<std::string> searches;
    popup.OnSearchWeb = [&](const std::string& url, const std::string& query) {
        searches.push_back("web " + url + " " + query);
    };
    popup.OnSearchDesktop = [&](const std::string& url, const std::string& query) {
        searches.push_back("desktop " + url + " " + query);
    };
    popup.Query = "   ";
    popup.CategoryClick(1);
    EXPECT_TRUE(searches.empty());
    EXPECT_EQ(Selected(popup), 1);
    EXPECT_EQ(GetToolbarConfig().GetString(ToolbarKeys::LastSelectedPopupEngine), "News");
    popup.Query = " cats ";
    popup.CategoryClick(5);
    popup.Query = "dogs";
    popup.CategoryClick(2);
    EXPECT_EQ(searches, (std::vector<std::string>{"desktop files  cats ",
                                                  "web http://images.example/?q=%QUERY% dogs"}));
}

// A double click used to run the click's search and then a second one with the query the band
// had emptied by then.
TEST_F(CategoryPopupTest, ADoubleClickRunsOneSearch) {
    TCategorySelectionFrm popup(m_view);
    popup.BuildCategoryControls();
    std::vector<std::string> searches;
    popup.OnSearchWeb = [&](const std::string&, const std::string& query) {
        searches.push_back("[" + query + "]");
        popup.Query.clear();  // as the band does after a search
    };
    popup.Query = "cats";
    popup.CategoryClick(0);
    popup.CategoryDblClick(0);
    EXPECT_EQ(searches, std::vector<std::string>{"[cats]"});
    // With a blank query the click searches nothing and the double click asks for one search.
    searches.clear();
    popup.Query = "";
    popup.CategoryClick(3);
    popup.CategoryDblClick(3);
    EXPECT_EQ(searches, std::vector<std::string>{"[]"});
    EXPECT_EQ(Selected(popup), 3);
}

TEST_F(CategoryPopupTest, TypedCharactersGoBackToTheSearchBox) {
    TCategorySelectionFrm popup(m_view);
    popup.BuildCategoryControls();
    std::string typed;
    popup.OnKeyChar = [&](char key) { typed += key; };
    for (char key : std::string("(a\t\x1b")) {
        char k = key;
        popup.FormKeyPress(k);
    }
    EXPECT_EQ(typed, "(a");
    char enter = '\r';
    popup.FormKeyPress(enter);  // no query at the last click: Enter goes to the box
    EXPECT_EQ(typed, "(a\r");
    EXPECT_EQ(enter, 0);
    popup.Query = "x";
    popup.CategoryClick(0);
    enter = '\r';
    popup.FormKeyPress(enter);
    EXPECT_EQ(typed, "(a\r");
    EXPECT_EQ(enter, '\r');
}

TEST_F(CategoryPopupTest, FocusSelectedNeedsAVisiblePopupWithoutFocus) {
    TCategorySelectionFrm popup(m_view);
    popup.BuildCategoryControls();
    EXPECT_EQ(popup.FocusSelected(), platform::S_FALSE);
    m_view.visible = true;
    m_view.x = -1000;  // parked off the screen still counts as visible
    popup.SelectByNames("Maps", "");
    EXPECT_EQ(popup.FocusSelected(), platform::S_OK);
    EXPECT_EQ(m_view.focused, 3);
    EXPECT_EQ(popup.FocusSelected(), platform::S_FALSE);  // a category has the focus already
}

}  // namespace
}  // namespace Integration::testing
