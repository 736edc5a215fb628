// Shell links of the desktop and where they point: a symbolic link (its target, made absolute
// against the link's folder), or a desktop entry ("*.desktop") of type Link whose URL is a local
// "file:" URL, or of type Application with a Path or an absolute program in Exec. Nothing is
// run or opened but the link file itself.
// Thread-safe: every call reads on its own.
#pragma once

#include <string>

namespace platform {

// The link's target path; false (and an empty path) when the file is no link or points to no
// local path. Desktop entries larger than 64 KiB are refused.
bool ReadShellLinkTarget(const std::string& linkPath, std::string& target);

// For tests and the toolkit: the target of a desktop entry's text (see above).
bool DesktopEntryTarget(const std::string& text, std::string& target);

}  // namespace platform
