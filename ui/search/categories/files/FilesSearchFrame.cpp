/*
 * Provides the files category: the file result item, its actions, its preview and the search
 * frame. Items read folder, size and date from the index when they are first needed, while the
 * frame sorts and groups results from location and date alone so that long lists stay cheap.
 * ArrangeFile makes the group and sort keys both for single items and for whole result lists, with
 * a faster route for ASCII locations sorted by folder. The preview gives HTML-like files to the
 * browser, loads text directly and sends other documents to the shared converter, whose callbacks
 * come back later.
 */
#include "search/categories/files/FilesSearchFrame.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "Zem/DateTimeHelpers.h"
#include "Zem/FileHelpers.h"
#include "gui/PopupMenu.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "index/QueryTokenizer.h"
#include "platform/ShellIcons.h"
#include "platform/Utf16.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "search/DesktopClipboard.h"
#include "search/DocumentConverter.h"
#include "search/SearchTexts.h"
#include "search/ShellOpen.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/render/PublishedTableBuilder.h"
#include "vcl/Stream.h"
#include "vcl/StringCompare.h"

namespace search::files {
namespace {

namespace FieldNames = IndexEngine::FieldNames;

namespace Fields = IndexEngine::Fields;

const char kDateGroupPrefix[] = "Date: ";
const char kTypeGroupPrefix[] = "Type: ";
const char kSizeGroupPrefix[] = "Size: ";
const char kOpenCaption[] = "Open file";
const char kOpenFolderCaption[] = "Open folder";
const char kFileWord[] = "The file";
const char kFolderWord[] = "The containing folder";
const char kNotFoundFormat[] =
    " does not exist. It may have been deleted from the disk since the last index refresh.";
const char kBrowseFolderTitle[] = "Choose the folder to search in";
const char kDriveNotAvailable[] =
    "The selected file is on a network or removable drive that is not available now.";

// The caption is what the user sees, and the value goes into the query as the extension criterion.
// One entry can name several extensions, separated by spaces.
struct TFileTypeEntry {
    const char* caption;
    const char* value;
};
// The first entry must remain the one without a filter, since entry 0 is selected on reset, for a
// blank text and for an entry out of range.
const TFileTypeEntry kFileTypes[] = {
    {"Any type", ""},
    {"HTML documents", "htm"},
    {"PDF documents", "pdf"},
    {"Word documents", "doc"},
    {"Rich text documents", "rtf"},
    {"WordPerfect documents", "wp"},
    {"Excel workbooks", "xls"},
    {"PowerPoint presentations", "pps ppt"},
    {"Text documents", "txt"},
};

// The icon spans five rows: the name and the four labelled lines under it. The property names must
// match those in TFilesViewItem::StaticClass.
const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=70><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=5 valign=top><itemicon transparent>\r\n"
    "  <td colspan=2 color=clInfoText><property name=FileName>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Type:<td color=clInfoText><property name=FileType>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Size:<td color=clInfoText><property name=FileSize>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Date:<td color=clInfoText><property "
    "name=DateModified>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Folder:<td color=clInfoText><property name=Folder>\r\n"
    "</table>";

}  // namespace

// 0 exists; 1 the file or its path was not found; 2 it could not be reached.
int CheckFileExists(const std::string& path) {
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        return 0;
    }
    // errno is read only after stat has failed. For an empty path stat is not called and errno may
    // be old, but the result is 1 whatever it holds. Other errors, such as denied access, give 2.
    return errno == ENOENT || errno == ENOTDIR || path.empty() ? 1 : 2;
}

// "a.tar.gz" gives "gz", while "readme" and "name." give an empty string. Callers with a full path
// pass it through FileNameOf first, because a dot in a folder name would be taken for the start of
// an extension.
std::string ExtensionOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

// "/a/b.txt" gives "b.txt", a name without a slash comes back unchanged, and "/a/" gives an empty
// string.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Null when the item has no result frame, or when that frame has no index at present; callers have
// to test for it.
IndexEngine::TDesktopIndex* IndexOfItem(const TViewItem& item) {
    auto* frame = dynamic_cast<TBaseResultSearchFrm*>(item.SearchFrame());
    return frame != nullptr ? frame->Environment().Index() : nullptr;
}

std::string FileNotFoundText() {
    return std::string(kFileWord) + kNotFoundFormat;
}

// The shell is asked by extension with its dot, so "/a/b.pdf" is looked up as ".pdf". When it
// knows no name, the type is just "File".
std::string FileTypeName(const std::string& fileName) {
    const std::string extension = ExtensionOf(FileNameOf(fileName));
    std::string name;
    toolkit::GetFileTypeName(extension.empty() ? std::string() : "." + extension, name);
    return name.empty() ? std::string("File") : name;
}

// ---- TFilesViewItem ----

vcl::TClass TFilesViewItem::StaticClass() {
    // Tip and row tables find these properties by name. Both statics live as long as the program,
    // which the class info needs because it points to the table.
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TFilesViewItem>("FileName", &TFilesViewItem::FileName, nullptr),
        vcl::StringProperty<TFilesViewItem>("Folder", &TFilesViewItem::Folder, nullptr),
        vcl::StringProperty<TFilesViewItem>("ShortFolder", &TFilesViewItem::ShortFolder, nullptr),
        vcl::StringProperty<TFilesViewItem>("FileSize", &TFilesViewItem::FileSize, nullptr),
        vcl::StringProperty<TFilesViewItem>("DateModified", &TFilesViewItem::DateModified, nullptr),
        vcl::StringProperty<TFilesViewItem>("FileType", &TFilesViewItem::FileType, nullptr),
    }};
    static const vcl::TClassInfo info{"TFilesViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TFilesViewItem>, &props};
    return &info;
}

std::unique_ptr<TViewItemCommander> TFilesViewItem::CreateCommander() {
    return std::make_unique<TFilesViewItemCommander>(*this);
}

