/*
 * Runs the options page where the user picks the mail folders and contact sources to index.
 * LoadSettings fills the contact boxes at once and arms LoadTimer; the folder tree is read from
 * the mail clients on a later tick, once the panel is visible. Clicks in the tree change node
 * states, after which the group states and the remembered snapshots are brought up to date. Saving
 * turns the tree back into included and excluded path lists per client, plus one on/off setting
 * for each. Outlook nodes point into strings owned by m_paths, and the snapshots are keyed by node
 * address, so both depend on the nodes staying where they are.
 */
#include "app/options/OptionEmailsFrm.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Zem/ErrorLog.h"
#include "app/options/OptionsDialog.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "crawlers/mail/OutlookSources.h"
#include "mapi/MapiBinding.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace App {

namespace forms = platform::forms;
using toolkit::TTreeNode;

// These texts are also keys: SaveFolderSettings recognises a client by its root's text, so a
// changed or translated label has to change in both places. The Outlook Express text begins with
// the Outlook text, so the Outlook root must be matched by equality and not by prefix.
const char TOptionEmailsFrm::kOutlookRoot[] = "Microsoft Outlook";
const char TOptionEmailsFrm::kOutlookExpressRoot[] = "Microsoft Outlook Express";
const char TOptionEmailsFrm::kThunderbirdRoot[] = "Mozilla Thunderbird";
const char TOptionEmailsFrm::kEudoraRoot[] = "Eudora";

namespace {

constexpr std::int32_t kUnchecked = toolkit::kStateUnchecked;
constexpr std::int32_t kChecked = toolkit::kStateChecked;
constexpr std::int32_t kMixed = toolkit::kStateMixed;
constexpr std::int32_t kDisabled = toolkit::kStateUncheckedDisabled;
// A folder kept on an IMAP server without a local copy.
constexpr char kServerOnlyMark[] = " (*)";

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

// Tells the nodes the user can switch from those that are merely shown. Group clicks and saving
// both ask it, so a disabled node keeps its state and gets into neither filter list.
bool Choosable(std::int32_t state) {
    return state == kUnchecked || state == kChecked || state == kMixed;
}

bool LessText(const std::string& a, const std::string& b) {
    return vcl::CompareText(a, b) < 0;
}

// The result borrows from the unique_ptrs, so it is valid only while the folder tree that owns
// them lives. The stable sort keeps the source order of names that CompareText finds equal.
template <typename Folder>
std::vector<Folder*> SortedByName(const std::vector<std::unique_ptr<Folder>>& folders) {
    std::vector<Folder*> sorted;
    for (const auto& folder : folders) {
        sorted.push_back(folder.get());
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](Folder* a, Folder* b) { return LessText(a->GetName(), b->GetName()); });
    return sorted;
}

// Visits parents before their children and leaves out the node itself. The callback may change
// states but must not add or remove children, because the loops are iterating over those vectors.
void ForEachDescendant(TTreeNode& node, const std::function<void(TTreeNode&)>& fn) {
    for (auto& child : node.children) {
        fn(*child);
        ForEachDescendant(*child, fn);
    }
}

// An Outlook folder as the tree will show it, decided before it is added (a node that keeps no
// mail folder is dropped).
struct TPendingFolder {
    std::string text;
    std::string path;
    // Remains disabled unless PendingFolder finds the folder choosable, so a calendar kept for the
    // mail folders below it is visible but cannot be ticked.
    std::int32_t state = kDisabled;
    std::int32_t image = 2;
    std::vector<TPendingFolder> children;
};

// Fills out with the folder and its kept subfolders, and returns whether the folder deserves a
// node. An EZemMapiError from the folder's own properties leaves this call; the recursive caller
// catches it and drops just that branch, while for a store's top folder it reaches
// AddOutlookStores.
bool PendingFolder(MailReaders::TZemMapiFolder& folder, bool index, TPendingFolder& out) {
    out.text = folder.GetDisplayName();
    out.path = folder.GetPath();
    const std::int32_t special = folder.GetSpecialFolderKind();
    const MailReaders::TMapiFolderType kind = folder.GetFolderKind();
    // The special kind is tested before the folder type, so the outbox gets its own image and no
    // checkbox even if its type is mail.
    const bool outbox = special == 3;
    bool choosable = false;
    if (special == 1) {
        out.image = 5, choosable = true;
    } else if (special == 2) {
        out.image = 6, choosable = true;
    } else if (special == 4) {
        out.image = 7, choosable = true;
    } else if (outbox) {
        out.image = 13;
    } else if (kind == MailReaders::mftCalendar) {
        out.image = 8;
    } else if (kind == MailReaders::mftContacts) {
        out.image = 9;
    } else if (kind == MailReaders::mftJournal) {
        out.image = 11;
    } else if (kind == MailReaders::mftNotes) {
        out.image = 12;
    } else if (kind == MailReaders::mftTasks) {
        out.image = 14;
    } else {
        // A folder without a stated type counts as mail, here and in the return value below. It
        // keeps the default image 2.
        choosable = kind == MailReaders::mftMail || kind == MailReaders::mftNotSpecified;
    }
    if (choosable) {
        // While Outlook mail indexing is off the stored filters are not consulted, and the
        // choosable folders start unchecked.
        out.state = index && Crawlers::IsOutlookFolderIndexed(folder) ? kChecked : kUnchecked;
    }
    MailReaders::TZemMapiSubFolders& subs = folder.GetSubFolders();
    std::vector<MailReaders::TZemMapiFolder*> sorted;
    for (std::int32_t i = 0; i < subs.GetCount(); ++i) {
        sorted.push_back(subs.GetFolder(i));
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
        return LessText(a->GetDisplayName(), b->GetDisplayName());
    });
    for (MailReaders::TZemMapiFolder* sub : sorted) {
        // A fresh child for each subfolder means that a read failing halfway discards only that
        // half-filled entry, and its siblings are still added.
        TPendingFolder child;
        try {
            if (PendingFolder(*sub, index, child)) {
                out.children.push_back(std::move(child));
            }
        } catch (const MailReaders::EZemMapiError&) {
            // A folder that cannot be read is left out.
        }
    }
    const bool mail = kind == MailReaders::mftMail || kind == MailReaders::mftNotSpecified;
    // A calendar without kept children returns false and disappears; the same calendar with one
    // mail folder below it returns true and stays as a disabled parent. The outbox likewise
    // survives only through its children.
    return !out.children.empty() || (!outbox && mail);
}

}  // namespace

