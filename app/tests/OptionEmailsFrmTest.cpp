// The e-mail and contacts option page driven offscreen over a Thunderbird profile that
// Thunderbird made itself (testdata/thunderbird): the tree from the stored filter, the clicks on
// its state pictures, what OK stores, and a folder switched off leaving a real index through
// the update that OK queues.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/IndexingSources.h"
#include "app/options/OptionEmailsFrm.h"
#include "app/options/OptionsDialog.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "apptest/OptionsTestSupport.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "readers/mail/MailFolderTrees.h"

namespace Crawlers::testing {
namespace {

namespace forms = platform::forms;
using App::TOptionEmailsFrm;
using App::TOptionsTabFrm;
using App::UserKeys;
using toolkit::TTreeNode;

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

class OptionEmailsFrmTest : public MailCrawlerTest {
protected:
    static void SetUpTestSuite() { App::testing::MakeApplication(); }
    void SetUp() override {
        MailCrawlerTest::SetUp();
        std::filesystem::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird",
                              m_home + ".thunderbird", std::filesystem::copy_options::recursive);
        TOptionsTabFrm::ForgetRememberedTab();
    }
    // Runs the dialog on the e-mail page with its tree built; the hand acts on the page.
    bool RunPage(const std::function<void(TOptionEmailsFrm&)>& hand, bool ok) {
        App::testing::THands hands;
        hands.hands["Options"] = [&](forms::TForm& form) {
            auto& dialog = static_cast<TOptionsTabFrm&>(form);
            auto& page = static_cast<TOptionEmailsFrm&>(dialog.Page(1));
            m_dialog = &dialog;
            page.LoadTimer.Fire();
            hand(page);
            m_dialog = nullptr;
            (ok ? dialog.OkButton() : dialog.CancelButton()).Click();
        };
        return App::testing::RunLikeTheWindow(2, [this](std::unique_ptr<TConfigSnapshot> before) {
            ++m_updates;
            Queue(new TConfigUpdateOperation(std::move(before)));
        });
    }
    static TTreeNode& Child(TTreeNode& node, const std::string& text) {
        for (auto& child : node.children) {
            if (child->text == text) {
                return *child;
            }
        }
        ADD_FAILURE() << "no node " << text << " below " << node.text;
        return node;
    }
    // "text=state" of the node and every node below it, depth first.
    static std::string States(const TTreeNode& node) {
        std::string text = node.text + "=" + std::to_string(node.stateIndex);
        for (const auto& child : node.children) {
            text += " " + States(*child);
        }
        return text;
    }
    static void StoreFilter(const TFolderList& included, const TFolderList& excluded) {
        Crawlers::TOptionEmailsFrm::SaveThunderbirdFoldersFilters(included, excluded);
    }
    int m_updates = 0;
    TOptionsTabFrm* m_dialog = nullptr;  // while RunPage's hand acts
};

TEST_F(OptionEmailsFrmTest, TheTreeShowsTheStoredChoiceAndAnUnavailableClientDisabled) {
    StoreFilter({"thunderbird:Local Folders"}, {"thunderbird:Local Folders\\Work"});
    std::string tree;
    std::vector<std::string> roots;
    bool loading = true;
    EXPECT_FALSE(RunPage(
        [&](TOptionEmailsFrm& page) {
            for (std::int32_t i = 0; i < page.FolderTreeView.Count(); ++i) {
                const TTreeNode& root = page.FolderTreeView.Root(i);
                roots.push_back(root.text + "=" + std::to_string(root.stateIndex));
            }
            tree = States(*page.FindRoot(TOptionEmailsFrm::kThunderbirdRoot));
            loading = page.LoadingLbl.Visible();
            EXPECT_TRUE(m_dialog->SaveImage(::testing::TempDir() + "options-emails.png"));
        },
        false));
    // Outlook and Outlook Express are not there: their roots are disabled; Eudora has none.
    EXPECT_EQ(roots, (std::vector<std::string>{"Microsoft Outlook=4", "Microsoft Outlook Express=4",
                                               "Mozilla Thunderbird=3"}));
    // Sorted by name; the trash is excluded by default, the outbox never indexed, Work and the
    // folder below it excluded by the nearer entry.
    EXPECT_EQ(tree,
              "Mozilla Thunderbird=3 Local Folders=3 Inbox=2 Trash=1 Unsent Messages=1 Work=1 "
              "Projects=1");
    EXPECT_FALSE(loading);
    EXPECT_EQ(m_updates, 0);
}

// The contact boxes follow what is there: no Outlook, no address book; Thunderbird's books
// are (the profile has an address book).
TEST_F(OptionEmailsFrmTest, ContactSourcesThatAreNotThereAreSwitchedOffAndDisabled) {
    User().SetBoolean(UserKeys::IndexContactsOutlookExpress, true);
    User().SetBoolean(UserKeys::IndexContactsOutlook, true);
    const bool thunderbirdBooks = Readers::IsThunderbirdContactsAvailable();
    RunPage(
        [&](TOptionEmailsFrm& page) {
            EXPECT_FALSE(page.WABBtn.Enabled());
            EXPECT_FALSE(page.WABBtn.Checked());
            EXPECT_FALSE(page.OutlookBtn.Enabled());
            // What this desktop does not have is not offered.
            EXPECT_FALSE(page.OutlookBtn.Visible());
            EXPECT_FALSE(page.WABBtn.Visible());
            EXPECT_FALSE(page.AllContactsBtn.Enabled());
            EXPECT_EQ(page.ThunderbirdContactsBtn.Enabled(), thunderbirdBooks);
        },
        false);
    EXPECT_FALSE(User().GetBoolean(UserKeys::IndexContactsOutlookExpress));
    EXPECT_FALSE(User().GetBoolean(UserKeys::IndexContactsOutlook));
}

// Clicks on the state pictures: a folder toggles; a client or account node goes unchecked ->
// mixed (the last detailed choice back) -> checked -> unchecked.
TEST_F(OptionEmailsFrmTest, ClicksToggleFoldersAndCycleGroupsBackToTheLastDetailedChoice) {
    StoreFilter({"thunderbird:Local Folders\\Inbox"}, {});
    struct Step {
        const char* node;  // "" the account, else a folder below it
        const char* expected;
    };
    const Step steps[] = {
        {"", "Local Folders=2 Inbox=2 Trash=2 Unsent Messages=2 Work=2 Projects=2"},
        {"", "Local Folders=1 Inbox=1 Trash=1 Unsent Messages=1 Work=1 Projects=1"},
        // Mixed brings back the choice the tree was loaded with.
        {"", "Local Folders=3 Inbox=2 Trash=1 Unsent Messages=1 Work=1 Projects=1"},
        {"Work", "Local Folders=3 Inbox=2 Trash=1 Unsent Messages=1 Work=2 Projects=1"},
        {"", "Local Folders=2 Inbox=2 Trash=2 Unsent Messages=2 Work=2 Projects=2"},
        {"", "Local Folders=1 Inbox=1 Trash=1 Unsent Messages=1 Work=1 Projects=1"},
        // The folder's click renewed the detailed choice.
        {"", "Local Folders=3 Inbox=2 Trash=1 Unsent Messages=1 Work=2 Projects=1"},
    };
    RunPage(
        [&](TOptionEmailsFrm& page) {
            TTreeNode& account =
                Child(*page.FindRoot(TOptionEmailsFrm::kThunderbirdRoot), "Local Folders");
            ASSERT_EQ(States(account),
                      "Local Folders=3 Inbox=2 Trash=1 Unsent Messages=1 Work=1 Projects=1");
            for (const Step& step : steps) {
                page.FolderTreeViewStateImageClick(
                    std::string(step.node).empty() ? account : Child(account, step.node));
                EXPECT_EQ(States(account), step.expected) << "step " << (&step - steps);
            }
        },
        false);
}

// Unchecking a folder and pressing OK stores the filter and queues the update, which takes
// exactly that folder's messages out of the index. (The update judged a Thunderbird folder by
// the included folders alone, so a folder unchecked below a checked account kept its mail.)
TEST_F(OptionEmailsFrmTest, AFolderSwitchedOffLeavesTheIndexAndTheOthersStay) {
    App::ApplyDefaultMailFolderChoices();
    App::TIndexingSources sources;
    App::RefreshIndexTopic(IndexEngine::otEMails, false, [] {});
    RunQueued();
    ASSERT_EQ(Count("@EmailSubject=\"harbour\""), 1);
    ASSERT_EQ(Count("@EmailSubject=\"zeppelin\""), 1);
    ASSERT_EQ(Count("@EmailSubject=\"budget\""), 1);
    EXPECT_TRUE(RunPage(
        [&](TOptionEmailsFrm& page) {
            TTreeNode& account =
                Child(*page.FindRoot(TOptionEmailsFrm::kThunderbirdRoot), "Local Folders");
            page.FolderTreeViewStateImageClick(Child(account, "Inbox"));
        },
        true));
    EXPECT_EQ(m_updates, 1);
    TFolderList included;
    TFolderList excluded;
    Crawlers::TOptionEmailsFrm::LoadThunderbirdFoldersFilters(included, excluded);
    EXPECT_EQ(std::find(included.begin(), included.end(), "thunderbird:Local Folders\\Inbox"),
              included.end());
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), "thunderbird:Local Folders\\Inbox"),
              excluded.end());
    RunQueued();
    EXPECT_EQ(Count("@EmailSubject=\"harbour\""), 0);
    EXPECT_EQ(Count("@EmailSubject=\"figures\""), 0);
    EXPECT_EQ(Count("@EmailSubject=\"zeppelin\""), 1);
    EXPECT_EQ(Count("@EmailSubject=\"budget\""), 1);
}