// When the document cannot be read, folder, size and date keep their present values. ReadFileField
// picks out the fields it knows, and the others are passed over.
void TFilesViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndexCustomFieldsList fields;
    std::string path;
    if (!LoadItemDocument(*this, fields, path)) {
        return;
    }
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        ReadFileField(fields.GetItem(i), path, m_folder, m_size, m_modified);
    }
}

// Reads an item's stored fields and its location from the index. The item's URL and path are set
// only on success; false means no index or no such document.
bool LoadItemDocument(TViewItem& item, IndexEngine::TDesktopIndexCustomFieldsList& fields,
                      std::string& path) {
    IndexEngine::TDesktopIndex* index = IndexOfItem(item);
    if (index == nullptr) {
        return false;
    }
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index->GetDocument(item.DocumentId(), true, &fields, data, false, date, uri)) {
        return false;
    }
    path = platform::Utf16ToPath(uri);
    item.SetURL(path);
    return true;
}

void AddFileActions(TContextualCommanderOperationList& list, const char* openCaption) {
    AddContextualCommanderOperation(list, kActionOpen, 15, openCaption);
    AddContextualCommanderOperation(list, kActionOpenFolder, 11, kOpenFolderCaption);
}

// Returns true when the field is one of the three handled here, even if its value has an
// unexpected type; the output then stays unchanged. False tells the caller that the field is still
// free for other use.
bool ReadFileField(const IndexEngine::TDesktopIndexCustomFieldInfo& field, const std::string& path,
                   std::string& folder, std::int64_t& size, double& modifiedLocal) {
    if (field.fieldID == Fields::kDisplayFolder) {
        std::u16string text;
        if (IndexEngine::GetStoredText(field.value, text)) {
            folder = platform::Utf16ToUtf8(text);
        }
        return true;
    }
    if (field.fieldID == Fields::kFileSize) {
        if (std::holds_alternative<std::int32_t>(field.value)) {
            size = std::get<std::int32_t>(field.value);
            // The index keeps 32 bits: a file of 2 GiB or more is stored at the largest value
            // (or wrapped by an older writer); its size on disk is the 64-bit one.
            if (size == INT32_MAX || size < 0) {
                // The larger value wins: a stored 2147483647 with 3000000000 bytes on disk gives
                // 3000000000, and a smaller answer from the disk does not lower the stored size.
                size = std::max<std::int64_t>(size, Zem::GetFileSizeByName(path));
            }
        }
        return true;
    }
    if (field.fieldID == Fields::kFileDate) {
        if (std::holds_alternative<IndexEngine::TDateValue>(field.value)) {
            // The index keeps the date in UTC; what is shown and formatted is local time.
            modifiedLocal =
                Zem::UTCToLocalDateTime(std::get<IndexEngine::TDateValue>(field.value).days);
        }
        return true;
    }
    return false;
}

// Zero stands for "no date" and gives an empty text. In the format "m" is the month, and "nn" the
// minutes.
std::string FormatFileDate(double local) {
    // The short date and the long time, the time shown at midnight too.
    return local == 0 ? std::string() : toolkit::FormatDateTime("m/d/yyyy h:nn:ss AM/PM", local);
}

// "/a/b" is closed to "/a/b/" before it is shortened, so folders stored with and without the slash
// look the same. An empty folder gets no slash.
std::string ShortFolderOf(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return ShortenFolderPath(folder);
}

std::string TFilesViewItem::FileName() const {
    EnsureLoaded();
    // URL() is not a const method, hence the cast on this const getter.
    return FileNameOf(const_cast<TFilesViewItem*>(this)->URL());
}

std::string TFilesViewItem::Folder() const {
    EnsureLoaded();
    return m_folder;
}

std::string TFilesViewItem::ShortFolder() const {
    return ShortFolderOf(Folder());
}

std::string TFilesViewItem::FileSize() const {
    EnsureLoaded();
    return Zem::FormatFileSize(m_size);
}

std::string TFilesViewItem::DateModified() const {
    EnsureLoaded();
    return FormatFileDate(m_modified);
}

// Derived from the name alone, so the type is known even when size and date could not be read.
std::string TFilesViewItem::FileType() const {
    return FileTypeName(FileName());
}

std::int64_t TFilesViewItem::Size() const {
    EnsureLoaded();
    return m_size;
}

double TFilesViewItem::ModifiedLocal() const {
    EnsureLoaded();
    return m_modified;
}

void TFilesViewItem::GetProperties(TItemPropertyList& list) {
    AddProperty(list, "Type", "files");
    TViewItem::GetProperties(list);
    AddProperty(list, "FileName", FileName());
    AddProperty(list, "Folder", Folder());
    AddProperty(list, "ShortFolder", ShortFolder());
    AddProperty(list, "FileSize", FileSize());
    AddProperty(list, "DateModified", DateModified());
    AddProperty(list, "FileType", FileType());
}

// Without a location the application's icon 0 is used. The large file icon needs both sides above
// 16: 32 by 32 is large, while 16 by 32 still takes the small one.
bool TFilesViewItem::GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height) {
    const std::string url = URL();
    if (url.empty()) {
        toolkit::LoadApplicationIcon(icon, 0, width, height);
    } else {
        toolkit::GetFileIcon(url, icon, width > 16 && height > 16);
    }
    return !icon.Empty();
}

const TPreviewFrameClass* TFilesViewItem::GetPreviewFrameClass() {
    static const TPreviewFrameClassOf<TFilePreviewFrm> cls;
    return &cls;
}

void TFilesViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

void TFilesViewItem::GetActions(TContextualCommanderOperationList& list) {
    AddFileActions(list, kOpenCaption);
}

// ---- TFilesViewItemCommander ----

