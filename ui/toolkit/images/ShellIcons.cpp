/*
 * Finds icons and type names for files and for the program's own commands, and keeps the answers
 * for the life of the process. An application icon is looked for as a branded image, then in the
 * icon theme, and is finally drawn from a symbol and a colour. A file icon comes from the
 * platform, with the application's icon for unknown extensions as the fallback. GetFileIcon,
 * GetFileTypeName and the 16 x 16 case of LoadApplicationIcon look in the shared Caches first; the
 * other routes do the work on each call. ClearShellIconCaches empties all of it, counters
 * included.
 */
#include "toolkit/images/ShellIcons.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "appconfig/BrandedResources.h"
#include "platform/Image.h"
#include "platform/ShellIcons.h"
#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace toolkit {
namespace {

// The position of a name is its icon index, so this table and kIconSources must keep the same
// order. An entry left out at the end would compile as a null pointer, which the loading code
// would then read through.
const char* const kIconNames[kApplicationIconCount] = {
    "MYFILESICON",
    "MYMUSICICON",
    "MYPICTURESICON",
    "MYVIDEOSICON",
    "MYFAVORITESICON",
    "MYHISTORYICON",
    "MYEMAILSICON",
    "MYCONTACTSICON",
    "THEWEBICON",
    "OPTIONSICON",
    "SEARCHARROWICON",
    "OPENFOLDERICON",
    "PLAYICON",
    "STOPICON",
    "PAUSEICON",
    "RUNICON",
    "BROWSERBACKICON",
    "BROWSERFORWARDICON",
    "BROWSERSTOPICON",
    "BROWSERREFRESHICON",
    "UNKNOWNATTACHMENTICON",
    "IMPORTANCEHIGHICON",
    "IMPORTANCELOWICON",
    "ARRANGEBYICON",
    "EMAILATTACHMENTICON",
    "LAYOUTICON",
    "HELPICON",
    "EMAILSOPENICON",
    "EMAILSREPLYICON",
    "EMAILSFORWARDICON",
    "UNKNOWNEXTENSIONICON",
    "EMAILFLAG",
    "INTRANETICON",
    "INTRANETDETAILSICON",
    "MYCOMPUTERICON",
    "MYCOMPUTERDETAILSICON",
    "HIGHLIGHTICON",
    "MAGNIFIERICON",
    "MAGNIFIERDETAILSICON",
    "MAGNIFIERMOREICON",
    "PRINTERICON",
    "DELETEICON",
    "IEICON",
    "FIREFOXICON",
    "BUTTONSTODISPLAYOPTIONSICON",
    "GENERALOPTIONSICON",
    "HIGHLIGHTOPTIONSICON",
    "FILEINDEXINGOPTIONSICON",
    "ADVANCEDOPTIONSICON",
    "INDEXOPTIONSICON",
    "DESKBAROPTIONSICON",
    "TOOLBARSOPTIONSICON",
    "ONTHEFLYOPTIONSICON",
    "SCHEDULEDINDEXINGOPTIONSICON",
    "INDEXINGPERFORMANCEOPTIONSICON",
};

// Where an application icon comes from when the brand has none: the freedesktop icon-theme
// names tried in order, then a drawn square of the colour with the symbol on it.
struct TIconSource {
    // ApplicationIconThemeNames splits this text, and the order of the names is the order of
    // preference.
    const char* themeNames;  // separated by blanks
    const char* symbol;
    std::uint32_t rgb;
};

// Read by icon index without a range check in LoadOwnIcon; the comment after each row gives the
// matching entry of kIconNames.
const TIconSource kIconSources[kApplicationIconCount] = {
    {"folder-documents text-x-generic", "F", 0x3A7BD5},            // MYFILESICON
    {"folder-music audio-x-generic", "\u266A", 0xD5533A},          // MYMUSICICON
    {"folder-pictures image-x-generic", "P", 0x3AA15A},            // MYPICTURESICON
    {"folder-videos video-x-generic", "V", 0x8A3AD5},              // MYVIDEOSICON
    {"starred bookmark-new", "\u2605", 0xD5A13A},                  // MYFAVORITESICON
    {"document-open-recent", "H", 0x6A7A8A},                       // MYHISTORYICON
    {"mail-message mail-unread internet-mail", "@", 0x2E86C1},     // MYEMAILSICON
    {"x-office-address-book contact-new", "C", 0x5DADE2},          // MYCONTACTSICON
    {"web-browser applications-internet", "W", 0x1F618D},          // THEWEBICON
    {"preferences-system emblem-system", "\u2699", 0x566573},      // OPTIONSICON
    {"go-next", "\u25B6", 0x3A7BD5},                               // SEARCHARROWICON
    {"folder-open", "\u25A1", 0xD4AC0D},                           // OPENFOLDERICON
    {"media-playback-start", "\u25B6", 0x27AE60},                  // PLAYICON
    {"media-playback-stop", "\u25A0", 0xC0392B},                   // STOPICON
    {"media-playback-pause", "\u2016", 0xD68910},                  // PAUSEICON
    {"system-run", "R", 0x27AE60},                                 // RUNICON
    {"go-previous", "\u25C0", 0x5D6D7E},                           // BROWSERBACKICON
    {"go-next", "\u25B6", 0x5D6D7E},                               // BROWSERFORWARDICON
    {"process-stop", "\u00D7", 0xC0392B},                          // BROWSERSTOPICON
    {"view-refresh", "\u21BB", 0x229954},                          // BROWSERREFRESHICON
    {"mail-attachment", "?", 0x7F8C8D},                            // UNKNOWNATTACHMENTICON
    {"emblem-important", "!", 0xC0392B},                           // IMPORTANCEHIGHICON
    {"go-down", "\u2193", 0x2874A6},                               // IMPORTANCELOWICON
    {"view-sort-ascending", "\u2195", 0x566573},                   // ARRANGEBYICON
    {"mail-attachment", "\u2709", 0x7F8C8D},                       // EMAILATTACHMENTICON
    {"view-grid view-dual", "\u25A6", 0x566573},                   // LAYOUTICON
    {"help-browser help-contents", "?", 0x2E86C1},                 // HELPICON
    {"mail-read mail-message", "\u2709", 0x2E86C1},                // EMAILSOPENICON
    {"mail-reply-sender", "\u21A9", 0x2E86C1},                     // EMAILSREPLYICON
    {"mail-forward", "\u21AA", 0x2E86C1},                          // EMAILSFORWARDICON
    {"text-x-generic application-octet-stream", "?", 0x95A5A6},    // UNKNOWNEXTENSIONICON
    {"emblem-important mail-mark-important", "\u2691", 0xC0392B},  // EMAILFLAG
    {"network-workgroup network-server", "I", 0x117A65},           // INTRANETICON
    {"network-workgroup network-server", "I", 0x148F77},           // INTRANETDETAILSICON
    {"computer", "\u25A3", 0x34495E},                              // MYCOMPUTERICON
    {"computer", "\u25A3", 0x2C3E50},                              // MYCOMPUTERDETAILSICON
    {"format-text-highlight edit-find", "H", 0xF1C40F},            // HIGHLIGHTICON
    {"edit-find system-search", "\u2315", 0x2874A6},               // MAGNIFIERICON
    {"edit-find system-search", "\u2315", 0x1F618D},               // MAGNIFIERDETAILSICON
    {"edit-find system-search", "+", 0x1F618D},                    // MAGNIFIERMOREICON
    {"document-print printer", "\u2399", 0x566573},                // PRINTERICON
    {"edit-delete user-trash", "\u00D7", 0xC0392B},                // DELETEICON
    {"web-browser", "e", 0x2874A6},                                // IEICON
    {"web-browser", "f", 0xE67E22},                                // FIREFOXICON
    {"view-list", "\u2630", 0x566573},                             // BUTTONSTODISPLAYOPTIONSICON
    {"preferences-system", "\u2699", 0x566573},                    // GENERALOPTIONSICON
    {"format-text-highlight", "H", 0xD4AC0D},                      // HIGHLIGHTOPTIONSICON
    {"folder-documents", "F", 0x2874A6},                           // FILEINDEXINGOPTIONSICON
    {"preferences-other applications-system", "A", 0x566573},      // ADVANCEDOPTIONSICON
    {"drive-harddisk", "I", 0x566573},                             // INDEXOPTIONSICON
    {"user-desktop", "D", 0x566573},                               // DESKBAROPTIONSICON
    {"view-more", "T", 0x566573},                                  // TOOLBARSOPTIONSICON
    {"appointment-soon", "\u231A", 0x566573},                      // ONTHEFLYOPTIONSICON
    {"x-office-calendar", "S", 0x566573},                          // SCHEDULEDINDEXINGOPTIONSICON
    {"utilities-system-monitor", "\u25B2", 0x566573},              // INDEXINGPERFORMANCEOPTIONSICON
};

// Files of these types can each have an icon of their own, so FileIconKey caches them by full
// name. Entries must be in lower case, since IsOwnIconFile lowers only the extension it compares.
const char* const kOwnIconExtensions[] = {".ico", ".icl", ".exe", ".lnk", ".url"};

// One instance serves the whole process through TheCaches. The maps are used without a lock, so
// calls must not overlap between threads.
struct Caches {
    // Key = index + (width << 16) + (height << 24); only 16 x 16 icons are kept.
    std::map<std::int32_t, std::unique_ptr<gui::TIcon>> applicationIcons;
    // Keys are built by FileIconKey, and GetFileIcon stores no empty icon here.
    std::map<std::string, std::unique_ptr<gui::TIcon>> fileIcons;
    // Keys compared without regard to case.
    struct TextLess {
        // Makes ".TXT" and ".txt" one entry, stored under the spelling that was asked for first.
        bool operator()(const std::string& a, const std::string& b) const {
            return vcl::CompareText(a, b) < 0;
        }
    };
    std::map<std::string, std::string, TextLess> typeNames;
    TShellIconStats stats;
};

Caches& TheCaches() {
    static Caches caches;
    return caches;
}

// The program's own icon of the index: the icon theme's, else drawn; scaled to width x height
// when they differ.
void LoadOwnIcon(gui::TIcon& icon, std::int32_t iconIndex, std::int32_t width,
                 std::int32_t height) {
    const std::vector<std::string> names = ApplicationIconThemeNames(iconIndex);
    // Theme and drawn icons are square, so the longer side is requested: for 48 x 32 a 48 pixel
    // icon is loaded and then squeezed to 32 in height.
    const std::int32_t size = std::max(width, height);
    gui::TIcon square;
    if (!platform::LoadThemeIcon(names, size, square)) {
        // The index is valid here because LoadBrandedIconAt, the only caller, has already turned
        // away indexes without a name.
        const TIconSource& source = kIconSources[iconIndex];
        platform::DrawSymbolIcon(source.symbol, source.rgb, size, square);
    }
    if (width == height || square.Empty()) {
        icon.Assign(square);
        return;
    }
    gui::TBitmap scaled;
    // The target starts as all zero pixels, alpha included, so places that the stretched icon does
    // not cover stay transparent.
    std::vector<std::uint32_t> clear(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    scaled.SetPixels(width, height, clear.data());
    scaled.Canvas().StretchDraw(gui::Bounds(0, 0, width, height), square.Picture());
    icon.Picture().Assign(scaled);
}

// The branded icon (a file of the branding folder or the program's resource) as a toolkit icon
// scaled to width x height.
void LoadBrandedIconAt(gui::TIcon& icon, std::int32_t iconIndex, std::int32_t width,
                       std::int32_t height) {
    const char* name = ApplicationIconName(iconIndex);
    platform::Image image;
    // An index out of range has an empty name and leaves the icon untouched; LoadApplicationIcon
    // has emptied it by then.
    if (*name == '\0') {
        return;
    }
    // A load that succeeds but yields a null image counts as a failure too, so both lead to the
    // theme or drawn icon.
    if (!App::LoadBrandedIcon(image, name) || image.IsNull()) {
        LoadOwnIcon(icon, iconIndex, width, height);
        return;
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.Width()) *
                   static_cast<std::size_t>(image.Height()));
    // Pixels are gathered row by row from the top, the layout SetPixels is given throughout this
    // code.
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            pixels.push_back(image.Pixel(x, y));
        }
    }
    gui::TBitmap loaded;
    loaded.SetPixels(image.Width(), image.Height(), pixels.data());
    // An image that already has the requested size is taken as it is, which spares it the stretch.
    if (loaded.Width() == width && loaded.Height() == height) {
        icon.Picture().Assign(loaded);
        return;
    }
    gui::TBitmap scaled;
    std::vector<std::uint32_t> clear(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    scaled.SetPixels(width, height, clear.data());
    scaled.Canvas().StretchDraw(gui::Bounds(0, 0, width, height), loaded);
    icon.Picture().Assign(scaled);
}

