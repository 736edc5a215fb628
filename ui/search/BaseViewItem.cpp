/*
 * Provides the base item of a search result list, the group rows above such items, and the menus
 * and actions that belong to them. An item loads its fields when its URL is first asked for, and
 * passes actions to a commander that is made on demand; the base commander refuses them all.
 * Topics are mapped to item factories, with a plain TViewItem as the fallback. Groups are
 * recognised by a hash of the lower-cased identifier: the item computes it, TViewGroupItem takes
 * it over, and TViewGroupDefinition gives groups of equal hash the same sort keys and puts the
 * others in order.
 */
#include "search/BaseViewItem.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>

#include "Zem/WideLowerCase.h"
#include "platform/Collation.h"
#include "platform/ProgramFolders.h"
#include "platform/Utf16.h"
#include "search/DesktopClipboard.h"
#include "search/SearchTexts.h"
#include "search/ShellOpen.h"
#include "search/SysContextMenu.h"
#include "vcl/StringCompare.h"

namespace search {
namespace {

// The default layout of an item's tip, with the icon at the left and the title beside it. The name
// Title is the one under which the property table and GetProperties offer the text.
const char kBaseTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=55><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=3 valign=top><itemicon transparent>\r\n"
    "  <td colspan=2 style=[fsBold] color=clInfoText><property name=Title>\r\n</table>";

// Since stat follows symbolic links, a link to a regular file counts as a file. Folders, devices,
// empty paths and paths that cannot be examined do not.
bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The text is lower-cased before hashing, so "Inbox" and "INBOX" get the same digest and fall into
// one group. The cache is keyed by the text as given, which costs an entry for each spelling but
// saves the lower-casing on a hit.
Zem::TMD5Digest HashOfIdentifier(const std::string& text) {
    // The items of a search share a few group identifiers: recent digests are kept, per thread.
    thread_local std::unordered_map<std::string, Zem::TMD5Digest> recent;
    if (auto it = recent.find(text); it != recent.end()) {
        return it->second;
    }
    // Keeps the cache bounded by starting over at 4096 entries. Callers are not affected, because
    // digests are returned by value.
    if (recent.size() >= 4096) {
        recent.clear();
    }
    Zem::TMD5Digest digest{};
    Zem::MD5OfString(LowerCaseUtf8(text), digest);
    recent.emplace(text, digest);
    return digest;
}

struct TRegistration {
    TViewItemFactory factory;
    std::int32_t topic;
};

// A static inside a function is created at its first use, so classes may register during static
// initialisation of other source files, whatever the order.
std::vector<TRegistration>& Registrations() {
    static std::vector<TRegistration> registrations;
    return registrations;
}

}  // namespace

std::int32_t CompareTextUtf8(const std::string& a, const std::string& b) {
    return vcl::WideCompareText(platform::Utf8ToUtf16(a), platform::Utf8ToUtf16(b));
}

// Both sides are lower-cased first, in line with HashOfIdentifier: texts that differ only in case
// compare as equal here and also share a hash.
int CompareCollatedUtf8(const std::string& a, const std::string& b) {
    return platform::TextCollation::User().Compare(Zem::WideLowerCase(platform::Utf8ToUtf16(a)),
                                                   Zem::WideLowerCase(platform::Utf8ToUtf16(b)));
}

std::string LowerCaseUtf8(const std::string& text) {
    return platform::Utf16ToUtf8(Zem::WideLowerCase(platform::Utf8ToUtf16(text)));
}

// The base commander knows no action: it answers false here and does nothing in Execute. Item
// types with actions supply a commander of their own through CreateCommander.
bool TViewItemCommander::CanExecute(std::int32_t, const TActionArgs&) {
    return false;
}

void TViewItemCommander::Execute(std::int32_t, TActionResult&, const TActionArgs&) {}

bool TViewItemCommander::ShellOpen(const std::string& path) {
    // The qualified name reaches the free function; without it the member would call itself
    // without end.
    return search::ShellOpen(path);
}

// Describes the class for access to its properties by name. An entry with nullptr in place of a
// setter can only be read. The class info stores the address of the property table, so both have
// to be static.
vcl::TClass TViewItem::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TViewItem>("Title", &TViewItem::PublishedTitle, nullptr),
        vcl::StringProperty<TViewItem>("Details1", &TViewItem::PublishedDetails1, nullptr),
        vcl::StringProperty<TViewItem>("Details2", &TViewItem::PublishedDetails2, nullptr),
        vcl::StringProperty<TViewItem>("URL", &TViewItem::PublishedURL,
                                       &TViewItem::SetPublishedURL),
        vcl::IntegerProperty<TViewItem, std::int32_t>("SortedFieldInt",
                                                      &TViewItem::PublishedSortedFieldInt,
                                                      &TViewItem::SetPublishedSortedFieldInt),
        vcl::IntegerProperty<TViewItem, std::int32_t>("SortedFieldInt2",
                                                      &TViewItem::PublishedSortedFieldInt2,
                                                      &TViewItem::SetPublishedSortedFieldInt2),
        vcl::StringProperty<TViewItem>("SortedFieldText", &TViewItem::PublishedSortedFieldText,
                                       &TViewItem::SetPublishedSortedFieldText),
        vcl::StringProperty<TViewItem>("GroupIdentifier", &TViewItem::PublishedGroupIdentifier,
                                       &TViewItem::SetPublishedGroupIdentifier),
    }};
    static const vcl::TClassInfo info{"TViewItem", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TViewItem>, &props};
    return &info;
}

