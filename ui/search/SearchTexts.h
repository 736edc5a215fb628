// The user-visible texts of the search windows, named by role (UTF-8).
#pragma once

namespace search::texts {

inline constexpr char kMenuOpen[] = "&Open";
inline constexpr char kMenuOpenFolder[] = "Open containing &folder";
inline constexpr char kMenuCopy[] = "&Copy";
inline constexpr char kMenuCopyPath[] = "Copy &path";
inline constexpr char kFileNotFound[] = "File not found";
// Begins the identifiers of folder groups.
inline constexpr char kFolderGroupPrefix[] = "Folder: ";

}  // namespace search::texts
