// What the search windows put on the clipboard: a text (text/plain) or files (text/uri-list,
// with their paths one a line as text/plain). UI thread only.
#pragma once

#include <string>
#include <vector>

namespace search {

// False without a clipboard.
bool CopyTextToClipboard(const std::string& text);
bool CopyFilesToClipboard(const std::vector<std::string>& paths);

}  // namespace search
