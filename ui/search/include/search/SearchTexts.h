// The user-visible texts of the search windows, named by role (UTF-8).
#pragma once

namespace search::texts {

inline constexpr char kMenuOpen[] = "&Open";
inline constexpr char kMenuOpenFolder[] = "Open containing &folder";
inline constexpr char kMenuCopy[] = "&Copy";
inline constexpr char kMenuCopyPath[] = "Copy &path";
// The preview's menu; the shortcut after the tab is the browser's own key.
inline constexpr char kPreviewMenuCopy[] = "&Copy\tCtrl+C";
inline constexpr char kPreviewMenuSelectAll[] = "Select &All\tCtrl+A";
inline constexpr char kFileNotFound[] = "File not found";
// Begins the identifiers of folder groups.
inline constexpr char kFolderGroupPrefix[] = "Folder: ";

inline constexpr char kSizeAny[] = "Any size";
inline constexpr char kSizeSmall[] = "Small (under 100 KB)";
inline constexpr char kSizeMedium[] = "Medium (100 KB to 1 MB)";
inline constexpr char kSizeLarge[] = "Large (1 MB and more)";
inline constexpr char kDateToday[] = "Today";
inline constexpr char kDateAfterToday[] = "After today";
inline constexpr char kDateYesterday[] = "Yesterday";
inline constexpr const char* kWeekDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
inline constexpr char kDateLastWeek[] = "Last week";
inline constexpr char kDateTwoWeeksAgo[] = "Two weeks ago";
inline constexpr char kDateThreeWeeksAgo[] = "Three weeks ago";
inline constexpr char kDateEarlierThisMonth[] = "Earlier this month";
inline constexpr char kDateLastMonth[] = "Last month";
inline constexpr char kDateLastYear[] = "Last year";
inline constexpr char kDateOlder[] = "Older";
inline constexpr char kDateThisYear[] = "This year";

}  // namespace search::texts