// Changes only a to z, so the bytes of UTF-8 characters pass through unharmed.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The extension of the last path component, with its dot ("" without one).
std::string ExtensionOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: "/x.d/readme" has no extension, while
    // "a.tar.gz" gives ".gz" and "/home/.profile" gives ".profile".
    if (dot == std::string::npos || dot < start) {
        return {};
    }
    return fileName.substr(dot);
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

const char* const kUnknownFileTypeFormat = "%s File";

// Cuts the blank-separated list into names, so "folder-open" gives one and "computer printer"
// would give two. An index out of range gives an empty list.
std::vector<std::string> ApplicationIconThemeNames(std::int32_t iconIndex) {
    std::vector<std::string> names;
    if (iconIndex < 0 || iconIndex >= kApplicationIconCount) {
        return names;
    }
    std::string name;
    for (const char* at = kIconSources[iconIndex].themeNames;; ++at) {
        if (*at == ' ' || *at == '\0') {
            // Skips the empty name that two blanks in a row would produce. The end of the text
            // passes through here as well, so the last name is added before the loop stops.
            if (!name.empty()) {
                names.push_back(name);
            }
            name.clear();
            if (*at == '\0') {
                break;
            }
        } else {
            name += *at;
        }
    }
    return names;
}

// The empty string for an index out of range is what LoadBrandedIconAt tests for; the result is
// never null as long as the table is full.
const char* ApplicationIconName(std::int32_t iconIndex) {
    if (iconIndex < 0 || iconIndex >= kApplicationIconCount) {
        return "";
    }
    return kIconNames[iconIndex];
}