TOptionEmailsFrm::TOptionEmailsFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 210),
      m_emailsGroup(&m_panel, "E-mails"),
      m_contactsGroup(&m_panel, "Contacts"),
      m_treeHost(&m_emailsGroup),
      TreeInfoLbl(&m_emailsGroup, "Index the e-mails of the checked folders:"),
      LoadingLbl(&m_emailsGroup, "Loading the mail folders..."),
      OfflineThunderbirdMessagesLabel(
          &m_emailsGroup,
          "(*) Only the messages kept on this computer of these folders are indexed."),
      EmailsRefreshBtn(&m_emailsGroup, "Update the e-mail index now"),
      OutlookBtn(&m_contactsGroup, "Index my &Outlook contacts"),
      LocalContactsOnlyBtn(&m_contactsGroup, "&Local contacts only"),
      AllContactsBtn(&m_contactsGroup, "Also the &global address list"),
      WABBtn(&m_contactsGroup, "Index my &address book"),
      ThunderbirdContactsBtn(&m_contactsGroup, "Index my &Thunderbird address books"),
      ContactsRefreshBtn(&m_contactsGroup, "Update the contacts index now"),
      LoadTimer(100) {
    // In a wizard page (less high, no refresh links) the tree is shorter.
    const std::int32_t left = inSetupWizard ? 10 : 60;
    const std::int32_t treeHeight = inSetupWizard ? 140 : 170;
    const std::int32_t treeTop = m_emailsGroup.ClientTop() + 20;
    // The group box holds the tree and the rows around it: 140 + 72 = 212 in the wizard, 170 + 94
    // = 264 otherwise. The contacts box then starts at 224 or 276, which leaves a gap of 8 below
    // the first box.
    const std::int32_t emailsHeight = treeHeight + (inSetupWizard ? 72 : 94);
    m_emailsGroup.SetBounds(4, 4, kPageWidth - 8, emailsHeight);
    TreeInfoLbl.SetBounds(left, m_emailsGroup.ClientTop(), kPageWidth - left - 20, 18);
    m_treeHost.SetBounds(left, treeTop, kPageWidth - left - 24, treeHeight);
    forms::PlaceNativeWidget(FolderTreeView.View().NativeWidget(), &m_treeHost, 0, 0,
                             m_treeHost.Width(), m_treeHost.Height());
    LoadingLbl.SetBounds(left + 10, treeTop + 20, 300, 18);
    OfflineThunderbirdMessagesLabel.SetBounds(left, treeTop + treeHeight + 4,
                                              kPageWidth - left - 20, 18);
    // Stays hidden until AddThunderbirdFolders meets a folder that needs the explanation.
    OfflineThunderbirdMessagesLabel.SetVisible(false);
    EmailsRefreshBtn.SetBounds(left, treeTop + treeHeight + 24, 300, 20);
    m_contactsGroup.SetBounds(4, 12 + emailsHeight, kPageWidth - 8, inSetupWizard ? 136 : 142);
    std::int32_t top = m_contactsGroup.ClientTop();
    OutlookBtn.SetBounds(left, top, 300, 22);
    LocalContactsOnlyBtn.SetBounds(left + 20, top + 22, 260, 22);
    AllContactsBtn.SetBounds(left + 20, top + 44, 260, 22);
    WABBtn.SetBounds(left, top + 66, 300, 22);
    ThunderbirdContactsBtn.SetBounds(left, top + 88, 300, 22);
    ContactsRefreshBtn.SetBounds(left + 240, top + 66, 200, 20);
    EmailsRefreshBtn.SetVisible(!inSetupWizard);
    ContactsRefreshBtn.SetVisible(!inSetupWizard);

    FolderTreeView.onStateImageClick = [this](toolkit::TCheckboxTreeView&, TTreeNode& node) {
        FolderTreeViewStateImageClick(node);
    };
    LoadTimer.onTimer = [this] { LoadTimerTimer(); };
    onRefreshNow = [](bool emails) {
        RefreshLinkClicked(emails ? TRefreshLink::kEmails : TRefreshLink::kContacts);
    };
    // Keeps the two sub-choices enabled only while the Outlook box is checked. LoadSettings calls
    // this handler directly as well, so it must work without a real click.
    OutlookBtn.onClick = [this] {
        LocalContactsOnlyBtn.SetEnabled(OutlookBtn.Checked());
        AllContactsBtn.SetEnabled(OutlookBtn.Checked());
    };
    // The folder choice is stored before the refresh is requested, so that the request comes after
    // the settings the user sees. The contact boxes are not saved here. Before the tree is built
    // nothing is stored, yet the refresh is still requested.
    EmailsRefreshBtn.onClick = [this] {
        ShowRefreshNowNotice();
        SaveFolderSettings();
        if (onRefreshNow) {
            onRefreshNow(true);
        }
    };
    // The counterpart for contacts: it stores the contact boxes alone and passes false, leaving
    // any unsaved folder choice untouched.
    ContactsRefreshBtn.onClick = [this] {
        ShowRefreshNowNotice();
        SaveContactSettings();
        if (onRefreshNow) {
            onRefreshNow(false);
        }
    };
}

