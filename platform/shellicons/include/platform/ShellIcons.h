// The desktop's icons and names of file types: a file's MIME type comes from shared-mime-info
// (by content and name for an existing file, by name alone otherwise), its icon from the
// freedesktop icon theme (the type's icon, else its generic icon), its name from the type's
// comment. Nothing is written to the file system to ask.
// UI thread only (icons are drawn through the GUI application, which must exist).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Bitmap.h"

namespace platform {

// The MIME type name of a file ("application/octet-stream" when nothing is known). With
// byContent the file is opened and sniffed when it exists; a bare name or ".ext" is matched
// by its name only.
std::string GetFileMimeType(const std::string& fileName, bool byContent);

// The icon of the file's type at size x size pixels; false, and the icon left as it was, when
// the icon theme has none (or there is no GUI application).
bool GetFileTypeIcon(const std::string& fileName, bool byContent, std::int32_t size,
                     gui::TIcon& icon);

// A picture file used as its own icon (".ico" and the like), scaled to size x size; false
// when it holds no picture.
bool LoadIconFile(const std::string& fileName, std::int32_t size, gui::TIcon& icon);

// The display name of the type of files with this extension (with or without its dot), empty
// when shared-mime-info does not know the extension.
std::string GetFileTypeComment(const std::string& extension);

// The first of the icon-theme names the freedesktop icon theme has, at size x size; false, and
// the icon left as it was, when it has none of them (or there is no GUI application).
bool LoadThemeIcon(const std::vector<std::string>& names, std::int32_t size, gui::TIcon& icon);

// A drawn icon of size x size: a rounded square of the colour (0xRRGGBB) with the symbol (a
// short UTF-8 text) in white on it; without a GUI application only the square.
void DrawSymbolIcon(const std::string& symbol, std::uint32_t rgb, std::int32_t size,
                    gui::TIcon& icon);

// A caption drawn in bold on transparency, height pixels high and as wide as the text; empty
// without a GUI application.
void DrawCaptionPicture(const std::string& caption, std::int32_t height, gui::TIcon& icon);

}  // namespace platform
