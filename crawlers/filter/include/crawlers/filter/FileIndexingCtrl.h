// The indexing filter: whether a file or folder may be indexed and how a file of an extension
// is read, from the user's extension lists, the registered extractors, the extension
// classifier and the folder rules of the stored folder choice; also the music genres met.
// Folder paths end with "/" and compare byte by byte (case-sensitively); extensions compare
// in any letter case.
// Thread-safe: one recursive lock guards every list; the UI and indexing threads call at once,
// and a lookup sees the old rules or the complete new ones.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "index/IndexingOperation.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using IndexEngine::TOperationTopic;

enum TFileIndexingMode : std::int32_t {
    fimContent = 0,
    fimAsText = 1,
    fimByReference = 2,
    fimNotIndexed = 3,
};

// Folder rule flags.
constexpr std::int32_t kRuleIncluded = 1;
constexpr std::int32_t kRuleExcluded = 2;

class TFileIndexingCtrl {
public:
    // Loads the system files, the extensions, the folder rules and the music genres.
    TFileIndexingCtrl();
    TFileIndexingCtrl(const TFileIndexingCtrl&) = delete;
    TFileIndexingCtrl& operator=(const TFileIndexingCtrl&) = delete;

    // "" is taken as ".".
    TFileIndexingMode GetExtensionIndexingMode(const std::string& extension);
    // Also fimNotIndexed when the extension's class is not among the topics (a file-type mask).
    TFileIndexingMode GetExtensionIndexingModeForTopics(std::int32_t topics,
                                                        const std::string& extension);
    bool ShouldIndexFile(TOperationTopic topic, const std::string& path);
    bool IsIndexedFolder(const std::string& folder);
    // The folder of an included rule itself (with or without its trailing "/").
    bool IsIncludedFolder(const std::string& folder);
    bool IsIndexedFolderForTopic(TOperationTopic topic, const std::string& folder);
    bool IsIncludedPath(const std::string& path);
    bool IsIncludedPathForTopic(TOperationTopic topic, const std::string& path);
    // The file-type mask of the governing rule of an included folder, else 0.
    std::int32_t GetFolderFileTypes(const std::string& folder);
    bool HasIncludedFolderBelow(const std::string& path);
    void GetIncludedFoldersBelow(const std::string& path, std::vector<std::string>& folders);
    bool IsSystemFile(const std::string& path);
    bool FindExtension(const std::string& extension, std::int32_t& code);
    bool FindFolderRule(const std::string& path, std::int32_t& flags);
    static bool ClassMatchesTopics(std::int32_t code, std::int32_t topics);

    void LoadExtensions();
    void RefreshFolders();
    void ResetExtensionLists();

    void AddMusicGenre(const std::string& genre);
    std::string GetMusicGenresText();
    void SaveMusicGenres();

    // The folders never indexed, each with a trailing "/".
    std::vector<std::string> SystemFolders();

private:
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const {
            return vcl::CompareText(a, b) < 0;
        }
    };

    void LoadSystemFiles();
    void LoadSystemFolders();
    void LoadMusicGenres();

    std::recursive_mutex m_mutex;
    // All guarded by m_mutex.
    std::map<std::string, std::int32_t, CaseInsensitiveLess> m_extensions;
    std::vector<std::string> m_asTextMasks;
    std::vector<std::string> m_byReferenceMasks;
    std::map<std::string, std::int32_t> m_folderRules;
    std::map<std::string, bool, CaseInsensitiveLess> m_systemFileNames;
    std::map<std::string, bool> m_systemFilePaths;
    std::vector<std::string> m_systemFolders;
    std::map<std::string, bool, CaseInsensitiveLess> m_musicGenres;
};

// The process-wide filter, made on first call.
TFileIndexingCtrl& GetFileIndexingCtrl();
// Frees it (tests, after pointing the settings elsewhere); the next call makes a new one.
void FreeFileIndexingCtrl();

// Whether the folder holds a "desktop.ini" whose ".ShellClassInfo" CLSID is the recycle bin's.
bool IsRecycleBinFolder(const std::string& folder);

}  // namespace Crawlers