TOptionEmailsFrm::~TOptionEmailsFrm() = default;

// Gives the options dialog a class name and a factory. Pages made through it take the declared
// default for inSetupWizard.
toolkit::TOptionPageClass TOptionEmailsFrm::PageClass() {
    return {"TOptionEmailsFrm",
            [](forms::TContainer* owner) -> std::unique_ptr<toolkit::IOptionPage> {
                return std::make_unique<TOptionEmailsFrm>(owner);
            }};
}

bool TOptionEmailsFrm::IsAddressBookAvailable() {
    return Crawlers::IsAddressBookAvailable();
}

// This changes the stored settings and not just the boxes: a source that is absent now is switched
// off, and its return alone does not switch it on again. The global address list setting is left
// as it was.
void TOptionEmailsFrm::DisableUnavailableContactSources() {
    if (!IsAddressBookAvailable()) {
        User().SetBoolean(UserKeys::IndexContactsOutlookExpress, false);
    }
    if (!Crawlers::IsOutlookAvailable()) {
        User().SetBoolean(UserKeys::IndexContactsOutlook, false);
    }
    if (!Readers::IsThunderbirdContactsAvailable()) {
        User().SetBoolean(UserKeys::IndexContactsThunderbird, false);
    }
}

void TOptionEmailsFrm::LoadSettings() {
    // Until LoadFolderTree sets this again, SaveFolderSettings writes nothing, so closing the page
    // early cannot replace the stored filters with an empty choice.
    m_folderLoaded = false;
    m_treeHost.SetVisible(false);
    TreeInfoLbl.SetVisible(false);
    LoadingLbl.SetVisible(true);
    const bool outlook = Crawlers::IsOutlookAvailable();
    const bool addressBook = IsAddressBookAvailable();
    const bool thunderbirdContacts = Readers::IsThunderbirdContactsAvailable();
    OutlookBtn.SetEnabled(outlook);
    LocalContactsOnlyBtn.SetEnabled(outlook);
    AllContactsBtn.SetEnabled(outlook);
    WABBtn.SetEnabled(addressBook);
    ThunderbirdContactsBtn.SetEnabled(thunderbirdContacts);
    // Only the contact sources this desktop has are offered: the others are not shown, and the
    // Thunderbird box takes the first place left.
    OutlookBtn.SetVisible(outlook);
    LocalContactsOnlyBtn.SetVisible(outlook);
    AllContactsBtn.SetVisible(outlook);
    WABBtn.SetVisible(addressBook);
    // The three Outlook rows take 3 x 22 = 66 pixels. Without Outlook but with an address book,
    // the address book moves to offset 0 and Thunderbird to 22; with Outlook and no address book,
    // Thunderbird sits at 66.
    const std::int32_t contactsTop = m_contactsGroup.ClientTop() + (outlook ? 66 : 0);
    WABBtn.SetBounds(WABBtn.Left(), contactsTop, WABBtn.Width(), WABBtn.Height());
    ThunderbirdContactsBtn.SetBounds(
        ThunderbirdContactsBtn.Left(), contactsTop + (addressBook ? 22 : 0),
        ThunderbirdContactsBtn.Width(), ThunderbirdContactsBtn.Height());
    // Eudora counts here although it has no contacts box, because its mail folders alone give the
    // refresh something to do.
    const bool any = outlook || addressBook || thunderbirdContacts || Readers::IsEudoraAvailable();
    EmailsRefreshBtn.SetEnabled(any);
    ContactsRefreshBtn.SetEnabled(any);

    // Has to run before the boxes are read below, so that a source that is not available comes up
    // unchecked.
    DisableUnavailableContactSources();
    WABBtn.SetChecked(User().GetBoolean(UserKeys::IndexContactsOutlookExpress));
    OutlookBtn.SetChecked(User().GetBoolean(UserKeys::IndexContactsOutlook));
    ThunderbirdContactsBtn.SetChecked(User().GetBoolean(UserKeys::IndexContactsThunderbird));
    // One stored flag drives both choices, so exactly one of them is set on loading.
    const bool gal = User().GetBoolean(UserKeys::IndexContactsOutlookGAL);
    AllContactsBtn.SetChecked(gal);
    LocalContactsOnlyBtn.SetChecked(!gal);
    // The sub-choices were enabled above on availability alone. Running the handler greys them out
    // again when the Outlook box was loaded unchecked.
    if (outlook) {
        OutlookBtn.onClick();
    }
    // The folder tree is left to the timer, so this method returns with the loading text showing
    // in the tree's place.
    LoadTimer.SetEnabled(true);
}

