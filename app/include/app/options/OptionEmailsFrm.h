// The e-mail and contacts option page: one check-box tree of the mail clients' folders (which
// are indexed, stored as the four mail-folder filters) and the contact sources. The tree is
// built once, on the first tick of the load timer while the page is shown; a mixed client or
// store node brings back the user's last detailed choice below it.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/options/OptionBaseFrm.h"
#include "toolkit/controls/CheckboxTree.h"
#include "toolkit/controls/OptionControls.h"

namespace MailReaders {
class TZemMapiFolder;
}

namespace App {

class TOptionEmailsFrm : public TOptionBaseFrm {
    // Made before the controls inside them.
    toolkit::TZemGroupBox2004 m_emailsGroup;
    toolkit::TZemGroupBox2004 m_contactsGroup;
    platform::forms::TContainer m_treeHost;

public:
    TOptionEmailsFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    ~TOptionEmailsFrm() override;
    static toolkit::TOptionPageClass PageClass();

    // The root texts, by which the save knows each client.
    static const char kOutlookRoot[];
    static const char kOutlookExpressRoot[];
    static const char kThunderbirdRoot[];
    static const char kEudoraRoot[];

    static bool IsAddressBookAvailable();
    // Switches the contact sources that are not available off.
    static void DisableUnavailableContactSources();

    // Builds the folder tree (once per page).
    void LoadFolderTree();
    bool FolderLoaded() const { return m_folderLoaded; }
    // A click on a node's state picture (the Space key does the same).
    void FolderTreeViewStateImageClick(toolkit::TTreeNode& node);
    void UpdateGroupStates();
    void SaveFolderSettings();
    void SaveContactSettings();
    // After a refresh link saved its part: the main window's refresh of the e-mails (true) or
    // the contacts (false).
    std::function<void(bool emails)> onRefreshNow;
    // The root node of a client by its text; null when the tree has none.
    toolkit::TTreeNode* FindRoot(const std::string& text);

    platform::forms::TLabel TreeInfoLbl;
    platform::forms::TLabel LoadingLbl;
    platform::forms::TLabel OfflineThunderbirdMessagesLabel;
    toolkit::THyperLink EmailsRefreshBtn;
    toolkit::TCheckBox95 OutlookBtn;
    toolkit::TRadioButton95 LocalContactsOnlyBtn;
    toolkit::TRadioButton95 AllContactsBtn;
    toolkit::TCheckBox95 WABBtn;
    toolkit::TCheckBox95 ThunderbirdContactsBtn;
    toolkit::THyperLink ContactsRefreshBtn;
    platform::forms::TTimer LoadTimer;
    // Its window lies in m_treeHost and goes before it.
    toolkit::TCheckboxTreeView FolderTreeView;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }

private:
    using TStates = std::map<const toolkit::TTreeNode*, std::int32_t>;

    void LoadTimerTimer();
    void AddOutlookStores();
    void AddOutlookFolders(toolkit::TTreeNode& parent, MailReaders::TZemMapiFolder& folder,
                           bool index);
    void AddOutlookExpressIdentities();
    void AddThunderbirdFolders();
    void AddEudoraFolders();
    toolkit::TTreeNode& AddNode(toolkit::TTreeNode* parent, const std::string& text,
                                std::int32_t state, std::int32_t image);
    void TakeSnapshot(const toolkit::TTreeNode& node, TStates& into) const;
    void RefreshSnapshots(toolkit::TTreeNode& clicked);
    std::int32_t Level(const toolkit::TTreeNode& node) const;

    bool m_folderLoaded = false;
    bool m_snapshotsTaken = false;
    // The last detailed choice below each client (level 0) and each store (level 1).
    std::map<const toolkit::TTreeNode*, TStates> m_level0;
    std::map<const toolkit::TTreeNode*, TStates> m_level1;
    // The folder paths the Outlook nodes carry.
    std::vector<std::unique_ptr<std::string>> m_paths;
};

}  // namespace App