// Replaces whatever the icon held. Sides must be from 1 to 256; other sizes, like an unknown
// index, leave the icon empty and report nothing.
void LoadApplicationIcon(gui::TIcon& icon, std::int32_t iconIndex, std::int32_t width,
                         std::int32_t height) {
    // Emptied before the size check, so that a refused call cannot leave the previous picture in
    // place.
    icon.Picture().SetPixels(0, 0, nullptr);
    if (width <= 0 || height <= 0 || width > 256 || height > 256) {
        return;
    }
    Caches& caches = TheCaches();
    // Sizes other than 16 x 16 are loaded afresh each time and counted each time.
    if (width != 16 || height != 16) {
        ++caches.stats.applicationIconLoads;
        LoadBrandedIconAt(icon, iconIndex, width, height);
        return;
    }
    // Index 3 gives 0x10100003: 16 << 16 is 0x100000 and 16 << 24 is 0x10000000. Only 16 gets this
    // far, so the shift stays within 32 bits.
    const std::int32_t key = iconIndex + (width << 16) + (height << 24);
    auto found = caches.applicationIcons.find(key);
    if (found == caches.applicationIcons.end()) {
        ++caches.stats.applicationIconLoads;
        auto loaded = std::make_unique<gui::TIcon>();
        LoadBrandedIconAt(*loaded, iconIndex, width, height);
        // Stored whatever the outcome, so an index that gave an empty icon is not tried again
        // until the caches are cleared.
        found = caches.applicationIcons.emplace(key, std::move(loaded)).first;
    }
    icon.Assign(*found->second);
}