void TOptionEmailsFrm::LoadTimerTimer() {
    // While the page is hidden the timer is left enabled, so a later tick tries again and the mail
    // stores are not read for a page nobody has opened.
    if (!m_panel.Visible()) {
        return;
    }
    // Switched off before the load and not after it, so that no further tick can start a second
    // one.
    LoadTimer.SetEnabled(false);
    LoadFolderTree();
}

// A null parent makes a root, that is, a mail client.
TTreeNode& TOptionEmailsFrm::AddNode(TTreeNode* parent, const std::string& text, std::int32_t state,
                                     std::int32_t image) {
    TTreeNode& node = FolderTreeView.AddNode(parent, text, state);
    node.imageIndex = image;
    return node;
}

// The order matters: the client readers add nodes with provisional states, UpdateGroupStates
// derives the parents from them, and only then can the expansion and the snapshots use the states.
// m_folderLoaded is set near the end, when the tree is complete enough to be saved.
void TOptionEmailsFrm::LoadFolderTree() {
    if (m_folderLoaded) {
        return;
    }
    forms::TBusyCursor busy;
    AddOutlookStores();
    // A client that gets no root here is not met by the loop in SaveFolderSettings, so its
    // indexing setting is saved as off.
    if (!GetAppConfig().GlobalSection().GetBoolean(GlobalKeys::DisableOEMailIndexing)) {
        AddOutlookExpressIdentities();
    }
    if (Readers::IsThunderbirdInstalled()) {
        AddThunderbirdFolders();
    }
    if (Readers::IsEudoraAvailable()) {
        AddEudoraFolders();
    }
    UpdateGroupStates();
    // The clients open on their stores, accounts and top folders; a store or account opens
    // where something below it is chosen.
    for (std::int32_t i = 0; i < FolderTreeView.Count(); ++i) {
        TTreeNode& root = FolderTreeView.Root(i);
        if (!root.children.empty()) {
            FolderTreeView.View().Expand(root.view);
        }
        for (auto& store : root.children) {
            if (store->stateIndex == kChecked || store->stateIndex == kMixed) {
                FolderTreeView.View().Expand(store->view);
            }
        }
    }
    // Remembers the loaded choice so that a group which has been cleared can get it back. m_level0
    // holds, for each client, the states of everything below it; m_level1 does the same for each
    // store or account. They are taken once, and later clicks renew them through RefreshSnapshots.
    if (!m_snapshotsTaken) {
        for (std::int32_t i = 0; i < FolderTreeView.Count(); ++i) {
            TTreeNode& root = FolderTreeView.Root(i);
            TakeSnapshot(root, m_level0[&root]);
            for (auto& store : root.children) {
                TakeSnapshot(*store, m_level1[store.get()]);
            }
        }
        m_snapshotsTaken = true;
    }
    m_folderLoaded = true;
    LoadingLbl.SetVisible(false);
    TreeInfoLbl.SetVisible(true);
    m_treeHost.SetVisible(true);
}

