// What the search windows put on the clipboard or drag out: a text (text/plain) or files
// (text/uri-list, with their paths one a line as text/plain). UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace search {

// False without a clipboard.
bool CopyTextToClipboard(const std::string& text);
bool CopyFilesToClipboard(const std::vector<std::string>& paths);
// Drags the files (copy, move or link, as the target chooses); the effect done, 0 for none.
std::uint32_t DragFiles(const std::vector<std::string>& paths);

}  // namespace search