TViewItem::~TViewItem() = default;

// The commander refers back to this item and is owned by it, so it must not be used after the item
// is gone.
std::unique_ptr<TViewItemCommander> TViewItem::CreateCommander() {
    return std::make_unique<TViewItemCommander>(*this);
}

void TViewItem::GetTitle(std::string& text) {
    text.clear();
}

void TViewItem::GetDetails1(std::string& text) {
    text.clear();
}

void TViewItem::GetDetails2(std::string& text) {
    text.clear();
}

// Property getters are const, but GetTitle is not; the cast bridges the two. The other published
// getters do the same.
std::string TViewItem::PublishedTitle() const {
    std::string text;
    const_cast<TViewItem*>(this)->GetTitle(text);
    return text;
}

std::string TViewItem::PublishedDetails1() const {
    std::string text;
    const_cast<TViewItem*>(this)->GetDetails1(text);
    return text;
}

std::string TViewItem::PublishedDetails2() const {
    std::string text;
    const_cast<TViewItem*>(this)->GetDetails2(text);
    return text;
}

// Reading this property is not always cheap: the first call may load the item's fields.
std::string TViewItem::PublishedURL() const {
    return const_cast<TViewItem*>(this)->URL();
}

// Copies on Ctrl+C if the item's commander can. Only the Ctrl bit is tested, so a further modifier
// such as Shift makes no difference.
void TViewItem::HandleKeyDown(TKeyMessage& msg, bool&) {
    if ((msg.shift & gui::ssCtrl) != 0 && msg.key == kVkLetterC && CanExecuteAction(kActionCopy)) {
        TActionResult ignored;
        RunAction(kActionCopy, ignored);
    }
}

// A path that is an existing file gets the system's menu for files. Otherwise a single disabled
// entry says that the file was not found, so there is nothing to choose and the result is not
// looked at.
void TViewItem::ShowPopupMenu(gui::TPoint screenPoint) {
    const std::string path = URL();
    if (IsExistingFile(path)) {
        TSysContextMenu menu;
        menu.Show(path, screenPoint);
        return;
    }
    gui::TrackPopupMenu({gui::TPopupEntry{texts::kFileNotFound, 1, false, false}}, screenPoint);
}

// The file is checked at the moment of dragging, because it may have gone since the search. False
// means that no drag was started.
bool TViewItem::StartDrag() {
    const std::string path = URL();
    if (!IsExistingFile(path)) {
        return false;
    }
    DragFiles({path});
    return true;
}

void TViewItem::GetProperties(TItemPropertyList& list) {
    std::string title;
    GetTitle(title);
    AddProperty(list, "Title", title);
    AddProperty(list, "Url", m_url);
}

// Clears the icon, so that the caller's object does not keep the picture of another item, and
// reports that this one has none.
bool TViewItem::GetIcon(gui::TIcon& icon, std::int32_t, std::int32_t) {
    icon.Assign(gui::TIcon());
    return false;
}

void TViewItem::GetTableDefinition(std::string& text) {
    text = kBaseTipDefinition;
}

void TViewItem::GetActions(TContextualCommanderOperationList&) {}

// The fields are loaded only when they are first needed, which spares items that are never shown
// or used.
void TViewItem::GetURL(std::string& text) {
    if (!m_loaded) {
        LoadFields();
    }
    text = m_url;
}

std::string TViewItem::URL() {
    std::string text;
    GetURL(text);
    return text;
}

// The source field can be changed directly, without a setter that would drop the cache, so each
// call compares it with the text the cache was made from. Clearing m_sortKeyCollation marks the
// key in SortTextKey as out of date too.
const std::u16string& TViewItem::SortText() const {
    if (m_sortKeySource != sortedFieldText) {
        m_sortKeySource = sortedFieldText;
        m_sortText.clear();
        AppendSortTextKey(sortedFieldText, m_sortText);
        m_sortKeyCollation = nullptr;
    }
    return m_sortText;
}