void TOptionEmailsFrm::AddOutlookStores() {
    // The root is added before the availability test, so Outlook is listed, disabled, even where
    // it cannot be read.
    TTreeNode& root = AddNode(nullptr, kOutlookRoot, kDisabled, 0);
    if (!Crawlers::IsOutlookAvailable()) {
        return;
    }
    const bool index = User().GetBoolean(UserKeys::IndexOutlookMails);
    // Paired with the release at the end of the method. The MAPI errors are caught inside, so the
    // release is still reached after them, and the stores object goes out of scope before the
    // session is given up.
    MailReaders::AcquireThreadMapiSession();
    try {
        MailReaders::TZemMapiSession& session = MailReaders::GetThreadMapiSession();
        if (session.LoggedOn()) {
            std::unique_ptr<MailReaders::TZemMsgStores> stores = session.NewMsgStores();
            std::vector<MailReaders::TZemMsgStore*> sorted;
            for (std::int32_t i = 0; i < stores->GetCount(); ++i) {
                sorted.push_back(stores->GetStore(i));
            }
            // The default store comes first whatever its name; the others follow by display name.
            std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
                if (a->IsDefault() != b->IsDefault()) {
                    return a->IsDefault();
                }
                return LessText(a->GetDisplayName(), b->GetDisplayName());
            });
            for (MailReaders::TZemMsgStore* store : sorted) {
                try {
                    MailReaders::TZemMapiFolder* top = store->GetIPMSubtree();
                    // A store without a mail subtree has nothing to offer and gets no node.
                    if (top == nullptr) {
                        continue;
                    }
                    // This state is provisional: with children the store's state is recomputed
                    // from them. A store that ends up without children keeps it and behaves as a
                    // single checkbox.
                    TTreeNode& node =
                        AddNode(&root, store->GetDisplayName(), index ? kChecked : kUnchecked,
                                store->IsDefault() ? 3 : 4);
                    // Each path has its own heap string because node.data holds a bare pointer to
                    // it: m_paths may reallocate as it grows, but the strings do not move.
                    // SaveFolderSettings reads them back. A store shown as "Mailbox" gets the path
                    // \\Mailbox\.
                    m_paths.push_back(
                        std::make_unique<std::string>("\\\\" + store->GetDisplayName() + "\\"));
                    node.data = m_paths.back().get();
                    try {
                        TPendingFolder pending;
                        // The whole branch is read before any of it is added, so an error in the
                        // top folder leaves a store node without children and not half a tree. The
                        // return value is ignored because the top folder itself is not shown; its
                        // children hang directly below the store.
                        PendingFolder(*top, index, pending);
                        std::function<void(TTreeNode&, const TPendingFolder&)> add =
                            [&](TTreeNode& parent, const TPendingFolder& folder) {
                                TTreeNode& added =
                                    AddNode(&parent, folder.text, folder.state, folder.image);
                                m_paths.push_back(std::make_unique<std::string>(folder.path));
                                added.data = m_paths.back().get();
                                for (const TPendingFolder& child : folder.children) {
                                    add(added, child);
                                }
                            };
                        for (const TPendingFolder& child : pending.children) {
                            add(node, child);
                        }
                    } catch (const MailReaders::EZemMapiError& error) {
                        // A disabled store cannot be ticked and is left out of both filter lists.
                        // Having no children, it also keeps this state through UpdateGroupStates.
                        FolderTreeView.SetStateIndex(node, kDisabled);
                        Zem::LogError("TOptionEmailsFrm.InternalLoadSettings - 2", error.what());
                    }
                } catch (const MailReaders::EZemMapiError& error) {
                    Zem::LogError("TOptionEmailsFrm.InternalLoadSettings - 1", error.what());
                }
            }
        }
    } catch (const MailReaders::EZemMapiError& error) {
        FolderTreeView.SetStateIndex(root, kDisabled);
        Zem::LogError("TOptionEmailsFrm.InternalLoadSettings - 3", error.what());
    }
    MailReaders::ReleaseThreadMapiSession();
}

void TOptionEmailsFrm::AddOutlookExpressIdentities() {
    if (!Crawlers::IsOutlookExpressAvailable()) {
        AddNode(nullptr, kOutlookExpressRoot, kDisabled, 1);
        return;
    }
    TTreeNode& root = AddNode(nullptr, kOutlookExpressRoot, kUnchecked, 1);
    const bool index = User().GetBoolean(UserKeys::IndexOutlookExpressMails);
    Readers::TDBXFileReader identities;
    vcl::TStringList ids;
    identities.GetIdentities(ids);
    const std::string defaultId = identities.GetDefaultIdentityID();
    for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
        const std::string id = ids.Get(i);
        // Identities protected by a password are left out, except the default one, which is shown
        // either way.
        if (id != defaultId && identities.IdentityHasPassword(id)) {
            continue;
        }
        const std::string name = identities.GetIdentityUserName(id);
        // Every identity gets its own reader, which owns the folders that the recursive add below
        // walks through.
        Readers::TDBXFileReader store;
        try {
            const std::string storeRoot = store.GetStoreRoot(id);
            // An identity without a store root or a readable folder list is passed over before its
            // node is created, so no empty account appears. The exception handler does the same
            // and logs the reason.
            if (storeRoot.empty() ||
                !store.LoadFolders(Readers::TDBXFileReader::GetFoldersFileName(storeRoot), false)) {
                continue;
            }
        } catch (const std::exception& error) {
            Zem::LogError("TOptionEmailsFrm",
                          std::string("An identity's folders cannot be read: ") + error.what());
            continue;
        }
        // SaveFolderSettings builds the paths from the node texts, so the identity and folder
        // names go in unchanged: "Inbox" below "Main" is saved as Main\Inbox.
        TTreeNode& identity = AddNode(&root, name, kUnchecked, 4);
        std::function<void(TTreeNode&,
                           const std::vector<std::unique_ptr<Readers::TOutlookExpressFolder>>&)>
            add = [&](TTreeNode& parent,
                      const std::vector<std::unique_ptr<Readers::TOutlookExpressFolder>>& folders) {
                std::vector<Readers::TOutlookExpressFolder*> sorted;
                for (const auto& folder : folders) {
                    sorted.push_back(folder.get());
                }
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](auto* a, auto* b) { return LessText(a->Name, b->Name); });
                for (Readers::TOutlookExpressFolder* folder : sorted) {
                    // The filter is asked with the identity's name too, since folders of the same
                    // name can exist under several identities.
                    const bool on =
                        index &&
                        Crawlers::TOptionEmailsFrm::IsOutlookExpressFolderIndexed(*folder, name);
                    TTreeNode& node = AddNode(&parent, folder->Name, on ? kChecked : kUnchecked, 2);
                    add(node, folder->SubFolders);
                }
            };
        add(identity, store.RootFolders);
    }
}