bool TFilesViewItemCommander::CanExecute(std::int32_t actionId, const TActionArgs&) {
    // Opening is allowed without looking at the disk; Execute checks that and tells the user what
    // is wrong. Copying needs a location to copy.
    switch (actionId) {
        case kActionOpen:
        case kActionOpenFolder:
            return true;
        case kActionCopy:
            return !Item().URL().empty();
        default:
            return false;
    }
}

// Opening a file looks at the disk first and chooses between two errors, one for a missing file
// and one for a drive that cannot be reached.
void TFilesViewItemCommander::Execute(std::int32_t actionId, TActionResult&, const TActionArgs&) {
    const std::string url = Item().URL();
    auto* frame = dynamic_cast<TBaseResultSearchFrm*>(Item().SearchFrame());
    // Errors are shown through the item's search frame; an item without such a frame fails
    // silently.
    auto error = [frame](const std::string& text) {
        if (frame != nullptr) {
            frame->Environment().ShowError(text);
        }
    };
    switch (actionId) {
        case kActionOpen:
            switch (CheckFileExists(url)) {
                case 0:
                    ShellOpen(url);
                    break;
                case 1:
                    error(FileNotFoundText());
                    break;
                default:
                    error(kDriveNotAvailable);
                    break;
            }
            break;
        case kActionOpenFolder: {
            // The folder is checked on its own, so it can be opened even when the file itself is
            // gone.
            const std::string folder = ContainingFolder(url);
            if (Zem::FolderExists(folder)) {
                ShellOpen(folder);
            } else {
                error(std::string(kFolderWord) + kNotFoundFormat);
            }
            break;
        }
        case kActionCopy:
            CopyTextToClipboard(url);
            break;
        default:
            break;
    }
}

// Changes only the open action and leaves the others to the base class. A missing file and an
// unreachable drive get the same "not found" text here.
void TMediaFileCommander::Execute(std::int32_t actionId, TActionResult& result,
                                  const TActionArgs& args) {
    if (actionId != kActionOpen) {
        TFilesViewItemCommander::Execute(actionId, result, args);
        return;
    }
    const std::string url = Item().URL();
    if (CheckFileExists(url) == 0) {
        ShellOpen(url);
    } else if (auto* frame = dynamic_cast<TBaseResultSearchFrm*>(Item().SearchFrame())) {
        frame->Environment().ShowError(FileNotFoundText());
    }
}

// ---- TFilePreviewFrm ----

TFilePreviewFrm::TFilePreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread,
                                 std::unique_ptr<IPreviewBrowser> browser)
    : TPreviewBrowserFrm(environment, thread, std::move(browser)) {
    SetBrowserPopupMenu(
        [this](gui::TPoint screenPoint) { FilesPreviewPopupMenuPopup(screenPoint); });
}

void TFilePreviewFrm::FilesPreviewPopupMenuPopup(gui::TPoint screenPoint) {
    IPreviewBrowser& browser = Browser();
    // Copy is enabled only with a selection, Select all only with a document loaded. The flags are
    // a snapshot taken before the menu opens.
    const std::vector<gui::TPopupEntry> menu{
        gui::TPopupEntry{texts::kPreviewMenuCopy, kCopyMenuItem, browser.HasSelection(), false},
        gui::TPopupEntry{"-", 0, false, true},
        gui::TPopupEntry{texts::kPreviewMenuSelectAll, kSelectAllMenuItem, browser.HasDocument(),
                         false}};
    // The menu runs its own loop: the frame may be gone when it returns.
    const std::weak_ptr<char> alive = m_alive;
    const std::int32_t chosen = gui::TrackPopupMenu(menu, screenPoint);
    // Once the token has expired, neither this frame nor the browser reference may be touched, so
    // the choice is dropped.
    if (alive.expired()) {
        return;
    }
    switch (chosen) {
        case kCopyMenuItem:
            CopyMenuItemClick();
            break;
        case kSelectAllMenuItem:
            SelectAllMenuItemClick();
            break;
        default:
            break;
    }
}

void TFilePreviewFrm::CopyMenuItemClick() {
    Browser().CopySelection();
}

void TFilePreviewFrm::SelectAllMenuItemClick() {
    Browser().SelectAll();
}

TFilePreviewFrm::~TFilePreviewFrm() {
    // A conversion this frame started must not report to it any more.
    if (m_converting) {
        Environment().DocumentConverter().Cancel();
    }
}

// Asks whether the index still holds the document, first by the item's id and then by its
// location. Only success of the read matters; the values it returns are not used.
bool TFilePreviewFrm::DocumentStillIndexed(const TViewItem& item) {
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return false;
    }
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (index->GetDocumentFields(item.DocumentId(), false, values, {Fields::kFileIndexedContent},
                                 data, false, date, uri)) {
        return true;
    }
    // The item's id may be stale (the index was shrunk): look the document up by its location.
    const std::int32_t id =
        index->FindDocument(platform::PathToUtf16(const_cast<TViewItem&>(item).URL()));
    // A negative id means the location is unknown, and the second read is then skipped.
    return id >= 0 && index->GetDocumentFields(id, false, values, {Fields::kFileIndexedContent},
                                               data, false, date, uri);
}

// The page that says why a document shows no preview.
static std::uint8_t FailurePage(Readers::TConversionFailure failure) {
    switch (failure) {
        case Readers::TConversionFailure::kEncrypted:
            return kPageEncrypted;
        case Readers::TConversionFailure::kDamaged:
            return kPageDamaged;
        case Readers::TConversionFailure::kUnsupported:
            return kPageUnsupported;
        default:
            return kPageError;
    }
}

