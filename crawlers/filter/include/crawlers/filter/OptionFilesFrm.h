// The stored choice of indexed folders: the user setting IndexLocalFolders (one line per
// folder: the path with its trailing "/" and the folder's file-type mask as three digits,
// "/home/a/Data/015"; mask 0 excludes the folder) and the five special folders (the XDG
// desktop, documents, music, pictures and videos folders) with their own mask settings
// (-1: the folder does not exist here). The class operations of the files option page read,
// write, derive and initialise that choice.
// Thread-safe as the settings are: each call reads and writes the configuration afresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Crawlers {

// File-type masks: 1 music, 2 pictures, 4 videos, 8 documents.
constexpr std::int32_t kAllFileTypes = 15;

using TFolderLines = std::vector<std::string>;

// The special folders in their order: desktop, documents, music, pictures, videos.
struct TSpecialFolder {
    std::int32_t shellFolder;  // the shell folder index of the core library
    std::int32_t settingKey;   // the user key of its mask
};
extern const TSpecialFolder kSpecialFolders[5];
// The path of a special folder with a trailing "/", empty when it has none here.
std::string SpecialFolderPath(const TSpecialFolder& folder);

class TOptionFilesFrm {
public:
    // The lines of IndexLocalFolders (none when the setting is absent or empty).
    static void LoadIndexLocalFolders(TFolderLines& lines);
    static void SaveIndexLocalFolders(const TFolderLines& lines);
    // The folders (without mask digits) whose mask shares a bit with mask, then the special
    // folders whose setting does; mask 0 gives the excluded folders, then the special folders
    // set to exactly 0. A line whose last three characters are no number raises
    // vcl::EConvertError.
    static void GetIndexedFolders(TFolderLines& folders, std::int32_t mask);
    static void GetExcludedFolders(TFolderLines& folders);
    // The six special-folder settings to 0 and an empty folder list.
    static void ResetIndexedFolders();
    // The default folder list of a first run (nothing when one is stored; nothing unless
    // forced when InitialSetupIndexAllFiles is off): removable and CD-ROM mounts excluded, the
    // download folders found, the temporary and cache folders excluded; then the folder rules
    // of the filter are rebuilt. The file system's fixed mounts are never added whole.
    static void BuildDefaultIndexedFolders(bool force, bool onlyOneMask, std::int32_t mask);
    // The folders that the default list leaves out without the user's choosing, which no file
    // manager shows (the program's temporary folder, the user's cache folder): the folder lists
    // keep them out of sight. With a trailing "/".
    static bool IsUnseenDefaultExclusion(const std::string& folder);
};

}  // namespace Crawlers
