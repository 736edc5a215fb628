// Which mail folders are indexed: the four stored folder filters (an included and an excluded
// list per mail client, in the user settings as a stream of two strings), the judging of a
// folder path against them, and the folders excluded by default (junk, trash, drafts...).
// Thread-safe as the settings are: each call reads the configuration afresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Readers {
class TOutlookExpressFolder;
class TTBFolder;
class TEudoraFolder;
}  // namespace Readers

namespace Crawlers {

using TFolderList = std::vector<std::string>;

// The setting names of the filters.
extern const char kOutlookFoldersFilters[];
extern const char kOutlookExpressFoldersFilters[];
extern const char kThunderbirdFoldersFilter[];
extern const char kEudoraFoldersFilter[];

// Whether a mail folder path ("\"-separated) names a folder excluded by default.
// Thunderbird's outbox, "Unsent Messages" (the last component of a folder path, in any case):
// like Outlook's outbox it is never indexed.
bool IsThunderbirdOutbox(const std::string& path);
bool IsExcludedMailFolder(const std::string& path);

// The stream of a filter: each list as comma text, written as a string value (tag 6 and a
// length byte below 256 bytes, else tag 12 and a 4-byte length). Decoding an empty stream gives
// two empty lists; a wrong tag or a length past the end raises vcl::EReadError.
std::string EncodeFolderFilters(const TFolderList& included, const TFolderList& excluded);
void DecodeFolderFilters(const std::string& bytes, TFolderList& included, TFolderList& excluded);

class TOptionEmailsFrm {
public:
    static void LoadOutlookFoldersFilters(TFolderList& included, TFolderList& excluded);
    static void SaveOutlookFoldersFilters(const TFolderList& included, const TFolderList& excluded);
    static void LoadOutlookExpressFoldersFilters(TFolderList& included, TFolderList& excluded);
    static void SaveOutlookExpressFoldersFilters(const TFolderList& included,
                                                 const TFolderList& excluded);
    static void LoadThunderbirdFoldersFilters(TFolderList& included, TFolderList& excluded);
    static void SaveThunderbirdFoldersFilters(const TFolderList& included,
                                              const TFolderList& excluded);
    static void LoadEudoraFoldersFilters(TFolderList& included, TFolderList& excluded);
    static void SaveEudoraFoldersFilters(const TFolderList& included, const TFolderList& excluded);

    // The path and each ancestor (cut at its last "\"), nearest first: included gives true,
    // excluded false, a default-excluded last component false; nothing decided gives false.
    // Lists compare without case.
    static bool MatchFolderFilters(const TFolderList& included, const TFolderList& excluded,
                                   const std::string& path);

    // The identity name, "\" and the folder path (the folder path alone for no identity).
    static bool IsOutlookExpressFolderIndexed(const Readers::TOutlookExpressFolder& folder,
                                              const std::string& identity);
    static bool IsThunderbirdFolderIndexed(const Readers::TTBFolder& folder);
    static bool IsEudoraFolderIndexed(const Readers::TEudoraFolder& folder);
};

}  // namespace Crawlers