// The e-mail link saves the folders only (not the contacts), tells the main window, and queues
// the e-mail clean-up and crawl at once.
TEST_F(OptionEmailsFrmTest, TheRefreshLinkSavesTheFoldersAndQueuesTheMailRefresh) {
    StoreFilter({"thunderbird:Local Folders"}, {});
    App::TIndexingSources sources;
    std::vector<App::TRefreshLink> links;
    App::SetRefreshLinkHandler([&](App::TRefreshLink link) { links.push_back(link); });
    App::testing::THands hands;
    hands.hands["Information"] = [](forms::TForm& box) { box.EndModal(forms::mrOk); };
    hands.hands["Options"] = [&](forms::TForm& form) {
        auto& dialog = static_cast<TOptionsTabFrm&>(form);
        auto& page = static_cast<TOptionEmailsFrm&>(dialog.Page(1));
        page.LoadTimer.Fire();
        TTreeNode& account =
            Child(*page.FindRoot(TOptionEmailsFrm::kThunderbirdRoot), "Local Folders");
        page.FolderTreeViewStateImageClick(Child(account, "Work"));
        page.ThunderbirdContactsBtn.SetChecked(!page.ThunderbirdContactsBtn.Checked());
        page.EmailsRefreshBtn.Click();
        dialog.CancelButton().Click();
    };
    const bool contacts = User().GetBoolean(UserKeys::IndexContactsThunderbird);
    EXPECT_FALSE(App::RunOptionsDialog(2));
    App::SetRefreshLinkHandler(nullptr);
    EXPECT_EQ(links, (std::vector<App::TRefreshLink>{App::TRefreshLink::kEmails}));
    TFolderList included;
    TFolderList excluded;
    Crawlers::TOptionEmailsFrm::LoadThunderbirdFoldersFilters(included, excluded);
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), "thunderbird:Local Folders\\Work"),
              excluded.end());
    EXPECT_EQ(User().GetBoolean(UserKeys::IndexContactsThunderbird), contacts);
    std::vector<std::string> queued;
    for (const auto& operation : m_queued) {
        queued.push_back(operation->ClassName());
    }
    EXPECT_EQ(queued, (std::vector<std::string>{"TEmailsIndexCleanupOperation",
                                                "TThunderbirdMailCrawlingOperation"}));
}