// The list owns a separate icon object, so it does not depend on the lifetime of the caller's.
std::int32_t TIconList::Add(const gui::TIcon& icon) {
    auto copy = std::make_unique<gui::TIcon>();
    copy->Assign(icon);
    m_icons.push_back(std::move(copy));
    return Count() - 1;
}

// Adds an entry even when the icon came out empty, so positions in the list stay in step with the
// calls.
std::int32_t AddApplicationIcon(TIconList& list, std::int32_t iconIndex) {
    gui::TIcon icon;
    LoadApplicationIcon(icon, iconIndex, list.Width(), list.Height());
    return list.Add(icon);
}

// Sets ext in its original case whatever the result, and FileIconKey relies on that when the
// answer is false.
bool IsOwnIconFile(const std::string& fileName, std::string& ext) {
    ext = ExtensionOf(fileName);
    const std::string lower = vcl::AsciiLowerCase(ext);
    return std::any_of(std::begin(kOwnIconExtensions), std::end(kOwnIconExtensions),
                       [&](const char* own) { return lower == own; });
}

// Always works without the file icon cache and counts a look-up. False means that the platform had
// no icon and the one for unknown extensions was requested instead, so the icon may be usable all
// the same.
bool GetShellFileIcon(const std::string& fileName, gui::TIcon& icon, bool large) {
    const std::int32_t size = large ? 32 : 16;
    ++TheCaches().stats.shellIconLookups;
    std::string ext;
    // More than an extension: the file itself is asked (by content when it exists).
    const bool wholeName = UpperAscii(ext = ExtensionOf(fileName)) != UpperAscii(fileName);
    bool found = false;
    if (wholeName && ext == ".ico") {
        found = platform::LoadIconFile(fileName, size, icon);
    }
    if (!found) {
        found = platform::GetFileTypeIcon(fileName, wholeName, size, icon);
    }
    if (!found) {
        LoadApplicationIcon(icon, kIconUnknownExtension, size, size);
    }
    return found;
}

