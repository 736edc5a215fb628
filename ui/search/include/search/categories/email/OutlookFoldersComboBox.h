// The folder criterion of the e-mail tab: a list-style flat combo box whose drop-down part is a
// resizable popup tree of every mail client the program indexes with its stores, identities and
// folders. The user chooses any folder, a whole client, a store or identity, or one folder; the
// combo shows the choice and gives it as SelectedFolder, FolderPath and IdentityName (and, for
// the clients whose messages are found by their mailbox files, the location of the mailbox).
// The tree is filled once, the first time it is shown or used. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/CheckboxTree.h"
#include "toolkit/controls/FlatComboBox.h"
#include "toolkit/images/ShellIcons.h"

namespace search::email {

// Captions of the nodes; the e-mail tab compares the combo's text with them.
inline constexpr char kAnyFolderCaption[] = "Any folder";
inline constexpr char kOutlookCaption[] = "Microsoft Outlook";
inline constexpr char kOutlookExpressCaption[] = "Microsoft Outlook Express";
inline constexpr char kThunderbirdCaption[] = "Mozilla Thunderbird";
inline constexpr char kEudoraCaption[] = "Eudora";
// Folders of the 5.x client that are left out, with their sub-folders.
inline constexpr char kOEDeletedItemsName[] = "Deleted Items";
inline constexpr char kOEBulkMailName[] = "Junk E-mail";

// Images of the nodes.
enum : std::int32_t {
    kFolderImageOutlook = 0,
    kFolderImageOutlookExpress = 1,
    kFolderImageFolder = 2,
    kFolderImageDefaultStore = 3,
    kFolderImageStore = 4,
    kFolderImageInbox = 5,
    kFolderImageSentItems = 6,
    kFolderImageDeletedItems = 7,
    kFolderImageCalendar = 8,
    kFolderImageContacts = 9,
    kFolderImageJournal = 11,
    kFolderImageNotes = 12,
    kFolderImageOutbox = 13,
    kFolderImageTasks = 14,
    kFolderImageThunderbird = 15,
    kFolderImageEudora = 16,
};

// What a node stands for: its value and display path (one string for both when the node has
// only one), and for a mailbox of Thunderbird or Eudora the location prefix of its messages
// in the index.
struct TFolderNodeData {
    std::string value;
    std::string displayPath;
    bool twoStrings = false;
    std::string location;
};

class TZemOutlookFoldersComboBox;

class TZemOutlookFoldersCheckBoxTreeView : public toolkit::TDropDownPart {
public:
    static constexpr std::int32_t kMinimumSize = 100;

    explicit TZemOutlookFoldersCheckBoxTreeView(TZemOutlookFoldersComboBox& combo);
    ~TZemOutlookFoldersCheckBoxTreeView() override;

    toolkit::TCheckboxTreeView& Tree() { return m_tree; }
    void EnsureLoaded();
    bool Loaded() const { return m_loaded; }
    void ChooseSelected(bool close);
    const TFolderNodeData* DataOf(const toolkit::TTreeNode& node) const;
    // The first node, in tree order, with that value; null for none.
    toolkit::TTreeNode* FindByValue(const std::string& value) const;
    // The nodes with data, in tree order.
    std::vector<toolkit::TTreeNode*> DataNodes() const;
    // Those of them that show (every parent unfolded).
    std::vector<toolkit::TTreeNode*> VisibleDataNodes();
    void SetSize(std::int32_t width, std::int32_t height);
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }

    gui::TPopupWindow& Popup() override { return m_popup; }
    std::int32_t DropDownHeight() override { return m_height; }
    std::int32_t DropDownWidth() override { return m_width; }
    void ShowAt(std::int32_t screenLeft, std::int32_t screenTop) override;
    void Hide() override;
    void KeyDown(std::uint16_t& key, gui::TShiftState shift) override;
    void KeyPress(char32_t& key) override;

private:
    void LoadFolders();
    void LoadOutlook(toolkit::TTreeNode& clientNode);
    void LoadOutlookExpress(toolkit::TTreeNode& clientNode);
    void LoadThunderbird(toolkit::TTreeNode& clientNode);
    void LoadEudora(toolkit::TTreeNode& clientNode);
    toolkit::TTreeNode& AddNode(toolkit::TTreeNode* parent, const std::string& caption,
                                std::int32_t image, TFolderNodeData data);
    void SelectionChanged(toolkit::TTreeNode* node);

    TZemOutlookFoldersComboBox& m_combo;
    toolkit::TCheckboxTreeView m_tree;
    gui::TPopupWindow m_popup;
    std::vector<std::unique_ptr<TFolderNodeData>> m_data;
    std::vector<std::pair<const toolkit::TTreeNode*, const TFolderNodeData*>> m_nodeData;
    std::int32_t m_width = 165;
    std::int32_t m_height = 300;
    bool m_loading = false;
    bool m_loaded = false;
};

class TZemOutlookFoldersComboBox : public toolkit::TCustomFlatComboBox {
public:
    TZemOutlookFoldersComboBox();
    ~TZemOutlookFoldersComboBox() override;

    const std::string& SelectedFolder() const { return m_selectedFolder; }
    void SetSelectedFolder(const std::string& folder);
    const std::string& FolderPath() const { return m_folderPath; }
    const std::string& IdentityName() const { return m_identityName; }
    // The location prefix of the chosen mailbox's messages (Thunderbird and Eudora folders);
    // empty otherwise.
    const std::string& FolderLocation() const { return m_folderLocation; }
    void SetDisplayPath(const std::string& path);
    std::string Hint() const { return m_hint; }
    void SetHint(const std::string& hint) { m_hint = hint; }
    std::int32_t treeViewWidth = -1;
    std::int32_t treeViewHeight = 300;
    bool chooseByDblClick = true;
    // The tree, made on first use.
    TZemOutlookFoldersCheckBoxTreeView& TreeView();
    bool HasTreeView() const { return m_tree != nullptr; }
    void ResetToAny();

    void Change() override;
    toolkit::TDropDownPart* GetDropDownControl() override;
    std::int32_t GetItemImageIndex(std::int32_t) override { return -1; }
    void DropDown(bool track) override;
    void CloseUp(bool accept) override;
    void MoveSelection(std::int32_t delta) override;
    void SelectEdge(bool first) override;

private:
    friend class TZemOutlookFoldersCheckBoxTreeView;
    void SetFolderLocation(const std::string& location) { m_folderLocation = location; }
    void StoreSelectedFolder(const std::string& folder) { m_selectedFolder = folder; }

    std::unique_ptr<TZemOutlookFoldersCheckBoxTreeView> m_tree;
    std::string m_selectedFolder;
    std::string m_folderPath;
    std::string m_identityName;
    std::string m_folderLocation;
    std::string m_hint;
    bool m_resetting = false;
};

// The process-wide images of the folder tree (empty when the picture cannot be read).
toolkit::TIconList& OutlookFolderImages();

}  // namespace search::email