void TOptionEmailsFrm::AddThunderbirdFolders() {
    TTreeNode& root = AddNode(nullptr, kThunderbirdRoot, kDisabled, 15);
    Readers::TThunderbirdProfiles profiles;
    std::string defaultName;
    Readers::ReadThunderbirdProfiles(profiles, defaultName);
    auto profile = profiles.find(defaultName);
    // The default profile wins. The profile named in the user settings is tried only if there is
    // no default or it is not in the list; if that fails too, the root stays disabled and empty.
    if (defaultName.empty() || profile == profiles.end()) {
        profile = profiles.find(User().GetString(UserKeys::ThunderbirdProfileToUse));
    }
    if (profile == profiles.end()) {
        return;
    }
    const bool index = User().GetBoolean(UserKeys::IndexThunderbirdMails);
    auto* tree = new Readers::TTBFolderTree(profile->second);
    // The tree is reference counted and owns every folder used below, so the reference is held
    // until the last add. No node keeps a folder pointer, which is why the tree can be released
    // before the method returns.
    tree->AddRef();
    bool serverOnly = false;
    std::function<void(TTreeNode*, Readers::TTBFolder&)> add = [&](TTreeNode* parent,
                                                                   Readers::TTBFolder& folder) {
        const bool on = index && Crawlers::TOptionEmailsFrm::IsThunderbirdFolderIndexed(folder);
        std::string text = folder.GetName();
        // A server folder without an offline copy gets the mark in its text. The mark is not part
        // of the name, so SaveFolderSettings has to cut it off again before building the path.
        const bool onServer = folder.ServerFolder && !folder.OfflineCopy;
        if (onServer) {
            text += kServerOnlyMark;
            serverOnly = true;
        }
        TTreeNode& node = AddNode(parent, text, on ? kChecked : kUnchecked, 2);
        // Opens the parent so that the marked folder, which the label below the tree refers to, is
        // not hidden in a closed branch.
        if (onServer && parent != nullptr) {
            FolderTreeView.View().Expand(parent->view);
        }
        for (Readers::TTBFolder* sub : SortedByName(folder.SubFolders)) {
            add(&node, *sub);
        }
    };
    for (Readers::TTBFolder* top : SortedByName(tree->Roots)) {
        add(&root, *top);
    }
    tree->Release();
    // Only a profile with folders makes the client choosable. UpdateGroupStates then replaces this
    // with the state derived from the folders.
    if (!root.children.empty()) {
        FolderTreeView.SetStateIndex(root, kUnchecked);
    }
    if (serverOnly) {
        OfflineThunderbirdMessagesLabel.SetVisible(true);
        // Ends the tree 5 pixels above the label, which lies 4 below the tree's original end: a
        // height of 170 becomes 170 + 4 - 5 = 169. The native view was placed with fixed bounds,
        // so it is resized separately.
        m_treeHost.SetBounds(m_treeHost.Left(), m_treeHost.Top(), m_treeHost.Width(),
                             OfflineThunderbirdMessagesLabel.Top() - 5 - m_treeHost.Top());
        FolderTreeView.View().SetBounds(0, 0, m_treeHost.Width(), m_treeHost.Height());
    }
}

void TOptionEmailsFrm::AddEudoraFolders() {
    TTreeNode& root = AddNode(nullptr, kEudoraRoot, kDisabled, 16);
    std::string mailFolder;
    try {
        mailFolder = Readers::GetEudoraMailFolder(std::string());
    } catch (const Readers::EEudoraNotFound&) {
        return;
    }
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined is treated
    // like one that is no directory, and the root stays disabled.
    if (!std::filesystem::is_directory(mailFolder, error)) {
        return;
    }
    const bool index = User().GetBoolean(UserKeys::IndexEudoraMails);
    auto* tree = new Readers::TEudoraFolderTree(mailFolder);
    tree->AddRef();
    std::function<void(TTreeNode&, Readers::TEudoraFolder&)> add =
        [&](TTreeNode& parent, Readers::TEudoraFolder& folder) {
            const bool on = index && Crawlers::TOptionEmailsFrm::IsEudoraFolderIndexed(folder);
            TTreeNode& node = AddNode(&parent, folder.GetName(), on ? kChecked : kUnchecked, 2);
            for (Readers::TEudoraFolder* sub : SortedByName(folder.SubFolders)) {
                add(node, *sub);
            }
        };
    for (Readers::TEudoraFolder* top : SortedByName(tree->Roots)) {
        add(root, *top);
    }
    tree->Release();
    // Set even if no folder was found; a childless root is then toggled by a click like a single
    // folder.
    FolderTreeView.SetStateIndex(root, kUnchecked);
}

// Counts the parents: 0 for a client, 1 for what hangs directly below it, such as a store or
// identity, 2 and more for the folders deeper down. The click handler chooses its behaviour by
// this number.
std::int32_t TOptionEmailsFrm::Level(const TTreeNode& node) const {
    std::int32_t level = 0;
    for (const TTreeNode* up = node.parent; up != nullptr; up = up->parent) {
        ++level;
    }
    return level;
}