// Chooses a way to show the file by its extension: the browser itself, a direct text load, a
// conversion to HTML or a text extraction. The last two finish later through callbacks, so a
// loading page stands in until then.
TPreviewStatus TFilePreviewFrm::StartPreview(const std::shared_ptr<TViewItem>& item) {
    // 4194304 bytes; of a longer text file only that much from the start is loaded.
    constexpr std::int64_t kMaxPreviewBytes = 4 * 1024 * 1024;
    if (!CanStartPreview()) {
        return kPreviewFailed;
    }
    IPreviewBrowser& browser = Browser();
    IDocumentConverter& converter = Environment().DocumentConverter();
    browser.ShowMessagePage(kPageLoading);
    // Work for the previous item is stopped before this one starts, so that its late result does
    // not replace the new page.
    converter.Cancel();
    m_converting = false;
    Thread().Cancel();
    const std::string path = item->URL();
    switch (CheckFileExists(path)) {
        case 0:
            break;
        case 1:
            browser.ShowMessagePage(kPageFileNotFound);
            return kPreviewFailed;
        default:
            browser.ShowMessagePage(kPageDriveNotAvailable);
            return kPreviewFailed;
    }
    std::string ext = ExtensionOf(FileNameOf(path));
    // Only the letters A to Z are folded, so "PDF" becomes "pdf". With the dot put in front below,
    // a name without an extension gives ".".
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    ext = "." + ext;
    std::unique_ptr<Readers::TZemFileInfo> info;
    // Mode 1 has the file treated as plain text, whatever reader its extension would otherwise
    // get.
    if (Environment().ExtensionIndexingMode(ext) == 1) {
        info = std::make_unique<Readers::TZemFileInfoDocumentText>();
    } else {
        info = Readers::CreateFileInfo(ext);
    }
    // These formats are given to the browser by URL, so no reader or converter takes part. The
    // test on the extension means that .xml and .mht go this way even in mode 1.
    if (dynamic_cast<Readers::TZemFileInfoDocumentHTML*>(info.get()) != nullptr || ext == ".xml" ||
        ext == ".mht") {
        browser.Navigate(FileUrlOfPath(path));
        return kPreviewFailed;
    }
    const bool text = dynamic_cast<Readers::TZemFileInfoDocumentText*>(info.get()) != nullptr;
    bool shown = false;
    bool started = false;
    // The callbacks may run after the frame is gone. Each one tests this token before it uses the
    // captured this.
    const std::weak_ptr<char> alive = m_alive;
    try {
        if (text || !info) {
            vcl::TFileStream stream(path, vcl::fmOpenRead);
            // Text is loaded only while the index still knows the document; otherwise the page
            // without a quick preview is shown.
            if (text && DocumentStillIndexed(*item)) {
                std::string mimeType = platform::GetFileMimeType(path, false);
                std::string lower = mimeType;
                for (char& c : lower) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                // rfind from position 0 can match only at the start, so this asks whether the type
                // begins with "application/". Such files are not shown as text.
                if (lower.rfind("application/", 0) != 0) {
                    if (mimeType.empty() || lower == "text/css" || lower == "text/asp") {
                        // A file without a known type, a style sheet or an ASP page is shown as
                        // its plain source.
                        mimeType = "text/plain";
                    }
                    browser.LoadFromStream(stream, mimeType,
                                           std::min(stream.GetSize(), kMaxPreviewBytes));
                    shown = true;
                }
            }
        } else if (auto* document = dynamic_cast<Readers::TZemFileInfoDocument*>(info.get())) {
            converter.StartConversion(
                path, document->GetMimeType(),
                [this, alive](const std::string& htmlFile, bool copyProtected) {
                    if (alive.expired()) {
                        return;
                    }
                    // Cleared as soon as the result is in, so that ClearPreview and the destructor
                    // do not cancel work on the shared converter that is no longer this frame's.
                    m_converting = false;
                    if (copyProtected) {
                        Browser().ShowMessagePage(kPageCopyProtected);
                    } else {
                        Browser().Navigate(FileUrlOfPath(htmlFile));
                    }
                },
                [this, alive](Readers::TConversionFailure failure) {
                    if (!alive.expired()) {
                        m_converting = false;
                        Browser().ShowMessagePage(FailurePage(failure));
                    }
                });
            started = true;
        } else if (info->GetKind() == Readers::TZemFileInfoKind::fikDocument) {
            // The reader object is handed over here, so info is empty from this point on and must
            // not be used again.
            converter.StartTextExtraction(
                path, std::move(info),
                [this, alive](const std::string& extracted) {
                    if (alive.expired()) {
                        return;
                    }
                    m_converting = false;
                    vcl::TMemoryStream stream;
                    // A document without text still loads, as an empty page; only the write is
                    // skipped.
                    if (!extracted.empty()) {
                        stream.WriteBuffer(extracted.data(),
                                           static_cast<std::int32_t>(extracted.size()));
                    }
                    // Writing leaves the position at the end, so it is set back for the browser to
                    // read from the start.
                    stream.SetPosition(0);
                    Browser().LoadFromStream(stream, "text/plain", stream.GetSize());
                },
                [this, alive](Readers::TConversionFailure failure) {
                    if (!alive.expired()) {
                        m_converting = false;
                        Browser().ShowMessagePage(FailurePage(failure));
                    }
                });
            started = true;
        }
    } catch (const vcl::Exception&) {
        // An unreadable file: no quick preview.
    }
    // started is set only after a start call has returned, so an exception on the way leaves the
    // frame with nothing to cancel.
    m_converting = started;
    if (!shown) {
        browser.ShowMessagePage(started ? kPageLoadingConversion : kPageNoQuickPreview);
    }
    return kPreviewFailed;
}

// Cancels only a conversion this frame has under way, since the converter belongs to the
// environment and is shared.
void TFilePreviewFrm::ClearPreview() {
    if (m_converting) {
        Environment().DocumentConverter().Cancel();
        m_converting = false;
    }
    TPreviewBrowserFrm::ClearPreview();
}

// ---- TFilesSearchFrm ----

const char kBrowseFolderEntry[] = "Browse...";

