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

#include "controls/CheckboxTree.h"
#include "controls/FlatComboBox.h"
#include "images/ShellIcons.h"

namespace toolkit {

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

class TZemOutlookFoldersCheckBoxTreeView : public TDropDownPart {
public:
    static constexpr std::int32_t kMinimumSize = 100;

    explicit TZemOutlookFoldersCheckBoxTreeView(TZemOutlookFoldersComboBox& combo);
    ~TZemOutlookFoldersCheckBoxTreeView() override;

    TCheckboxTreeView& Tree() { return tree_; }
    void EnsureLoaded();
    bool Loaded() const { return loaded_; }
    void ChooseSelected(bool close);
    const TFolderNodeData* DataOf(const TTreeNode& node) const;
    // The first node, in tree order, with that value; null for none.
    TTreeNode* FindByValue(const std::string& value) const;
    // The nodes with data, in tree order.
    std::vector<TTreeNode*> DataNodes() const;
    void SetSize(std::int32_t width, std::int32_t height);
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

    gui::TPopupWindow& Popup() override { return popup_; }
    std::int32_t DropDownHeight() override { return height_; }
    std::int32_t DropDownWidth() override { return width_; }
    void ShowAt(std::int32_t screenLeft, std::int32_t screenTop) override;
    void Hide() override;
    void KeyDown(std::uint16_t& key, gui::TShiftState shift) override;
    void KeyPress(char32_t& key) override;

private:
    void LoadFolders();
    void LoadOutlook(TTreeNode& clientNode);
    void LoadOutlookExpress(TTreeNode& clientNode);
    void LoadThunderbird(TTreeNode& clientNode);
    void LoadEudora(TTreeNode& clientNode);
    TTreeNode& AddNode(TTreeNode* parent, const std::string& caption, std::int32_t image,
                       TFolderNodeData data);
    void SelectionChanged(TTreeNode* node);

    TZemOutlookFoldersComboBox& combo_;
    TCheckboxTreeView tree_;
    gui::TPopupWindow popup_;
    std::vector<std::unique_ptr<TFolderNodeData>> data_;
    std::vector<std::pair<const TTreeNode*, const TFolderNodeData*>> nodeData_;
    std::int32_t width_ = 165;
    std::int32_t height_ = 300;
    bool loading_ = false;
    bool loaded_ = false;
};

class TZemOutlookFoldersComboBox : public TCustomFlatComboBox {
public:
    TZemOutlookFoldersComboBox();
    ~TZemOutlookFoldersComboBox() override;

    const std::string& SelectedFolder() const { return selectedFolder_; }
    void SetSelectedFolder(const std::string& folder);
    const std::string& FolderPath() const { return folderPath_; }
    const std::string& IdentityName() const { return identityName_; }
    // The location prefix of the chosen mailbox's messages (Thunderbird and Eudora folders);
    // empty otherwise.
    const std::string& FolderLocation() const { return folderLocation_; }
    void SetDisplayPath(const std::string& path);
    std::string Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    std::int32_t treeViewWidth = -1;
    std::int32_t treeViewHeight = 300;
    bool chooseByDblClick = true;
    // The tree, made on first use.
    TZemOutlookFoldersCheckBoxTreeView& TreeView();
    bool HasTreeView() const { return tree_ != nullptr; }
    void ResetToAny();

    void Change() override;
    TDropDownPart* GetDropDownControl() override;
    std::int32_t GetItemImageIndex(std::int32_t) override { return -1; }
    void DropDown(bool track) override;
    void CloseUp(bool accept) override;
    void MoveSelection(std::int32_t delta) override;
    void SelectEdge(bool first) override;

private:
    friend class TZemOutlookFoldersCheckBoxTreeView;
    void SetFolderLocation(const std::string& location) { folderLocation_ = location; }
    void StoreSelectedFolder(const std::string& folder) { selectedFolder_ = folder; }

    std::unique_ptr<TZemOutlookFoldersCheckBoxTreeView> tree_;
    std::string selectedFolder_;
    std::string folderPath_;
    std::string identityName_;
    std::string folderLocation_;
    std::string hint_;
    bool resetting_ = false;
};

// The process-wide images of the folder tree (empty when the picture cannot be read).
TIconList& OutlookFolderImages();

}  // namespace toolkit