TEST_F(OptionEmailsFrmTest, EveryClientUncheckedSwitchesAllMailOff) {
    StoreFilter({"thunderbird:Local Folders"}, {});
    RunPage(
        [&](TOptionEmailsFrm& page) {
            TTreeNode& root = *page.FindRoot(TOptionEmailsFrm::kThunderbirdRoot);
            while (root.stateIndex != toolkit::kStateUnchecked) {
                page.FolderTreeViewStateImageClick(root);
            }
        },
        true);
    EXPECT_TRUE(User().GetBoolean(UserKeys::AllEmailFoldersFilteredOut));
    for (std::int32_t key : {UserKeys::IndexOutlookMails, UserKeys::IndexOutlookExpressMails,
                             UserKeys::IndexThunderbirdMails, UserKeys::IndexEudoraMails}) {
        EXPECT_FALSE(User().GetBoolean(key)) << key;
    }
}

// A page whose folder tree was never built (the dialog closed before the load timer ticked)
// must not store an empty choice over the user's folders.
TEST_F(OptionEmailsFrmTest, OkBeforeTheTreeWasBuiltKeepsTheStoredFolders) {
    StoreFilter({"thunderbird:Local Folders"}, {"thunderbird:Local Folders\\Work"});
    App::testing::THands hands;
    hands.hands["Options"] = [&](forms::TForm& form) {
        auto& dialog = static_cast<TOptionsTabFrm&>(form);
        EXPECT_FALSE(static_cast<TOptionEmailsFrm&>(dialog.Page(1)).FolderLoaded());
        dialog.OkButton().Click();
    };
    EXPECT_TRUE(App::RunOptionsDialog(2));
    TFolderList included;
    TFolderList excluded;
    Crawlers::TOptionEmailsFrm::LoadThunderbirdFoldersFilters(included, excluded);
    EXPECT_EQ(included, (TFolderList{"thunderbird:Local Folders"}));
    EXPECT_EQ(excluded, (TFolderList{"thunderbird:Local Folders\\Work"}));
    EXPECT_TRUE(User().GetBoolean(UserKeys::IndexThunderbirdMails));
}

}  // namespace
}  // namespace Crawlers::testing