TFilesSearchFrm::TFilesSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment) {
    RegisterFilesViewItem();
    // The timer starts switched off. FolderListSelect arms it to put off the work until the list
    // has finished its selection.
    m_browseForFolderTimer = environment.CreateTimer();
    m_browseForFolderTimer->SetEnabled(false);
    m_browseForFolderTimer->SetInterval(1);
    m_browseForFolderTimer->onTimer = [this] { BrowseForFolderTimerTick(); };
    // The base made its search button and box icons before this frame's part existed.
    LoadSearchButton();
}

TFilesSearchFrm::~TFilesSearchFrm() {
    // The tick handler tests this flag and does nothing once destruction has begun.
    m_destroying = true;
    m_browseForFolderTimer->SetEnabled(false);
}

void TFilesSearchFrm::FinalizeFrame() {
    TBaseResultSearchFrm::FinalizeFrame();
    m_browseForFolderTimer->SetEnabled(false);
}

// Adds the browse entry each time the list opens without it, and the search beforehand keeps it
// from appearing twice.
void TFilesSearchFrm::FolderListDropDown() {
    const std::vector<std::string>& items = m_folderSearchListFrm.Items();
    if (std::find(items.begin(), items.end(), kBrowseFolderEntry) == items.end()) {
        m_folderSearchListFrm.AddItem(kBrowseFolderEntry);
    }
}

// Only selects the entry and restarts the timer; the folder dialog and the search wait for
// BrowseForFolderTimerTick.
void TFilesSearchFrm::FolderListSelect(std::int32_t index) {
    m_folderSearchListFrm.SetItemIndex(index);
    // The selection completes before anything runs.
    m_browseForFolderTimer->SetEnabled(false);
    m_browseForFolderTimer->SetEnabled(true);
}

void TFilesSearchFrm::BrowseForFolderTimerTick() {
    // Switched off first, which makes this a single shot, so no further tick is due while the
    // folder dialog is open.
    m_browseForFolderTimer->SetEnabled(false);
    if (m_destroying) {
        return;
    }
    // The entry's own text is the marker for browsing. Other text is a folder to search in and
    // goes straight to the search below.
    if (m_folderSearchListFrm.RawText() == kBrowseFolderEntry) {
        std::string folder;
        if (!Environment().BrowseForFolder(kBrowseFolderTitle, folder)) {
            // Cancelled: no entry stays selected and nothing is searched.
            m_folderSearchListFrm.Reset();
            return;
        }
        // The chosen folder replaces the marker before the history is saved, so the folder is what
        // gets remembered.
        m_folderSearchListFrm.SetText(folder);
        SaveSearchHistory();
    }
    ScheduleSearch(50, false);
}

void TFilesSearchFrm::GetSelectionStatusText(std::string& text) {
    text.clear();
    auto* item = dynamic_cast<TFilesViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    // The standard layout gives "name in folder"; the detailed one adds the type, date and size,
    // which the standard rows do not show.
    if (LayoutType() == TLayoutType::ltStandard) {
        text = item->FileName() + " in " + item->ShortFolder();
    } else {
        text = item->FileName() + " in " + item->ShortFolder() + "; " + item->FileType() +
               ", modified " + item->DateModified() + ", " + item->FileSize();
    }
}

// Each block is placed under the one before it, so the order of these lines counts. With the size
// block ending at 100 and a date block 20 high, the date starts at 104 and the folder block at
// 128. The base then arranges the boxes with the new height.
void TFilesSearchFrm::ArrangeGroupBoxes() {
    m_datePlace.top = m_sizePlace.Bottom() + 4;
    m_folderPlace.top = m_datePlace.Bottom() + 4;
    FindGroupBox().height = m_folderPlace.Bottom() + 10;
    TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TFilesSearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    toolkit::LoadApplicationIcon(FindGroupBox().headerIcon, 0, 16, 16);
}

const TSearchFrameClass& TFilesSearchFrm::FrameClass() const {
    return FilesSearchFrameClass();
}

void TFilesSearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    // The three controls that only this frame has are registered after the base has set up its
    // own.
    RegisterSearchControl(m_folderSearchListFrm);
    RegisterSearchControl(m_dateSearchFrm);
    RegisterSearchControl(m_fileSizeSearchFrm);
    // Read once, so both ends of the preset range carry the same moment.
    const double now = Zem::NowLocal();
    m_dateSearchFrm.SetRange(2, 2958446, now, now);
    ArrangeGroupBoxes();
    m_optionsLink.ShowAsStored();
    m_searchSubfolders = true;
}

void TFilesSearchFrm::Activate(TSearchFrm* previousFrame) {
    // Cleared before the base call, so whatever the base does on activation no longer sees the
    // earlier answer as known.
    m_indexingDisabledKnown = false;
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kFilesTopic);
}

bool TFilesSearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kFilesTopic);
    return true;
}

// An entry out of range counts as entry 0. The caption is stored as the text too, and the change
// is reported like typing.
void TFilesSearchFrm::SelectFileTypeEntry(std::int32_t entry) {
    if (entry < 0 || entry >= static_cast<std::int32_t>(std::size(kFileTypes))) {
        entry = 0;
    }
    m_fileTypeEntry = entry;
    m_fileTypeText = kFileTypes[entry].caption;
    OnQueryTyping(false, std::string());
}

void TFilesSearchFrm::SetFileTypeText(const std::string& text) {
    // -1 marks typed text; FileTypeValue then has to work out what the text means.
    m_fileTypeEntry = -1;
    m_fileTypeText = text;
    OnQueryTyping(false, std::string());
}

// A typed text that is blank when the field is left turns back into the first entry, the one
// without a filter.
void TFilesSearchFrm::FileTypeComboExit() {
    if (m_fileTypeEntry < 0 && IndexEngine::TrimText(m_fileTypeText).empty()) {
        SelectFileTypeEntry(0);
    }
}