namespace {

// A node with children: mixed when something below is checked (or mixed) and something is
// unchecked, checked when only the former, unchecked otherwise; other states are looked through.
void UpdateGroupState(toolkit::TCheckboxTreeView& tree, TTreeNode& node) {
    if (node.children.empty()) {
        return;
    }
    bool checked = false;
    bool unchecked = false;
    ForEachDescendant(node, [&](TTreeNode& below) {
        checked = checked || below.stateIndex == kChecked || below.stateIndex == kMixed;
        unchecked = unchecked || below.stateIndex == kUnchecked;
    });
    // One checked and one disabled descendant give checked, since the disabled one sets neither
    // flag. If all are disabled, the node becomes unchecked, even if it was disabled before.
    tree.SetStateIndex(node, checked && unchecked ? kMixed : checked ? kChecked : kUnchecked);
}

}  // namespace

void TOptionEmailsFrm::UpdateGroupStates() {
    for (std::int32_t i = 0; i < FolderTreeView.Count(); ++i) {
        TTreeNode& root = FolderTreeView.Root(i);
        // Stores go before their root because the root's scan also reads the stores' states: a
        // store still marked mixed from before would make the client look partly chosen. Deeper
        // folders are not recomputed, as their state is their own choice.
        for (auto& store : root.children) {
            UpdateGroupState(FolderTreeView, *store);
        }
        UpdateGroupState(FolderTreeView, root);
    }
}

void TOptionEmailsFrm::TakeSnapshot(const TTreeNode& node, TStates& into) const {
    into.clear();
    // The cast only satisfies ForEachDescendant's signature; the callback reads states and changes
    // nothing.
    ForEachDescendant(const_cast<TTreeNode&>(node),
                      [&](TTreeNode& below) { into[&below] = below.stateIndex; });
}

// The clicked node must not be a root, because store->parent is dereferenced at the end. The loop
// climbs to level 1, so a folder at level 3 goes up twice. Call it after UpdateGroupStates, or the
// client's snapshot records outdated store states.
void TOptionEmailsFrm::RefreshSnapshots(TTreeNode& clicked) {
    TTreeNode* store = &clicked;
    while (store->parent != nullptr && store->parent->parent != nullptr) {
        store = store->parent;
    }
    // A folder's click renews its store's detailed choice; the client's follows every click
    // below it.
    if (store != &clicked) {
        TakeSnapshot(*store, m_level1[store]);
    }
    TakeSnapshot(*store->parent, m_level0[store->parent]);
}

// A group with a partial choice cycles through mixed, all checked and all unchecked. Take a store
// loaded with Inbox checked and Sent unchecked: the first click checks both, the second clears
// both, the third brings back Inbox alone from the snapshot. Without a remembered choice the cycle
// has just the checked and unchecked steps.
void TOptionEmailsFrm::FolderTreeViewStateImageClick(TTreeNode& node) {
    const std::int32_t level = Level(node);
    // A folder from level 2 down toggles alone and leaves its subfolders as they are, and so does
    // a client or store without children. A disabled node ignores the click.
    if (level >= 2 || node.children.empty()) {
        if (node.stateIndex == kChecked || node.stateIndex == kUnchecked) {
            FolderTreeView.SetStateIndex(node, node.stateIndex == kChecked ? kUnchecked : kChecked);
        }
    } else if (node.stateIndex == kUnchecked) {
        // Indexing the map creates an empty snapshot if there is none. anyChecked then stays false
        // and the click checks everything choosable.
        const TStates& snapshot = (level == 0 ? m_level0 : m_level1)[&node];
        bool anyChecked = false;
        for (const auto& [below, state] : snapshot) {
            anyChecked = anyChecked || state == kChecked || state == kMixed;
        }
        ForEachDescendant(node, [&](TTreeNode& below) {
            if (!Choosable(below.stateIndex)) {
                return;
            }
            const auto saved = snapshot.find(&below);
            // With nothing remembered as checked, everything is checked, as restoring would have
            // no visible effect. Otherwise the remembered state returns, and a node that is
            // missing from the snapshot or was disabled in it ends unchecked.
            const std::int32_t state = !anyChecked ? kChecked
                                       : saved != snapshot.end() && Choosable(saved->second)
                                           ? saved->second
                                           : kUnchecked;
            FolderTreeView.SetStateIndex(below, state);
        });
        // Provisional, as UpdateGroupStates below recomputes it: a snapshot in which everything
        // was checked ends as checked, not mixed.
        FolderTreeView.SetStateIndex(node, anyChecked ? kMixed : kChecked);
    } else if (node.stateIndex == kMixed || node.stateIndex == kChecked) {
        const std::int32_t state = node.stateIndex == kMixed ? kChecked : kUnchecked;
        ForEachDescendant(node, [&](TTreeNode& below) {
            if (Choosable(below.stateIndex)) {
                FolderTreeView.SetStateIndex(below, state);
            }
        });
        FolderTreeView.SetStateIndex(node, state);
    }
    UpdateGroupStates();
    // A click on a client leaves its snapshot alone, so the detailed choice survives while the
    // user cycles through the states.
    if (level != 0) {
        RefreshSnapshots(node);
    }
}