// "/a/Setup.EXE" large gives "/a/setup.exe_LARGE", while "b.TXT" small gives ".txt_SMALL". Files
// of an ordinary extension therefore share the icon of the first one looked up.
std::string FileIconKey(const std::string& fileName, bool large) {
    std::string ext;
    const std::string base =
        IsOwnIconFile(fileName, ext) ? vcl::AsciiLowerCase(fileName) : vcl::AsciiLowerCase(ext);
    return base + (large ? "_LARGE" : "_SMALL");
}

// The result of GetShellFileIcon is not looked at, so a fallback icon is cached like a real one.
void GetFileIcon(const std::string& fileName, gui::TIcon& icon, bool large) {
    Caches& caches = TheCaches();
    const std::string key = FileIconKey(fileName, large);
    const auto found = caches.fileIcons.find(key);
    if (found != caches.fileIcons.end()) {
        icon.Assign(*found->second);
        if (!icon.Empty()) {
            return;
        }
        // An entry that yields an empty icon is removed, because emplace further down would not
        // replace an existing key.
        caches.fileIcons.erase(found);
    }
    GetShellFileIcon(fileName, icon, large);
    if (icon.Empty()) {
        return;
    }
    auto copy = std::make_unique<gui::TIcon>();
    copy->Assign(icon);
    caches.fileIcons.emplace(key, std::move(copy));
}

// Tries the platform's text for the type, then defaultText, then builds one from the extension.
// With no other source "txt" becomes ".txt" and ends as "TXT File".
void GetFileTypeDescription(const std::string& ext, const std::string& defaultText,
                            std::string& description) {
    description.clear();
    std::string e = Trimmed(ext);
    if (e.empty() || e[0] != '.') {
        e.insert(e.begin(), '.');
    }
    ++TheCaches().stats.typeNameLookups;
    // A bare dot, which is what an empty extension turns into, names no type and is not looked up.
    if (e.size() > 1) {
        description = platform::GetFileTypeComment(e);
    }
    if (!description.empty()) {
        return;
    }
    if (!defaultText.empty()) {
        description = defaultText;
        return;
    }
    std::string bare;
    // Drops every dot, not just the first: ".tar.gz" gives "TARGZ File".
    for (char c : UpperAscii(e)) {
        if (c != '.') {
            bare.push_back(c);
        }
    }
    description = vcl::FormatText(kUnknownFileTypeFormat, bare.c_str());
}

// An empty extension gives an empty name and touches neither the cache nor the counter. Other
// answers are kept, the built ones too, so each extension is looked up once until the caches are
// cleared.
void GetFileTypeName(const std::string& ext, std::string& name) {
    name.clear();
    if (ext.empty()) {
        return;
    }
    Caches& caches = TheCaches();
    const auto found = caches.typeNames.find(ext);
    if (found != caches.typeNames.end()) {
        name = found->second;
        return;
    }
    GetFileTypeDescription(ext, std::string(), name);
    caches.typeNames.emplace(ext, name);
}

// Hands out the live counters, not a snapshot. ClearShellIconCaches assigns to the same object, so
// a reference held by a caller stays valid and then shows the reset values.
TShellIconStats& ShellIconStats() {
    return TheCaches().stats;
}

void ClearShellIconCaches() {
    Caches& caches = TheCaches();
    caches.applicationIcons.clear();
    caches.fileIcons.clear();
    caches.typeNames.clear();
    caches.stats = TShellIconStats();
}

}  // namespace toolkit