// A listed entry gives its stored value, and typed text that equals a caption counts as that
// entry. Otherwise the part after the last dot is used: "*.log" and "log" both give "log". A text
// that ends in a dot has no such part and is used whole.
std::string TFilesSearchFrm::FileTypeValue() const {
    std::int32_t entry = m_fileTypeEntry;
    if (entry < 0) {
        for (std::size_t i = 0; i < std::size(kFileTypes); ++i) {
            if (CompareTextUtf8(m_fileTypeText, kFileTypes[i].caption) == 0) {
                entry = static_cast<std::int32_t>(i);
                break;
            }
        }
    }
    if (entry >= 0) {
        return kFileTypes[entry].value;
    }
    const std::string extension = ExtensionOf(m_fileTypeText);
    return extension.empty() ? m_fileTypeText : extension;
}

std::string TFilesSearchFrm::FolderValue() {
    std::string folder = m_folderSearchListFrm.GetText();
    if (folder.empty()) {
        return folder;
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    if (m_searchSubfolders) {
        folder += '*';
    }
    return folder;
}

// The first three criteria are composed together with the typed text. Date and size are ranges, so
// each control adds a clause of its own to the query as it stands; composing must therefore come
// first.
void TFilesSearchFrm::BuildIndexQuery(std::string& query) {
    std::vector<IndexEngine::TQueryCriterion> criteria;
    criteria.push_back({FieldNames::kTopic, std::to_string(kFilesTopic), false, false, false});
    criteria.push_back({FieldNames::kFileExtension, FileTypeValue(), true, false, false});
    criteria.push_back({FieldNames::kDocLocation, FolderValue(), false, false, false});
    query = IndexEngine::ComposeQuery(QuerySearchListFrm().GetText(), criteria);
    query = m_dateSearchFrm.AppendClause(query, FieldNames::kFileDate);
    query = m_fileSizeSearchFrm.AppendClause(query, FieldNames::kFileSize);
}

// Grouping adds a narrow first column and an empty cell in each row, which indents results under
// their group caption. The column and its cell depend on the same setting, so the others stay in
// line.
void TFilesSearchFrm::GetLayoutTableDefinition(std::string& text) {
    const bool grouped =
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EnableResultGrouping);
    const std::string indentColumn = grouped ? "<col width=14>" : "";
    const std::string indentCell = grouped ? "<td>" : "";
    if (LayoutType() == TLayoutType::ltStandard) {
        text = "<table border=2 cellspacing=0>\r\n" + indentColumn +
               "<col width=20><col width=*><col width=10><col width=*>\r\n<tr>" + indentCell +
               "<td align=center><itemicon><td><property name=FileName><td><td "
               "color=clGray><property name=ShortFolder>\r\n"
               "</table>";
    } else {
        // The icon and the gap cell span both rows, so the second row lists only the folder and
        // the size.
        text = "<table border=4 cellspacing=0>\r\n" + indentColumn +
               "<col width=20><col width=2*><col width=10><col width=*>\r\n<tr>" + indentCell +
               "<td rowspan=2 align=center><itemicon><td style=[fsBold]><property "
               "name=FileName><td rowspan=2>"
               "<td color=clGray align=\"right\"><property name=DateModified>\r\n<tr>" +
               indentCell +
               "<td color=clGray><property name=ShortFolder><td color=clGray "
               "align=\"right\"><property name=FileSize>\r\n"
               "</table>";
    }
}

toolkit::TZemCustomViewTableBuilderClass TFilesSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TFilesTableBuilder>();
}

const void* TFilesSearchFrm::GetTableBuilderIdentity() const {
    // Only the address of this static counts. It belongs to this function, so it differs from the
    // identity returned by other frames.
    static const char identity = 0;
    return &identity;
}

void TFilesSearchFrm::ResetSearchControls() {
    TBaseResultSearchFrm::ResetSearchControls();
    // The file type is set back directly, without SelectFileTypeEntry, so no typing event is
    // raised in the middle of a reset.
    m_fileTypeEntry = 0;
    m_fileTypeText = kFileTypes[0].caption;
    m_dateSearchFrm.Reset();
    // When the options are stored as shown, the boxes are laid out again before they are made
    // visible.
    if (m_optionsLink.Stored()) {
        ArrangeGroupBoxes();
        m_optionsLink.Show(true);
    }
}

bool TFilesSearchFrm::SearchControlsAreEmpty() {
    return TBaseResultSearchFrm::SearchControlsAreEmpty() && FileTypeValue().empty();
}

// Four arrangements are known here, and any other code falls back to folder before the base takes
// it over.
std::int32_t TFilesSearchFrm::SetArrangeBy(std::int32_t code) {
    if (code != kArrangeByFolder && code != kArrangeByDate && code != kArrangeByType &&
        code != kArrangeBySize) {
        code = kArrangeByFolder;
    }
    return TBaseResultSearchFrm::SetArrangeBy(code);
}

// Arranges a single item. LoadItemsFields does the same for many with one index call, so the two
// must give equal keys; both go through ArrangeItem.
void TFilesSearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    std::string data;
    double date = 0;
    std::u16string uri;
    // No field list is passed, because location and date are enough for arranging.
    if (index->GetDocument(item.DocumentId(), true, nullptr, data, false, date, uri)) {
        ArrangeItem(item, platform::Utf16ToPath(uri), date);
    }
}

void TFilesSearchFrm::LoadItemsFields(const std::vector<TViewItem*>& items) {
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    // Location and date are all that grouping and sorting need; the other fields are read when
    // a row shows its item.
    ForEachItemLocation(*index, items,
                        [this](TViewItem& item, const std::string& uri, double date) {
                            ArrangeItem(item, uri, date);
                        });
}

