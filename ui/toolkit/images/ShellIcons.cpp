#include "images/ShellIcons.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "appconfig/BrandedResources.h"
#include "platform/Image.h"
#include "platform/ShellIcons.h"
#include "vcl/StringCompare.h"
#include "vcl/Exception.h"

namespace toolkit {
namespace {

const char* const kIconNames[kApplicationIconCount] = {
    "MYFILESICON", "MYMUSICICON", "MYPICTURESICON", "MYVIDEOSICON", "MYFAVORITESICON",
    "MYHISTORYICON", "MYEMAILSICON", "MYCONTACTSICON", "THEWEBICON", "OPTIONSICON",
    "SEARCHARROWICON", "OPENFOLDERICON", "PLAYICON", "STOPICON", "PAUSEICON", "RUNICON",
    "BROWSERBACKICON", "BROWSERFORWARDICON", "BROWSERSTOPICON", "BROWSERREFRESHICON",
    "UNKNOWNATTACHMENTICON", "IMPORTANCEHIGHICON", "IMPORTANCELOWICON", "ARRANGEBYICON",
    "EMAILATTACHMENTICON", "LAYOUTICON", "HELPICON", "EMAILSOPENICON", "EMAILSREPLYICON",
    "EMAILSFORWARDICON", "UNKNOWNEXTENSIONICON", "EMAILFLAG", "INTRANETICON",
    "INTRANETDETAILSICON", "MYCOMPUTERICON", "MYCOMPUTERDETAILSICON", "HIGHLIGHTICON",
    "MAGNIFIERICON", "MAGNIFIERDETAILSICON", "MAGNIFIERMOREICON", "PRINTERICON", "DELETEICON",
    "IEICON", "FIREFOXICON", "BUTTONSTODISPLAYOPTIONSICON", "GENERALOPTIONSICON",
    "HIGHLIGHTOPTIONSICON", "FILEINDEXINGOPTIONSICON", "ADVANCEDOPTIONSICON",
    "INDEXOPTIONSICON", "DESKBAROPTIONSICON", "TOOLBARSOPTIONSICON", "ONTHEFLYOPTIONSICON",
    "SCHEDULEDINDEXINGOPTIONSICON", "INDEXINGPERFORMANCEOPTIONSICON",
};

const char* const kOwnIconExtensions[] = {".ico", ".icl", ".exe", ".lnk", ".url"};

struct Caches {
    // Key = index + (width << 16) + (height << 24); only 16 x 16 icons are kept.
    std::map<std::int32_t, std::unique_ptr<gui::TIcon>> applicationIcons;
    std::map<std::string, std::unique_ptr<gui::TIcon>> fileIcons;
    // Keys compared without regard to case.
    struct TextLess {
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

// The branded icon (a file of the branding folder or the program's resource) as a toolkit icon
// scaled to width x height.
void LoadBrandedIconAt(gui::TIcon& icon, std::int32_t iconIndex, std::int32_t width,
                       std::int32_t height) {
    const char* name = ApplicationIconName(iconIndex);
    platform::Image image;
    if (*name == '\0' || !App::LoadBrandedIcon(image, name) || image.IsNull()) {
        return;
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.Width()) *
                   static_cast<std::size_t>(image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            pixels.push_back(image.Pixel(x, y));
        }
    }
    gui::TBitmap loaded;
    loaded.SetPixels(image.Width(), image.Height(), pixels.data());
    if (loaded.Width() == width && loaded.Height() == height) {
        icon.Picture().Assign(loaded);
        return;
    }
    gui::TBitmap scaled;
    std::vector<std::uint32_t> clear(static_cast<std::size_t>(width) *
                                         static_cast<std::size_t>(height),
                                     0);
    scaled.SetPixels(width, height, clear.data());
    scaled.Canvas().StretchDraw(gui::Bounds(0, 0, width, height), loaded);
    icon.Picture().Assign(scaled);
}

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

const char* ApplicationIconName(std::int32_t iconIndex) {
    if (iconIndex < 0 || iconIndex >= kApplicationIconCount) {
        return "";
    }
    return kIconNames[iconIndex];
}

void LoadApplicationIcon(gui::TIcon& icon, std::int32_t iconIndex, std::int32_t width,
                         std::int32_t height) {
    icon.Picture().SetPixels(0, 0, nullptr);
    if (width <= 0 || height <= 0 || width > 256 || height > 256) {
        return;
    }
    Caches& caches = TheCaches();
    if (width != 16 || height != 16) {
        ++caches.stats.applicationIconLoads;
        LoadBrandedIconAt(icon, iconIndex, width, height);
        return;
    }
    const std::int32_t key = iconIndex + (width << 16) + (height << 24);
    auto found = caches.applicationIcons.find(key);
    if (found == caches.applicationIcons.end()) {
        ++caches.stats.applicationIconLoads;
        auto loaded = std::make_unique<gui::TIcon>();
        LoadBrandedIconAt(*loaded, iconIndex, width, height);
        found = caches.applicationIcons.emplace(key, std::move(loaded)).first;
    }
    icon.Assign(*found->second);
}

std::int32_t TIconList::Add(const gui::TIcon& icon) {
    auto copy = std::make_unique<gui::TIcon>();
    copy->Assign(icon);
    icons_.push_back(std::move(copy));
    return Count() - 1;
}

std::int32_t AddApplicationIcon(TIconList& list, std::int32_t iconIndex) {
    gui::TIcon icon;
    LoadApplicationIcon(icon, iconIndex, list.Width(), list.Height());
    return list.Add(icon);
}

bool IsOwnIconFile(const std::string& fileName, std::string& ext) {
    ext = ExtensionOf(fileName);
    const std::string lower = vcl::AsciiLowerCase(ext);
    return std::any_of(std::begin(kOwnIconExtensions), std::end(kOwnIconExtensions),
                       [&](const char* own) { return lower == own; });
}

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

std::string FileIconKey(const std::string& fileName, bool large) {
    std::string ext;
    const std::string base = IsOwnIconFile(fileName, ext) ? vcl::AsciiLowerCase(fileName) : vcl::AsciiLowerCase(ext);
    return base + (large ? "_LARGE" : "_SMALL");
}

void GetFileIcon(const std::string& fileName, gui::TIcon& icon, bool large) {
    Caches& caches = TheCaches();
    const std::string key = FileIconKey(fileName, large);
    const auto found = caches.fileIcons.find(key);
    if (found != caches.fileIcons.end()) {
        icon.Assign(*found->second);
        if (!icon.Empty()) {
            return;
        }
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

void GetFileTypeDescription(const std::string& ext, const std::string& defaultText,
                            std::string& description) {
    description.clear();
    std::string e = Trimmed(ext);
    if (e.empty() || e[0] != '.') {
        e.insert(e.begin(), '.');
    }
    ++TheCaches().stats.typeNameLookups;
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
    for (char c : UpperAscii(e)) {
        if (c != '.') {
            bare.push_back(c);
        }
    }
    description = vcl::FormatText(kUnknownFileTypeFormat, bare.c_str());
}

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
