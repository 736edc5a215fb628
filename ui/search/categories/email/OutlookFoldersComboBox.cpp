#include "search/categories/email/OutlookFoldersComboBox.h"

#include <algorithm>
#include <functional>

#include "crawlers/mail/MailIndexingSupport.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "crawlers/mail/OutlookExpressIndexing.h"
#include "crawlers/mail/ThunderbirdCrawler.h"
#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "mapi/MapiBinding.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/oe/OutlookExpressStore.h"
#include "toolkit/render/GraphicalObject.h"

namespace search::email {

using namespace toolkit;

namespace {

constexpr char kImagesResource[] = "OUTLOOKFOLDERSIMAGES";
constexpr std::int32_t kImageCount = 17;

// Restores the screen's cursor when it goes, also after an exception.
class THourglass {
public:
    THourglass() : m_saved(gui::GetScreenCursor()) {
        gui::SetScreenCursor(gui::TCursor::crHourGlass);
    }
    ~THourglass() { gui::SetScreenCursor(m_saved); }

private:
    gui::TCursor m_saved;
};

class TFlagSetter {
public:
    explicit TFlagSetter(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TFlagSetter() { m_flag = false; }

private:
    bool& m_flag;
};

std::string FirstAtAsBackslashes(std::string text) {
    const std::size_t at = text.find('@');
    if (at != std::string::npos) {
        text.replace(at, 1, "\\\\");
    }
    return text;
}

// An Outlook folder as listed: its node's caption, value and image, and its kept sub-folders.
struct TOutlookFolderEntry {
    std::string caption;
    std::string value;
    std::int32_t image = kFolderImageFolder;
    std::vector<TOutlookFolderEntry> children;
};

std::int32_t OutlookFolderImage(std::int32_t special, MailReaders::TMapiFolderType kind) {
    switch (special) {
        case 1:
            return kFolderImageInbox;
        case 2:
            return kFolderImageSentItems;
        case 3:
            return kFolderImageOutbox;
        case 4:
            return kFolderImageDeletedItems;
        default:
            break;
    }
    switch (kind) {
        case MailReaders::mftCalendar:
            return kFolderImageCalendar;
        case MailReaders::mftContacts:
            return kFolderImageContacts;
        case MailReaders::mftJournal:
            return kFolderImageJournal;
        case MailReaders::mftNotes:
            return kFolderImageNotes;
        case MailReaders::mftTasks:
            return kFolderImageTasks;
        default:
            return kFolderImageFolder;
    }
}

// The sub-folders of a folder, sorted by name; a folder stays when it kept a descendant, or
// when it holds mail (or anything but appointments, contacts, journals, notes and tasks) and
// is not the outbox. Folders that raise a messaging error are left out.
std::vector<TOutlookFolderEntry> ListOutlookFolders(MailReaders::TZemMapiFolder& folder,
                                                    std::int32_t depth) {
    std::vector<TOutlookFolderEntry> kept;
    constexpr std::int32_t kMaxDepth = 64;
    if (depth >= kMaxDepth) {
        return kept;
    }
    MailReaders::TZemMapiSubFolders& subFolders = folder.GetSubFolders();
    std::vector<std::pair<std::string, MailReaders::TZemMapiFolder*>> named;
    for (std::int32_t i = 0; i < subFolders.GetCount(); ++i) {
        try {
            MailReaders::TZemMapiFolder* sub = subFolders.GetFolder(i);
            named.emplace_back(sub->GetDisplayName(), sub);
        } catch (const MailReaders::EZemMapiError&) {
        }
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [name, sub] : named) {
        try {
            TOutlookFolderEntry entry;
            entry.caption = name;
            entry.value = sub->GetPath();
            const std::int32_t special = sub->GetSpecialFolderKind();
            const MailReaders::TMapiFolderType kind = sub->GetFolderKind();
            entry.image = OutlookFolderImage(special, kind);
            entry.children = ListOutlookFolders(*sub, depth + 1);
            const bool mailLike =
                kind == MailReaders::mftMail || kind == MailReaders::mftNotSpecified;
            if (!entry.children.empty() || (special != 3 && mailLike)) {
                kept.push_back(std::move(entry));
            }
        } catch (const MailReaders::EZemMapiError&) {
        }
    }
    return kept;
}

}  // namespace

TIconList& OutlookFolderImages() {
    static TIconList list = [] {
        TIconList images(16, 16);
        gui::TBitmap strip;
        if (LoadGlyphResource(kImagesResource, strip) && strip.Height() >= 16 &&
            strip.Width() >= 16 * kImageCount) {
            for (std::int32_t i = 0; i < kImageCount; ++i) {
                gui::TBitmap part;
                part.AssignPart(strip, i * 16, 0, 16, 16);
                part.transparent = true;
                part.transparentColor = gui::clFuchsia;
                gui::TIcon icon;
                icon.FromBitmap(part);
                images.Add(icon);
            }
        }
        return images;
    }();
    return list;
}

// ---- the tree ----

TZemOutlookFoldersCheckBoxTreeView::TZemOutlookFoldersCheckBoxTreeView(
    TZemOutlookFoldersComboBox& combo)
    : m_combo(combo) {
    m_popup.SetContent(m_tree.View().NativeWidget());
    m_popup.SetSizeGrip(true);
    m_popup.SetMinimumSize(kMinimumSize, kMinimumSize);
    m_popup.onResized = [this](std::int32_t width, std::int32_t height) {
        m_width = width;
        m_height = height;
    };
    m_tree.onChange = [this](TCheckboxTreeView&, TTreeNode* node) { SelectionChanged(node); };
    m_tree.onDblClick = [this](TCheckboxTreeView&, TTreeNode&) { ChooseSelected(true); };
}

TZemOutlookFoldersCheckBoxTreeView::~TZemOutlookFoldersCheckBoxTreeView() {
    m_tree.onChange = nullptr;
    m_popup.SetContent(nullptr);
}

void TZemOutlookFoldersCheckBoxTreeView::SetSize(std::int32_t width, std::int32_t height) {
    m_width = std::max(kMinimumSize, width);
    m_height = std::max(kMinimumSize, height);
}

const TFolderNodeData* TZemOutlookFoldersCheckBoxTreeView::DataOf(const TTreeNode& node) const {
    return static_cast<const TFolderNodeData*>(node.data);
}

std::vector<TTreeNode*> TZemOutlookFoldersCheckBoxTreeView::DataNodes() const {
    std::vector<TTreeNode*> nodes;
    for (TTreeNode* node : m_tree.NodesInOrder()) {
        if (node->data != nullptr) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

TTreeNode* TZemOutlookFoldersCheckBoxTreeView::FindByValue(const std::string& value) const {
    for (TTreeNode* node : DataNodes()) {
        if (DataOf(*node)->value == value) {
            return node;
        }
    }
    return nullptr;
}

TTreeNode& TZemOutlookFoldersCheckBoxTreeView::AddNode(TTreeNode* parent,
                                                       const std::string& caption,
                                                       std::int32_t image, TFolderNodeData data) {
    TTreeNode& node = m_tree.AddNode(parent, caption, kStateEmpty);
    m_data.push_back(std::make_unique<TFolderNodeData>(std::move(data)));
    node.data = m_data.back().get();
    m_tree.SetImageIndex(node, image);
    return node;
}

void TZemOutlookFoldersCheckBoxTreeView::EnsureLoaded() {
    if (m_loaded || m_loading) {
        return;
    }
    const TFlagSetter loading(m_loading);
    TIconList& images = OutlookFolderImages();
    m_tree.SetImages(images.Count() > 0 ? &images : nullptr);
    LoadFolders();
    m_loaded = true;
}

void TZemOutlookFoldersCheckBoxTreeView::LoadFolders() {
    const THourglass hourglass;
    TTreeNode& root = AddNode(nullptr, kAnyFolderCaption, kFolderImageFolder,
                              {kAnyFolderCaption, kAnyFolderCaption, false, {}});
    try {
        TTreeNode& outlook = AddNode(&root, kOutlookCaption, kFolderImageOutlook,
                                     {kOutlookCaption, kOutlookCaption, false, {}});
        LoadOutlook(outlook);
        TTreeNode& express = AddNode(&root, kOutlookExpressCaption, kFolderImageOutlookExpress,
                                     {kOutlookExpressCaption, kOutlookExpressCaption, false, {}});
        LoadOutlookExpress(express);
        if (Readers::IsThunderbirdInstalled()) {
            TTreeNode& thunderbird = AddNode(&root, kThunderbirdCaption, kFolderImageThunderbird,
                                             {kThunderbirdCaption, kThunderbirdCaption, false, {}});
            LoadThunderbird(thunderbird);
        }
        if (Readers::IsEudoraAvailable()) {
            TTreeNode& eudora = AddNode(&root, kEudoraCaption, kFolderImageEudora,
                                        {kEudoraCaption, kEudoraCaption, false, {}});
            LoadEudora(eudora);
        }
    } catch (const std::exception&) {
        // A reader that fails ends the loading with what is there.
    }
    // Every folder shows: the keys step through the nodes in the order the tree shows them.
    for (TTreeNode* node : m_tree.NodesInOrder()) {
        m_tree.View().Expand(node->view);
    }
    m_tree.Select(root);
}

void TZemOutlookFoldersCheckBoxTreeView::LoadOutlook(TTreeNode& clientNode) {
    if (!Crawlers::IsOutlookAvailable()) {
        m_tree.SetStateIndex(clientNode, kStateUncheckedDisabled);
        return;
    }
    MailReaders::TZemMapiSession session;
    if (!session.TryLogon()) {
        return;
    }
    MailReaders::TZemMsgStores& stores = session.GetMsgStores();
    std::vector<std::pair<std::string, MailReaders::TZemMsgStore*>> named;
    std::pair<std::string, MailReaders::TZemMsgStore*> defaultStore{std::string(), nullptr};
    for (std::int32_t i = 0; i < stores.GetCount(); ++i) {
        try {
            MailReaders::TZemMsgStore* store = stores.GetStore(i);
            if (store->IsPublicFolderStore()) {
                continue;
            }
            if (store->IsDefault()) {
                defaultStore = {store->GetDisplayName(), store};
            } else {
                named.emplace_back(store->GetDisplayName(), store);
            }
        } catch (const MailReaders::EZemMapiError&) {
        }
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (defaultStore.second != nullptr) {
        named.insert(named.begin(), defaultStore);
    }
    const std::function<void(TTreeNode&, const std::vector<TOutlookFolderEntry>&)> add =
        [&](TTreeNode& parent, const std::vector<TOutlookFolderEntry>& entries) {
            for (const TOutlookFolderEntry& entry : entries) {
                TTreeNode& node = AddNode(&parent, entry.caption, entry.image,
                                          {entry.value, entry.value, false, {}});
                add(node, entry.children);
            }
        };
    for (auto& [name, store] : named) {
        try {
            MailReaders::TZemMapiFolder* top = store->GetIPMSubtree();
            if (top == nullptr) {
                continue;
            }
            const std::string path = "\\\\" + name + "\\";
            const std::vector<TOutlookFolderEntry> folders = ListOutlookFolders(*top, 0);
            TTreeNode& storeNode =
                AddNode(&clientNode, name,
                        store == defaultStore.second ? kFolderImageDefaultStore : kFolderImageStore,
                        {path, path, false, {}});
            add(storeNode, folders);
        } catch (const MailReaders::EZemMapiError&) {
        }
    }
}

void TZemOutlookFoldersCheckBoxTreeView::LoadOutlookExpress(TTreeNode& clientNode) {
    if (!Crawlers::IsOutlookExpressAvailable()) {
        m_tree.SetStateIndex(clientNode, kStateUncheckedDisabled);
        return;
    }
    Readers::TDBXFileReader reader;
    vcl::TStringList ids;
    reader.GetIdentities(ids);
    const std::string defaultId = reader.GetDefaultIdentityID();
    for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
        const std::string id = ids.Get(i);
        if (reader.IdentityHasPassword(id) && id != defaultId) {
            continue;
        }
        const std::string user = reader.GetIdentityUserName(id);
        const std::string identityValue = "@" + user + "\\";
        TTreeNode& identity = AddNode(&clientNode, user, kFolderImageStore,
                                      {identityValue, identityValue, false, {}});
        const std::size_t before = reader.RootFolders.size();
        try {
            reader.LoadFolders(Readers::TDBXFileReader::GetFoldersFileName(reader.GetStoreRoot(id)),
                               true);
        } catch (const std::exception&) {
            continue;  // a damaged folder database lists nothing of its identity
        }
        const std::function<void(TTreeNode&, const Readers::TOutlookExpressFolder&)> add =
            [&](TTreeNode& parent, const Readers::TOutlookExpressFolder& folder) {
                if (folder.Name == kOEDeletedItemsName || folder.Name == kOEBulkMailName) {
                    return;
                }
                const std::string path = Readers::GetOutlookExpressFolderPath(folder);
                const std::string value = "@" + user + "\\" + path;
                TTreeNode& node = AddNode(
                    &parent, folder.Name, kFolderImageFolder,
                    {value, value, false, Crawlers::OutlookExpressLocationFolder(path) + "/"});
                for (const auto& sub : folder.SubFolders) {
                    add(node, *sub);
                }
            };
        for (std::size_t f = before; f < reader.RootFolders.size(); ++f) {
            add(identity, *reader.RootFolders[f]);
        }
    }
}

void TZemOutlookFoldersCheckBoxTreeView::LoadThunderbird(TTreeNode& clientNode) {
    Readers::TThunderbirdProfiles profiles;
    std::string defaultName;
    Readers::ReadThunderbirdProfiles(profiles, defaultName);
    const auto profile = profiles.find(defaultName);
    if (profile == profiles.end()) {
        m_tree.SetStateIndex(clientNode, kStateUncheckedDisabled);
        return;
    }
    Readers::TTBFolderTree folders(profile->second);
    const std::function<void(TTreeNode&, const Readers::TTBFolder&)> add =
        [&](TTreeNode& parent, const Readers::TTBFolder& folder) {
            // The messages of the folder lie in the index under the crawler's location folder.
            TTreeNode& node =
                AddNode(&parent, folder.GetName(), kFolderImageFolder,
                        {folder.GetPath(), "thunderbird:" + folder.GetPath(), true,
                         Crawlers::ThunderbirdFolderLocation(folder.GetPath()) + "/"});
            for (const auto& sub : folder.SubFolders) {
                add(node, *sub);
            }
        };
    for (const auto& root : folders.Roots) {
        add(clientNode, *root);
    }
}

void TZemOutlookFoldersCheckBoxTreeView::LoadEudora(TTreeNode& clientNode) {
    Readers::TEudoraFolderTree folders(Readers::GetEudoraMailFolder(std::string()));
    const std::function<void(TTreeNode&, const Readers::TEudoraFolder&)> add =
        [&](TTreeNode& parent, const Readers::TEudoraFolder& folder) {
            TTreeNode& node =
                AddNode(&parent, folder.GetName(), kFolderImageFolder,
                        {folder.GetPath(), "Eudora:" + folder.GetPath(), true,
                         "eudora:" + Crawlers::MailLocationFolder(folder.GetPath()) + "/"});
            for (const auto& sub : folder.SubFolders) {
                add(node, *sub);
            }
        };
    for (const auto& root : folders.Roots) {
        add(clientNode, *root);
    }
}

void TZemOutlookFoldersCheckBoxTreeView::ChooseSelected(bool close) {
    TTreeNode* node = m_tree.Selected();
    if (node == nullptr || node->data == nullptr) {
        return;
    }
    const TFolderNodeData& data = *DataOf(*node);
    m_combo.SetSelectedFolder(data.value);
    m_combo.SetFolderLocation(data.location);
    m_combo.SetDisplayPath(data.twoStrings ? data.displayPath : m_combo.SelectedFolder());
    m_combo.SetHint(m_combo.Text());
    m_combo.StoreSelectedFolder(m_combo.Text());
    m_combo.SetDroppedDown(!close);
}

void TZemOutlookFoldersCheckBoxTreeView::SelectionChanged(TTreeNode* node) {
    if (m_loading || node == nullptr) {
        return;
    }
    const bool close = !m_combo.chooseByDblClick && m_tree.View().PrimaryPressInProgress();
    ChooseSelected(close);
}

void TZemOutlookFoldersCheckBoxTreeView::ShowAt(std::int32_t screenLeft, std::int32_t screenTop) {
    EnsureLoaded();
    m_popup.ShowAt(gui::Bounds(screenLeft, screenTop, m_width, m_height));
}

void TZemOutlookFoldersCheckBoxTreeView::Hide() {
    m_popup.Hide();
}

void TZemOutlookFoldersCheckBoxTreeView::KeyDown(std::uint16_t& key, gui::TShiftState) {
    // The tree's own keys: the selection moves (and is followed into the combo), nodes fold
    // and unfold.
    using TKey = platform::TreeView::Key;
    TKey treeKey = TKey::up;
    switch (key) {
        case gui::VK_UP:
            treeKey = TKey::up;
            break;
        case gui::VK_DOWN:
            treeKey = TKey::down;
            break;
        case gui::VK_LEFT:
            // The root is never folded (and has no parent to go to).
            if (m_tree.Count() > 0 && m_tree.Selected() == &m_tree.Root(0)) {
                key = 0;
                return;
            }
            treeKey = TKey::left;
            break;
        case gui::VK_RIGHT:
            treeKey = TKey::right;
            break;
        case gui::VK_PRIOR:
            treeKey = TKey::pageUp;
            break;
        case gui::VK_NEXT:
            treeKey = TKey::pageDown;
            break;
        case gui::VK_HOME:
            treeKey = TKey::home;
            break;
        case gui::VK_END:
            treeKey = TKey::end;
            break;
        default:
            return;
    }
    key = 0;
    m_tree.View().PressKey(treeKey);
}

void TZemOutlookFoldersCheckBoxTreeView::KeyPress(char32_t& key) {
    // The tree's own handling first (a letter finds the next node that begins with it); Space
    // then chooses the selected node and closes.
    const bool space = key == U' ';
    m_tree.View().TypeCharacter(key);
    key = 0;
    if (space) {
        ChooseSelected(true);
    }
}

std::vector<TTreeNode*> TZemOutlookFoldersCheckBoxTreeView::VisibleDataNodes() {
    std::vector<TTreeNode*> nodes;
    for (TTreeNode* node : DataNodes()) {
        bool shown = true;
        for (TTreeNode* parent = node->parent; parent != nullptr && shown;
             parent = parent->parent) {
            shown = m_tree.View().IsExpanded(parent->view);
        }
        if (shown) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

// ---- the combo ----

TZemOutlookFoldersComboBox::TZemOutlookFoldersComboBox() {
    SetFlat(false);
    SetListStyle(true);
    SetVirtualItems(true);
}

TZemOutlookFoldersComboBox::~TZemOutlookFoldersComboBox() {
    m_resetting = true;
    if (m_tree != nullptr) {
        m_tree->Hide();
    }
}

void TZemOutlookFoldersComboBox::SetSelectedFolder(const std::string& folder) {
    if (folder != m_selectedFolder) {
        m_selectedFolder = folder;
        Change();
    }
}

void TZemOutlookFoldersComboBox::Change() {
    const std::string shown = FirstAtAsBackslashes(m_selectedFolder);
    m_hint = shown;
    SetText(shown);
    TCustomFlatComboBox::Change();
}

void TZemOutlookFoldersComboBox::SetDisplayPath(const std::string& path) {
    if (path == m_folderPath) {
        return;
    }
    m_folderPath = path;
    if (!path.empty() && path[0] == '@') {
        const std::size_t slash = path.find('\\');
        m_identityName = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        m_folderPath = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    } else {
        m_identityName.clear();
    }
    Change();
}

TZemOutlookFoldersCheckBoxTreeView& TZemOutlookFoldersComboBox::TreeView() {
    if (m_tree == nullptr) {
        m_tree = std::make_unique<TZemOutlookFoldersCheckBoxTreeView>(*this);
        m_tree->SetSize(treeViewWidth >= 1 ? treeViewWidth : Width(),
                        treeViewHeight >= 1 ? treeViewHeight : 300);
    }
    return *m_tree;
}

TDropDownPart* TZemOutlookFoldersComboBox::GetDropDownControl() {
    return &TreeView();
}

void TZemOutlookFoldersComboBox::DropDown(bool track) {
    if (m_resetting) {
        return;
    }
    if (m_tree != nullptr) {
        // A size set since the tree was made.
        m_tree->SetSize(treeViewWidth >= 1 ? treeViewWidth : Width(),
                        treeViewHeight >= 1 ? treeViewHeight : 300);
    }
    TCustomFlatComboBox::DropDown(track);
    m_hint.clear();
}

void TZemOutlookFoldersComboBox::CloseUp(bool accept) {
    TCustomFlatComboBox::CloseUp(accept);
    if (m_tree != nullptr) {
        // A size the user dragged survives the next drop-down and the settings.
        treeViewHeight = m_tree->Height();
        treeViewWidth = m_tree->Width();
    }
}

void TZemOutlookFoldersComboBox::MoveSelection(std::int32_t delta) {
    TZemOutlookFoldersCheckBoxTreeView& tree = TreeView();
    tree.EnsureLoaded();
    // The nodes the tree shows: a folded node's folders are passed over.
    const std::vector<TTreeNode*> nodes = tree.VisibleDataNodes();
    if (nodes.empty()) {
        return;
    }
    TTreeNode* found = nullptr;
    if (!m_selectedFolder.empty()) {
        auto at = std::find(nodes.begin(), nodes.end(), tree.Tree().Selected());
        std::ptrdiff_t index = at == nodes.end() ? 0 : at - nodes.begin();
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(nodes.size()) - 1;
        index = std::clamp<std::ptrdiff_t>(index + delta, 0, last);
        found = nodes[static_cast<std::size_t>(index)];
    } else {
        for (TTreeNode* node : nodes) {
            if (tree.DataOf(*node)->value != kAnyFolderCaption) {
                found = node;
                break;
            }
        }
    }
    if (found != nullptr && found != tree.Tree().Selected()) {
        tree.Tree().Select(*found);
        SetSelectedFolder(tree.DataOf(*found)->value);
    }
}

void TZemOutlookFoldersComboBox::SelectEdge(bool first) {
    TZemOutlookFoldersCheckBoxTreeView& tree = TreeView();
    tree.EnsureLoaded();
    const std::vector<TTreeNode*> nodes = tree.VisibleDataNodes();
    if (!nodes.empty()) {
        // The first or last node is chosen in the tree as the arrows choose theirs.
        TTreeNode* edge = first ? nodes.front() : nodes.back();
        if (edge != tree.Tree().Selected()) {
            tree.Tree().Select(*edge);
        }
        SetSelectedFolder(tree.DataOf(*edge)->value);
    }
}

void TZemOutlookFoldersComboBox::ResetToAny() {
    const TFlagSetter resetting(m_resetting);
    SetSelectedFolder(kAnyFolderCaption);
    m_folderLocation.clear();
    if (m_tree != nullptr) {
        CloseUp(false);
        if (m_tree->Tree().Count() > 0) {
            m_tree->Tree().Select(m_tree->Tree().Root(0));
        }
        m_tree->Hide();
        CloseUp(false);
    }
    m_folderPath = kAnyFolderCaption;
    m_identityName.clear();
}

}  // namespace search::email