// Passes items where ForEachLocation passes positions. The ids are collected in the order of
// items, so position i in one is position i in the other.
void ForEachItemLocation(IndexEngine::TDesktopIndex& index, const std::vector<TViewItem*>& items,
                         const std::function<void(TViewItem&, const std::string&, double)>& visit) {
    std::vector<std::int32_t> ids;
    ids.reserve(items.size());
    for (const TViewItem* item : items) {
        ids.push_back(item->DocumentId());
    }
    ForEachLocation(index, ids, [&](std::size_t i, const std::string& uri, double date) {
        visit(*items[i], uri, date);
    });
}

// Fetches all locations in one call and visits the documents that still exist, in the order of
// ids. Dead ones are skipped, so the position passed to visit can jump. The uri string is reused
// for the next document, so a visitor that keeps it must copy it.
void ForEachLocation(IndexEngine::TDesktopIndex& index, const std::vector<std::int32_t>& ids,
                     const std::function<void(std::size_t, const std::string&, double)>& visit) {
    if (ids.empty()) {
        return;
    }
    IndexEngine::TDesktopIndexDocumentLocations locations;
    index.GetDocumentLocations(ids, locations);
    std::string uri;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // An id may belong to a document removed since the search; it has no location to visit.
        if (!locations.entries[i].live) {
            continue;
        }
        // Most locations are ASCII: those are narrowed into the one buffer.
        const std::u16string_view wide = locations.URI(i);
        if (std::all_of(wide.begin(), wide.end(), [](char16_t c) { return c < 0x80; })) {
            uri.resize(wide.size());
            std::transform(wide.begin(), wide.end(), uri.begin(),
                           [](char16_t c) { return static_cast<char>(c); });
        } else {
            uri = platform::Utf16ToPath(wide);
        }
        visit(i, uri, locations.entries[i].date);
    }
}

void TFilesSearchFrm::ArrangeItem(TViewItem& item, const std::string& uri, double date) {
    ArrangeFileItem(item, ArrangeBy(), uri, date, Environment().NowLocal());
}

namespace {

// What an arrangement gives a file result: its group (when asked for) and its sort keys. An
// arrangement leaves the keys it does not set as they were.
struct TFileArrangement {
    // Filled only when a group is asked for. The flags below tell which sort keys are valid,
    // because first and text can still hold values from an earlier document.
    std::string group;
    std::int32_t first = 0;
    bool setsFirst = false;
    std::string text;
    bool setsText = false;
};

// Size is not arranged here (it reads the file's size on disk).
void ArrangeFile(std::int32_t arrangeBy, const std::string& uri, double date, double nowLocal,
                 bool withGroup, TFileArrangement& out) {
    // The flags are cleared at each call because ReadResultSortKeys uses one object for all its
    // documents.
    out.setsFirst = false;
    out.setsText = false;
    const std::string name = FileNameOf(uri);
    if (arrangeBy == kArrangeByDate) {
        const double local = Zem::UTCToLocalDateTime(date);
        if (withGroup) {
            out.group = kDateGroupPrefix + GetDateGroupCaption(local, nowLocal);
        }
        // The key counts ten-thousandths of a day, about 8.6 seconds each: day 45000.5 gives
        // 450005000. A date beyond about 214748 days would not fit, so it is clamped before the
        // cast.
        out.first = static_cast<std::int32_t>(
            std::clamp<double>(std::round(local * 10000), INT32_MIN, INT32_MAX));
        out.setsFirst = true;
        return;
    }
    if (arrangeBy == kArrangeByType) {
        const std::string type = FileTypeName(name);
        if (withGroup) {
            out.group = kTypeGroupPrefix + type;
        }
        // With the type in front, sorting keeps each type together and orders its files by name.
        out.text = type + " " + name;
        out.setsText = true;
        return;
    }
    // The containing folder with one trailing slash, "/" for a location without one.
    const std::size_t slash = uri.rfind('/');
    // "/a/b.txt" gives "/a", while "/b.txt" and "b.txt" both give "/". The view is therefore never
    // empty, which the call to back() below relies on.
    const std::string_view folder = slash == std::string::npos || slash == 0
                                        ? std::string_view("/")
                                        : std::string_view(uri).substr(0, slash);
    // The root already ends in a slash, and a second one would make its caption and key "//".
    const bool closed = folder.back() == '/';
    if (withGroup) {
        out.group.clear();
        out.group.reserve(sizeof texts::kFolderGroupPrefix + folder.size() + 1);
        out.group.append(texts::kFolderGroupPrefix).append(folder);
        if (!closed) {
            out.group += '/';
        }
    }
    std::string& text = out.text;
    text.clear();
    text.reserve(folder.size() + 2 + name.size());
    text.append(folder);
    if (!closed) {
        text += '/';
    }
    // "/a/b.txt" gives "/a/ b.txt". The space sorts before letters and digits, so a folder's own
    // files come ahead of those in its subfolders, such as "/a/b/ c.txt".
    text.append(" ").append(name);
    out.setsText = true;
}

}  // namespace

// Gives one item its group and sort key. Size is handled here because it needs the disk; the other
// arrangements come from ArrangeFile.
void ArrangeFileItem(TViewItem& item, std::int32_t arrangeBy, const std::string& uri, double date,
                     double nowLocal) {
    if (arrangeBy == kArrangeBySize) {
        // The size on disk now, 64-bit: a file of 2 GiB or more is large, and the sort key
        // (larger files first) is clamped to the 32-bit range.
        const std::int64_t size = Zem::GetFileSizeByName(uri);
        item.SetGroupIdentifier(kSizeGroupPrefix + GetSizeGroupCaption(size));
        // Negated so that larger files come first in ascending order: 5000 bytes give -5000, and
        // 3000000000 bytes are clamped to -2147483647. A size below zero counts as 0.
        item.sortedFieldInt =
            static_cast<std::int32_t>(-std::clamp<std::int64_t>(size, 0, INT32_MAX));
        return;
    }
    TFileArrangement arrangement;
    ArrangeFile(arrangeBy, uri, date, nowLocal, true, arrangement);
    item.SetGroupIdentifier(arrangement.group);
    // Only keys that the arrangement set are copied, so the item's other key keeps its value.
    if (arrangement.setsFirst) {
        item.sortedFieldInt = arrangement.first;
    }
    if (arrangement.setsText) {
        item.sortedFieldText = std::move(arrangement.text);
    }
}

