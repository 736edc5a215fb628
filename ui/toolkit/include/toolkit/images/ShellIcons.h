// The program's own icons by number, the desktop's icon of a file or a file type, and the
// display name of a file type, each cached for the rest of the run because the result list asks
// again for every row it rebuilds.
// UI thread only: the caches take no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Bitmap.h"

namespace toolkit {

// Indexes into the table of application icon names.
enum : std::int32_t {
    kIconMyFiles = 0,
    kIconMyMusic = 1,
    kIconMyPictures = 2,
    kIconMyVideos = 3,
    kIconMyFavorites = 4,
    kIconMyHistory = 5,
    kIconMyEmails = 6,
    kIconMyContacts = 7,
    kIconTheWeb = 8,
    kIconOptions = 9,
    kIconHelp = 26,
    kIconHighlight = 36,
    kIconUnknownAttachment = 20,
    kIconUnknownExtension = 30,
    kApplicationIconCount = 55,
};

// The resource name of an application icon; empty outside the table.
const char* ApplicationIconName(std::int32_t iconIndex);
// The freedesktop icon-theme names tried for an application icon the brand does not give, in
// order (a drawn icon stands in when the theme has none of them); empty outside the table.
std::vector<std::string> ApplicationIconThemeNames(std::int32_t iconIndex);

// The icon made empty, then the branded icon of the index at width x height (16 x 16 ones come
// from the cache, loaded once); without a branded one, the program's own (the icon theme's,
// else drawn). An index outside the table leaves the icon empty.
void LoadApplicationIcon(gui::TIcon& icon, std::int32_t iconIndex, std::int32_t width,
                         std::int32_t height);

// A list of icons of one size (the image lists of tool bars and tabs).
class TIconList {
public:
    TIconList(std::int32_t width = 16, std::int32_t height = 16)
        : m_width(width), m_height(height) {}
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_icons.size()); }
    const gui::TIcon& Icon(std::int32_t index) const {
        return *m_icons[static_cast<std::size_t>(index)];
    }
    // A copy of the icon; its index.
    std::int32_t Add(const gui::TIcon& icon);

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::vector<std::unique_ptr<gui::TIcon>> m_icons;
};

// An icon of the list's size loaded with LoadApplicationIcon, added to the list; its index.
std::int32_t AddApplicationIcon(TIconList& list, std::int32_t iconIndex);

// Ext := the file's extension (with its dot); true when the file carries its own icon (".ico",
// ".icl", ".exe", ".lnk", ".url", ignoring case).
bool IsOwnIconFile(const std::string& fileName, std::string& ext);

// The desktop's icon of a file (a path, or only an extension) at 32 x 32 (large) or 16 x 16;
// false, with application icon 30 in the icon, when the desktop has none.
bool GetShellFileIcon(const std::string& fileName, gui::TIcon& icon, bool large);

// GetShellFileIcon through the cache, keyed by the extension (by the whole name for files
// with their own icon) and the size.
void GetFileIcon(const std::string& fileName, gui::TIcon& icon, bool large);

// The file-icon cache key (see GetFileIcon).
std::string FileIconKey(const std::string& fileName, bool large);

// The display name of the file type of the extension; defaultText when none is known, else
// the text for an unknown type with the extension in capitals.
void GetFileTypeDescription(const std::string& ext, const std::string& defaultText,
                            std::string& description);

// GetFileTypeDescription without a default, cached by the extension as given; empty for an
// empty extension.
void GetFileTypeName(const std::string& ext, std::string& name);

// The text for an unknown file type: one %s, the extension in capitals without its dots.
extern const char* const kUnknownFileTypeFormat;

// For tests: counts of what the caches asked of the layers below since the last reset.
struct TShellIconStats {
    std::int32_t applicationIconLoads = 0;
    std::int32_t shellIconLookups = 0;
    std::int32_t typeNameLookups = 0;
};
TShellIconStats& ShellIconStats();
// Empties the caches (the program never does; they live until it ends).
void ClearShellIconCaches();

}  // namespace toolkit