// Needs the exact root text and returns null for a client that got no root.
TTreeNode* TOptionEmailsFrm::FindRoot(const std::string& text) {
    for (std::int32_t i = 0; i < FolderTreeView.Count(); ++i) {
        if (FolderTreeView.Root(i).text == text) {
            return &FolderTreeView.Root(i);
        }
    }
    return nullptr;
}

void TOptionEmailsFrm::SaveFolderSettings() {
    // A tree never built holds no choice: the stored filters stay as they are.
    if (!m_folderLoaded) {
        return;
    }
    bool anyIncluded = false;
    // Mixed counts as on, because something below the node is to be indexed.
    const auto on = [](const TTreeNode& node) {
        return node.stateIndex == kChecked || node.stateIndex == kMixed;
    };
    // Clients whose paths are made of the node texts below the root.
    const auto collect = [&](TTreeNode& root, const std::string& prefix, bool stripMark,
                             Crawlers::TFolderList& included, Crawlers::TFolderList& excluded) {
        std::function<void(TTreeNode&, const std::string&)> walk = [&](TTreeNode& node,
                                                                       const std::string& parent) {
            std::string text = node.text;
            // Turns "Work (*)" back into "Work". This is done for Thunderbird alone; in the other
            // clients such an ending would belong to the real name.
            if (stripMark && text.ends_with(kServerOnlyMark)) {
                text.resize(text.size() - std::string(kServerOnlyMark).size());
            }
            // The prefix is put before the first level only and is inherited from there: "Inbox"
            // below "Local Folders" becomes thunderbird:Local Folders\Inbox.
            const std::string path = parent.empty() ? prefix + text : parent + "\\" + text;
            // A disabled node is not listed itself, but its name still becomes part of its
            // children's paths.
            if (Choosable(node.stateIndex)) {
                (on(node) ? included : excluded).push_back(path);
            }
            for (auto& child : node.children) {
                walk(*child, path);
            }
        };
        for (auto& child : root.children) {
            walk(*child, std::string());
        }
    };
    bool outlook = false;
    bool outlookExpress = false;
    bool thunderbird = false;
    bool eudora = false;
    for (std::int32_t i = 0; i < FolderTreeView.Count(); ++i) {
        TTreeNode& root = FolderTreeView.Root(i);
        Crawlers::TFolderList included;
        Crawlers::TFolderList excluded;
        if (root.text == kOutlookRoot) {
            outlook = on(root);
            // Outlook uses the paths stored in node.data and not the node texts, so collect is not
            // needed here. Nodes without a path are skipped.
            ForEachDescendant(root, [&](TTreeNode& node) {
                if (Choosable(node.stateIndex) && node.data != nullptr) {
                    (on(node) ? included : excluded)
                        .push_back(*static_cast<const std::string*>(node.data));
                }
            });
            Crawlers::TOptionEmailsFrm::SaveOutlookFoldersFilters(included, excluded);
        } else if (root.text.starts_with(kOutlookExpressRoot)) {
            // Matched by prefix, so more than one root could belong to this client; the setting is
            // on as soon as one of them is.
            outlookExpress = outlookExpress || on(root);
            collect(root, std::string(), false, included, excluded);
            Crawlers::TOptionEmailsFrm::SaveOutlookExpressFoldersFilters(included, excluded);
        } else if (root.text == kThunderbirdRoot) {
            thunderbird = on(root);
            collect(root, "thunderbird:", true, included, excluded);
            Crawlers::TOptionEmailsFrm::SaveThunderbirdFoldersFilters(included, excluded);
        } else if (root.text == kEudoraRoot) {
            eudora = on(root);
            collect(root, "eudora:", false, included, excluded);
            Crawlers::TOptionEmailsFrm::SaveEudoraFoldersFilters(included, excluded);
        }
        // Gathered over all clients: one included folder anywhere is enough to keep
        // AllEmailFoldersFilteredOut false. If every box is cleared, all the included lists are
        // empty and the flag is stored as true.
        anyIncluded = anyIncluded || !included.empty();
    }
    User().SetBoolean(UserKeys::AllEmailFoldersFilteredOut, !anyIncluded);
    User().SetBoolean(UserKeys::IndexOutlookMails, outlook);
    User().SetBoolean(UserKeys::IndexOutlookExpressMails, outlookExpress);
    User().SetBoolean(UserKeys::IndexThunderbirdMails, thunderbird);
    User().SetBoolean(UserKeys::IndexEudoraMails, eudora);
}

// Does not depend on the tree, so it may run before the folders are loaded. The box of an absent
// source was loaded unchecked and is stored as off.
void TOptionEmailsFrm::SaveContactSettings() {
    User().SetBoolean(UserKeys::IndexContactsOutlookExpress, WABBtn.Checked());
    User().SetBoolean(UserKeys::IndexContactsOutlook, OutlookBtn.Checked());
    User().SetBoolean(UserKeys::IndexContactsOutlookGAL, AllContactsBtn.Checked());
    User().SetBoolean(UserKeys::IndexContactsThunderbird, ThunderbirdContactsBtn.Checked());
}

void TOptionEmailsFrm::SaveSettings() {
    // Stops a load that is still waiting, so no tree is built after the page has been saved. In
    // that case only the contact choices are written.
    LoadTimer.SetEnabled(false);
    SaveContactSettings();
    SaveFolderSettings();
}

}  // namespace App