namespace {

// The folder arrangement's sort text of an ASCII location, as ArrangeFile and AppendSortTextKey
// make it ("<folder>/ <name>" lower-cased), appended straight from the location's code units;
// false, with nothing appended, for a location with other characters.
bool AppendAsciiFolderSortKey(std::u16string_view uri, std::u16string& texts) {
    // These steps repeat the folder part of ArrangeFile in 16-bit characters. Both must stay
    // alike, or ASCII and other locations would sort by different rules within one list.
    const std::size_t slash = uri.rfind(u'/');
    const std::u16string_view name =
        slash == std::u16string_view::npos ? uri : uri.substr(slash + 1);
    const std::u16string_view folder = slash == std::u16string_view::npos || slash == 0
                                           ? std::u16string_view(u"/")
                                           : uri.substr(0, slash);
    const bool closed = folder.back() == u'/';
    // The start of this key in the shared text; lower-casing begins here, and a refused location
    // is cut back to here.
    const std::size_t at = texts.size();
    texts.append(folder);
    if (!closed) {
        texts += u'/';
    }
    texts += u' ';
    texts.append(name);
    // All characters are combined with OR, so one test after the loop finds any above ASCII: 0x61
    // with 0xE9 gives 0xE9, which is not below 0x80.
    char16_t seen = 0;
    for (auto c = texts.begin() + static_cast<std::ptrdiff_t>(at); c != texts.end(); ++c) {
        seen |= *c;
        if (*c >= u'A' && *c <= u'Z') {
            *c = static_cast<char16_t>(*c - u'A' + u'a');
        }
    }
    if (seen >= 0x80) {
        // Takes back what was appended, including letters already lower-cased, so the slower route
        // starts at the same offset.
        texts.resize(at);
        return false;
    }
    return true;
}

}  // namespace

// Makes sort keys for a whole result list without creating its items. Text keys are stored as
// offset and length in the shared texts, not as pointers, because texts can move in memory as it
// grows. False, with nothing changed, means no index or arrangement by size, which would read the
// disk for each file.
bool TFilesSearchFrm::ReadResultSortKeys(const std::vector<std::int32_t>& ids,
                                         std::vector<TResultSortKey>& keys, std::u16string& texts) {
    IndexEngine::TDesktopIndex* index = Environment().Index();
    const std::int32_t arrangeBy = ArrangeBy();
    if (index == nullptr || arrangeBy == kArrangeBySize) {
        return false;
    }
    // A new item's keys before it is arranged: none set.
    keys.assign(ids.size(), TResultSortKey{});
    if (ids.empty()) {
        return true;
    }
    TFileArrangement arrangement;
    auto arrange = [&](std::size_t i, const std::string& uri, double date) {
        // No group is asked for, and the present time serves only the date group's caption, so 0
        // is passed for it.
        ArrangeFile(arrangeBy, uri, date, 0, false, arrangement);
        TResultSortKey& key = keys[i];
        if (arrangement.setsFirst) {
            key.first = arrangement.first;
        }
        if (arrangement.setsText) {
            // The offset is taken before the key is appended and the length after it, so the
            // length fits whatever AppendSortTextKey adds.
            key.textAt = texts.size();
            TViewItem::AppendSortTextKey(arrangement.text, texts);
            key.textLength = texts.size() - key.textAt;
        }
    };
    if (arrangeBy != kArrangeByFolder) {
        ForEachLocation(*index, ids, arrange);
        return true;
    }
    // By folder, the key is the location's text alone: made from the location as the index
    // gives it, where it is ASCII (most are), without narrowing it first.
    IndexEngine::TDesktopIndexDocumentLocations locations;
    index->GetDocumentLocations(ids, locations);
    // A key is at most two characters longer than its location: "b" becomes "/ b", while "/a/b"
    // gains only the space. One reservation therefore covers the ASCII keys.
    texts.reserve(texts.size() + locations.uris.size() + 2 * ids.size());
    std::string narrow;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A document that is gone keeps the blank key assigned above, so keys still lines up with
        // ids.
        if (!locations.entries[i].live) {
            continue;
        }
        TResultSortKey& key = keys[i];
        // Set before the attempt. If the location is refused, texts is back at this length and
        // arrange records the same offset again.
        key.textAt = texts.size();
        if (AppendAsciiFolderSortKey(locations.URI(i), texts)) {
            key.textLength = texts.size() - key.textAt;
        } else {
            // A location with other characters takes the general route through ArrangeFile, with
            // the narrowed text kept in a buffer reused between rounds.
            narrow = platform::Utf16ToPath(locations.URI(i));
            arrange(i, narrow, locations.entries[i].date);
        }
    }
    return true;
}

// ---- the class ----

constexpr TCategoryFrameRow kFilesFrameRow{
    .topic = kFilesTopic,
    .className = "TFilesSearchFrm",
    .categoryName = "files",
    .tabCaption = "&Files",
    .tabOrder = 180,
    .showTabKey = App::UserKeys::ShowTabFiles,
    .create = &CreateOverDefaultEnvironment<TFilesSearchFrm>};

// Created at the first call and shared from then on, so the reference that FrameClass returns
// stays valid.
const TCategoryFrameClass& FilesSearchFrameClass() {
    static const TCategoryFrameClass cls(kFilesFrameRow);
    return cls;
}

// Ties the file item class to the files topic; the frame's constructor calls it before any results
// are shown.
void RegisterFilesViewItem() {
    RegisterViewItemOnce<TFilesViewItem>(kFilesTopic);
}

}  // namespace search::files