// Returns units that can be compared directly, without asking the collation each time. SortText
// has to be called first, since it is what invalidates a key made from an older text.
const std::u16string& TViewItem::SortTextKey() const {
    const std::u16string& text = SortText();
    const platform::TextCollation& collation = platform::TextCollation::User();
    // Here the order of the code units is already the collation's order, so the text serves as its
    // own key.
    if (collation.ByCodeUnit()) {
        return text;
    }
    // The address of the collation shows which one the key was made with; if the user's collation
    // becomes a different object, the key is built again.
    if (m_sortKeyCollation != &collation) {
        m_sortKey.clear();
        collation.AppendKey(text, m_sortKey);
        m_sortKeyCollation = &collation;
    }
    return m_sortKey;
}

// Expects texts as SortText returns them, already in lower case, and does not lower-case them
// again as CompareCollatedUtf8 does.
int TViewItem::CompareSortTexts(std::u16string_view a, std::u16string_view b) {
    return platform::TextCollation::User().Compare(a, b);
}

void TViewItem::AppendSortTextKey(std::string_view text, std::u16string& out) {
    // Paths and names are mostly ASCII: those are lower-cased here, the rest by the wide
    // lower-casing.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Appends behind what is already in out: with 2 units there and "Ab1" to add, the size becomes
    // 5 and "ab1" goes to positions 2 to 4. One byte gives one unit, which holds only for ASCII,
    // so other text has to be decoded first.
    if (ascii) {
        const std::size_t at = out.size();
        out.resize(at + text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            out[at + i] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    } else {
        out += Zem::WideLowerCase(platform::Utf8ToUtf16(text));
    }
}

// Identifier and hash must change together, because groups are matched by the hash alone. The
// early return saves the hashing when nothing changes.
void TViewItem::SetGroupIdentifier(const std::string& text) {
    if (text == m_groupIdentifier) {
        return;
    }
    m_groupIdentifier = text;
    m_groupHash = HashOfIdentifier(text);
}

// Loading is left to the search frame if it implements the loader interface. The cast gives null
// for a missing frame or another kind of frame, and then the fields stay as they are.
void TViewItem::LoadItemFields() {
    if (auto* loader = dynamic_cast<IViewItemFieldsLoader*>(m_searchFrame)) {
        loader->LoadItemFields(*this);
    }
}

// Many items are listed but never acted on, so the commander is made at the first question about
// an action and then kept for the later ones.
TViewItemCommander& TViewItem::GetCommander() {
    if (!m_commander) {
        m_commander = CreateCommander();
    }
    return *m_commander;
}

bool TViewItem::CanExecuteActionWith(std::int32_t actionId, const TActionArgs& args) {
    return GetCommander().CanExecute(actionId, args);
}

void TViewItem::ExecuteAction(std::int32_t actionId, TActionResult& result,
                              const TActionArgs& args) {
    GetCommander().Execute(actionId, result, args);
}

void TViewItem::Open() {
    TActionResult ignored;
    RunAction(kActionOpen, ignored);
}

// Adds without looking for duplicates; IsViewItemClassRegistered tells a caller whether the pair
// is already there. The order counts, since CreateViewItemForTopic takes the first entry of a
// topic.
void RegisterViewItemClass(TViewItemFactory factory, std::int32_t topic) {
    Registrations().push_back(TRegistration{factory, topic});
}

bool IsViewItemClassRegistered(TViewItemFactory factory, std::int32_t topic) {
    for (const TRegistration& registration : Registrations()) {
        if (registration.factory == factory && registration.topic == topic) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<TViewItem> CreateViewItemForTopic(std::int32_t topic) {
    for (const TRegistration& registration : Registrations()) {
        if (registration.topic == topic) {
            // A null factory asks for the plain item: the search ends here, and later entries for
            // the same topic are not considered.
            if (registration.factory == nullptr) {
                break;
            }
            return registration.factory();
        }
    }
    return std::make_unique<TViewItem>();
}

void ClearViewItemRegistrationsForTesting() {
    Registrations().clear();
}

vcl::TClass TViewGroupItem::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TViewGroupItem>("GroupIdentifier",
                                            &TViewGroupItem::PublishedGroupIdentifier,
                                            &TViewGroupItem::SetPublishedGroupIdentifier),
        vcl::StringProperty<TViewGroupItem>("ShortGroupIdentifier",
                                            &TViewGroupItem::ShortGroupIdentifier, nullptr),
        vcl::StringProperty<TViewGroupItem>("GroupSortField",
                                            &TViewGroupItem::PublishedGroupSortField,
                                            &TViewGroupItem::SetPublishedGroupSortField),
        vcl::IntegerProperty<TViewGroupItem, std::int32_t>(
            "GroupSortFieldInt", &TViewGroupItem::PublishedGroupSortFieldInt,
            &TViewGroupItem::SetPublishedGroupSortFieldInt),
        vcl::IntegerProperty<TViewGroupItem, std::int32_t>(
            "GroupSortFieldInt2", &TViewGroupItem::PublishedGroupSortFieldInt2,
            &TViewGroupItem::SetPublishedGroupSortFieldInt2),
        vcl::BooleanProperty<TViewGroupItem>("Expanded", &TViewGroupItem::PublishedExpanded,
                                             &TViewGroupItem::SetPublishedExpanded),
        vcl::IntegerProperty<TViewGroupItem, std::int32_t>("Level", &TViewGroupItem::Level,
                                                           nullptr),
        vcl::IntegerProperty<TViewGroupItem, std::int32_t>("SubGroupCount",
                                                           &TViewGroupItem::SubGroupCount, nullptr),
    }};
    // Group items are not constructed through the class info, hence kNone and no construction
    // function; CreateGroupItem makes them.
    static const vcl::TClassInfo info{"TViewGroupItem", toolkit::TGroupItem::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

// Takes the group's keys from the item that caused the group, including the finished hash, so
// nothing is hashed twice. An object that is not a TViewItem leaves an expanded group without
// keys.
void TViewGroupItem::InitFromItem(vcl::TObject* object) {
    toolkit::TGroupItem::InitFromItem(object);
    SetExpanded(true);
    auto* item = dynamic_cast<TViewItem*>(object);
    if (item == nullptr) {
        return;
    }
    m_groupIdentifier = item->GetGroupIdentifier();
    m_groupHash = item->GetGroupHash();
    groupSortField = item->sortedFieldText;
    groupSortFieldInt = item->sortedFieldInt;
    groupSortFieldInt2 = item->sortedFieldInt2;
}

void TViewGroupItem::SetGroupIdentifier(const std::string& text) {
    if (text == m_groupIdentifier) {
        return;
    }
    m_groupIdentifier = text;
    m_groupHash = HashOfIdentifier(text);
}

// Shortens only identifiers that name a folder, and keeps their prefix: the prefix followed by
// /home/user/Documents/Work becomes the prefix followed by Documents/Work, if that is the user's
// documents folder. Other identifiers are returned whole.
std::string TViewGroupItem::ShortGroupIdentifier() const {
    const std::string prefix = texts::kFolderGroupPrefix;
    if (m_groupIdentifier.compare(0, prefix.size(), prefix) == 0) {
        return prefix + ShortenFolderPath(m_groupIdentifier.substr(prefix.size()));
    }
    return m_groupIdentifier;
}

// Counts the parents, so a top group has level 0 and a group inside it level 1.
std::int32_t TViewGroupItem::Level() const {
    std::int32_t level = 0;
    for (const toolkit::TGroupItem* g = Parent(); g != nullptr; g = g->Parent()) {
        ++level;
    }
    return level;
}

// Returns null for an object that is not a TViewItem, so no group is made for it.
std::unique_ptr<toolkit::TGroupItem> TViewGroupDefinition::CreateGroupItem(
    vcl::TObject* object, toolkit::TGroupItem* parent) {
    auto* item = dynamic_cast<TViewItem*>(object);
    if (item == nullptr) {
        return nullptr;
    }
    auto group = NewGroupItem<TViewGroupItem>(parent, object);
    auto& made = static_cast<TViewGroupItem&>(*group);
    // The list keeps the first group of a hash and drops this one when it compares equal: an
    // item of a known group gets that group's keys, so that it finds it.
    auto [at, inserted] = m_firstOfGroup.try_emplace(made.m_groupHash);
    // Example: the list holds group A with sort number 7 and then group H with 5. A further item
    // of H carrying a 9 would be placed before A, as higher numbers come first, and would miss its
    // group; with the 5 taken over from the first item it arrives at H.
    if (inserted) {
        at->second = TGroupKeys{made.m_groupIdentifier, made.groupSortField, made.groupSortFieldInt,
                                made.groupSortFieldInt2};
    } else {
        made.m_groupIdentifier = at->second.identifier;
        made.groupSortField = at->second.sortField;
        made.groupSortFieldInt = at->second.sortInt;
        made.groupSortFieldInt2 = at->second.sortInt2;
    }
    return group;
}

// Equal hashes mean the same group, whatever the other fields say, so that test has to come first.
// The rest is order only: the first number descending, the identifier ascending, the second number
// descending, then the sort text ascending. A group with 9 in groupSortFieldInt thus stands before
// one with 5. Both arguments must be TViewGroupItem objects, as the casts are not checked.
int TViewGroupDefinition::CompareGroups(const toolkit::TGroupItem& ga,
                                        const toolkit::TGroupItem& gb) {
    const auto& a = static_cast<const TViewGroupItem&>(ga);
    const auto& b = static_cast<const TViewGroupItem&>(gb);
    if (a.m_groupHash == b.m_groupHash) {
        return 0;
    }
    if (a.groupSortFieldInt != b.groupSortFieldInt) {
        return a.groupSortFieldInt > b.groupSortFieldInt ? -1 : 1;
    }
    if (const int c = CompareCollatedUtf8(a.m_groupIdentifier, b.m_groupIdentifier); c != 0) {
        return c < 0 ? -1 : 1;
    }
    if (a.groupSortFieldInt2 != b.groupSortFieldInt2) {
        return a.groupSortFieldInt2 > b.groupSortFieldInt2 ? -1 : 1;
    }
    if (const int c = CompareCollatedUtf8(a.groupSortField, b.groupSortField); c != 0) {
        return c < 0 ? -1 : 1;
    }
    // Different groups whose other keys are all equal must not compare as 0, or the list would
    // merge them; the hash gives them a fixed order.
    return a.m_groupHash < b.m_groupHash ? -1 : 1;
}

// Cuts off what lies before one of the user's well-known folders and ignores case in the
// comparison. The kinds are tried in the order of the table and the first match wins, so a
// pictures folder inside the documents folder is found as the pictures folder. A path outside all
// of them comes back unchanged.
std::string ShortenFolderPath(const std::string& path) {
    static const char* const kKinds[] = {"PICTURES",  "MUSIC",   "VIDEOS",
                                         "DOCUMENTS", "DESKTOP", "DOWNLOAD"};
    const std::string lowered = LowerCaseUtf8(path);
    for (const char* kind : kKinds) {
        std::string folder = platform::XdgUserFolder(kind);
        // Without a trailing slash, the character after the prefix can be tested for a slash, and
        // rfind below finds the one before the folder's name.
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        // An unknown folder cannot be matched, and the root would match any absolute path.
        if (folder.empty() || folder == "/") {
            continue;
        }
        const std::string lowerFolder = LowerCaseUtf8(folder);
        // The folder itself or one inside it ("Documents2" is another folder).
        if (lowered.compare(0, lowerFolder.size(), lowerFolder) != 0 ||
            (lowered.size() > lowerFolder.size() && lowered[lowerFolder.size()] != '/')) {
            continue;
        }
        // For the folder /home/user/Documents the last slash is at 10, so
        // /home/user/Documents/Work is cut from 11 on and gives Documents/Work. The cut is made in
        // the path as given, which keeps its upper and lower case.
        const std::size_t slash = folder.rfind('/');
        return path.substr(slash + 1);
    }
    return path;
}

void TViewItemCommanderPopupMenu::AddAction(std::int32_t actionId, const std::string& caption) {
    // Enabled is only a starting value; Popup decides it anew each time the menu is shown.
    m_entries.push_back(gui::TPopupEntry{caption, actionId, true, false});
}

void TViewItemCommanderPopupMenu::AddSeparator() {
    m_entries.push_back(gui::TPopupEntry{"-", 0, false, true});
}

// Shows the menu, runs the chosen action itself and then returns its number, so the caller must
// not run it again. The result is 0 if nothing was chosen, which is why no action may use that
// number.
std::int32_t TViewItemCommanderPopupMenu::Popup(gui::TPoint screenPoint) {
    for (gui::TPopupEntry& entry : m_entries) {
        entry.enabled = !entry.separator && m_item.CanExecuteAction(entry.command);
    }
    const std::int32_t chosen = gui::TrackPopupMenu(m_entries, screenPoint);
    if (chosen == 0) {
        return 0;
    }
    // Runs the action only if the number belongs to an entry that was enabled, and stops at the
    // first such entry, so an action listed twice runs once.
    for (const gui::TPopupEntry& entry : m_entries) {
        if (!entry.separator && entry.command == chosen && entry.enabled) {
            TActionResult ignored;
            m_item.RunAction(chosen, ignored);
            break;
        }
    }
    return chosen;
}

}  // namespace search
