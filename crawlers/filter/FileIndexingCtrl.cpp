/*
 * Decides which files are indexed and how, from rules built out of the user settings and the
 * mounted drives. One table gives an extension a code of kind and class, another gives a folder a
 * rule with topic flags, and the queries combine the two with a list of system file names. For a
 * path, the deepest folder rule decides alone. The tables are filled on construction, and both
 * LoadExtensions and RefreshFolders must run again before changed settings take effect. Tables are
 * guarded by m_mutex, and the single shared object by a mutex of its own.
 */
#include "crawlers/filter/FileIndexingCtrl.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "Zem/IniFile.h"
#include "Zem/StringHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/filter/Drives.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "platform/ProgramFolders.h"
#include "readers/FileInfo.h"
#include "readers/extractors/CommaText.h"
#include "readers/extractors/ExtensionsClassifier.h"

namespace Crawlers {

namespace {

// Extension codes: the kind in bits 0 and 1, the class in bits 2 to 5.
constexpr std::int32_t kKindContent = 1;
constexpr std::int32_t kKindAsText = 2;
constexpr std::int32_t kKindByReference = 3;
// These are the topic bits 1, 2, 4 and 8 moved left by two, past the kind. A document read for its
// content has the code 1 | 32 = 33.
constexpr std::int32_t kClassMusic = 4;
constexpr std::int32_t kClassPictures = 8;
constexpr std::int32_t kClassVideos = 16;
constexpr std::int32_t kClassDocuments = 32;

constexpr char kRecycleBinClassId[] = "{645FF040-5081-101B-9F08-00AA002F954E}";

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

bool IsWildcard(const std::string& entry) {
    return entry.find_first_of("?*") != std::string::npos;
}

bool MatchesMask(const std::string& mask, const std::string& text) {
    return fnmatch(mask.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

// The flag of a topic among the folder rule flags: music 4, pictures 8, videos 16, files 32.
std::int32_t TopicFlag(TOperationTopic topic) {
    // A topic past otFiles gets no flag, so IsIncludedPathForTopic answers false for it under
    // whatever rule.
    return topic <= IndexEngine::otFiles ? 4 << topic : 0;
}

// Held inside a function so that it exists by the first call, even one made during static
// initialization elsewhere.
std::unique_ptr<TFileIndexingCtrl>& Instance() {
    static std::unique_ptr<TFileIndexingCtrl> instance;
    return instance;
}

std::recursive_mutex& InstanceMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

// The name of the folder proves nothing, so the class id in its desktop.ini is compared. A missing
// file, one that is not regular or one above 65536 bytes counts as no recycle bin, and the size
// test keeps large files away from the parser.
bool IsRecycleBinFolder(const std::string& folder) {
    const std::string ini = WithSlash(folder) + "desktop.ini";
    struct stat info {};
    if (stat(ini.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 65536) {
        return false;
    }
    Zem::TMemIniFile desktop(ini);
    return desktop.ReadString(".ShellClassInfo", "CLSID", "") == kRecycleBinClassId;
}

// LoadSystemFolders is not called here because RefreshFolders runs it between its own steps.
TFileIndexingCtrl::TFileIndexingCtrl() {
    LoadSystemFiles();
    LoadExtensions();
    RefreshFolders();
    LoadMusicGenres();
}

TFileIndexingMode TFileIndexingCtrl::GetExtensionIndexingMode(const std::string& extension) {
    std::int32_t code = 0;
    if (!FindExtension(extension, code)) {
        return fimNotIndexed;
    }
    // Only the low two bits matter here: 33 & 3 is 1, hence fimContent. The class is left to
    // ClassMatchesTopics.
    switch (code & 3) {
        case kKindContent:
            return fimContent;
        case kKindAsText:
            return fimAsText;
        case kKindByReference:
            return fimByReference;
        default:
            return fimNotIndexed;
    }
}

// The topics are a mask: 1 music, 2 pictures, 4 videos, 8 documents. An extension with code 33
// passes for 8 or 9, but gives fimNotIndexed for 1.
TFileIndexingMode TFileIndexingCtrl::GetExtensionIndexingModeForTopics(
    std::int32_t topics, const std::string& extension) {
    std::int32_t code = 0;
    if (!FindExtension(extension, code) || !ClassMatchesTopics(code, topics)) {
        return fimNotIndexed;
    }
    return GetExtensionIndexingMode(extension);
}

// A system file is refused even when its folder is included.
bool TFileIndexingCtrl::ShouldIndexFile(TOperationTopic topic, const std::string& path) {
    return !IsSystemFile(path) && IsIncludedPathForTopic(topic, path);
}

// The slash lets the folder meet its own rule, since rule keys end in one; without it only the
// rules of its parents would match.
bool TFileIndexingCtrl::IsIndexedFolder(const std::string& folder) {
    return IsIncludedPath(WithSlash(folder));
}

// Looks for a rule of exactly this folder. A subfolder that is indexed merely because its parent
// is included gives false here and true in IsIndexedFolder.
bool TFileIndexingCtrl::IsIncludedFolder(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    const auto rule = m_folderRules.find(WithSlash(folder));
    return rule != m_folderRules.end() && (rule->second & kRuleIncluded) != 0;
}

bool TFileIndexingCtrl::IsIndexedFolderForTopic(TOperationTopic topic, const std::string& folder) {
    return IsIncludedPathForTopic(topic, WithSlash(folder));
}

// A path that no rule covers is not included.
bool TFileIndexingCtrl::IsIncludedPath(const std::string& path) {
    std::int32_t flags = 0;
    return FindFolderRule(path, flags) && (flags & kRuleIncluded) != 0;
}

// Topics are not inherited: with pictures allowed for /a/ and only music for /a/b/, a picture in
// /a/b/ is refused, because the deeper rule is the one looked at.
bool TFileIndexingCtrl::IsIncludedPathForTopic(TOperationTopic topic, const std::string& path) {
    std::int32_t flags = 0;
    return FindFolderRule(path, flags) && (flags & kRuleIncluded) != 0 &&
           (flags & TopicFlag(topic)) != 0;
}

std::int32_t TFileIndexingCtrl::GetFolderFileTypes(const std::string& folder) {
    std::int32_t flags = 0;
    if (!FindFolderRule(WithSlash(folder), flags) || (flags & kRuleIncluded) == 0) {
        return 0;
    }
    // Moves the topic flags back to the mask 1, 2, 4, 8: music 4 and files 32 come out as 1 + 8 =
    // 9.
    return (flags >> 2) & 15;
}

// A rule for the path itself counts as well. The text is compared as given, so only a path with
// its closing slash stays within that folder.
bool TFileIndexingCtrl::HasIncludedFolderBelow(const std::string& path) {
    std::lock_guard lock(m_mutex);
    for (const auto& [folder, flags] : m_folderRules) {
        if ((flags & kRuleIncluded) != 0 && folder.compare(0, path.size(), path) == 0) {
            return true;
        }
    }
    return false;
}

// Appends to the list and does not clear it, so results of several calls can be gathered.
void TFileIndexingCtrl::GetIncludedFoldersBelow(const std::string& path,
                                                std::vector<std::string>& folders) {
    std::lock_guard lock(m_mutex);
    for (const auto& [folder, flags] : m_folderRules) {
        if ((flags & kRuleIncluded) != 0 && folder.compare(0, path.size(), path) == 0) {
            folders.push_back(folder);
        }
    }
}

bool TFileIndexingCtrl::IsSystemFile(const std::string& path) {
    std::lock_guard lock(m_mutex);
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so a bare name is taken whole.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return m_systemFilePaths.count(path) != 0 || m_systemFileNames.count(name) != 0;
}

// Exact entries come before masks. An entry with code 0 is a veto: it returns false at once, so an
// extension on the DontIndexFileExtList stays out even when a mask would fit it. A file without an
// extension is looked up as a single dot.
bool TFileIndexingCtrl::FindExtension(const std::string& extension, std::int32_t& code) {
    const std::string text = extension.empty() ? "." : extension;
    std::lock_guard lock(m_mutex);
    const auto it = m_extensions.find(text);
    if (it != m_extensions.end()) {
        code = it->second;
        return code != 0;
    }
    // These masks are tried first, so an extension that fits both lists is indexed as text.
    for (const std::string& mask : m_asTextMasks) {
        if (MatchesMask(mask, text)) {
            code = kKindAsText | kClassDocuments;
            return true;
        }
    }
    for (const std::string& mask : m_byReferenceMasks) {
        if (MatchesMask(mask, text)) {
            code = kKindByReference | kClassDocuments;
            return true;
        }
    }
    return false;
}

// Rule keys end in a slash, so /data/ does not catch /database/a. When nothing matches, flags
// keeps the value of the caller, which is why callers set it to 0 and test the result first.
bool TFileIndexingCtrl::FindFolderRule(const std::string& path, std::int32_t& flags) {
    std::lock_guard lock(m_mutex);
    bool found = false;
    // The rules are in byte order, so the last rule that prefixes the path is the deepest.
    for (const auto& [folder, ruleFlags] : m_folderRules) {
        if (path.compare(0, folder.size(), folder) == 0) {
            flags = ruleFlags;
            found = true;
        }
    }
    return found;
}

bool TFileIndexingCtrl::ClassMatchesTopics(std::int32_t code, std::int32_t topics) {
    return ((code & kClassMusic) != 0 && (topics & 1) != 0) ||
           ((code & kClassPictures) != 0 && (topics & 2) != 0) ||
           ((code & kClassVideos) != 0 && (topics & 4) != 0) ||
           ((code & kClassDocuments) != 0 && (topics & 8) != 0);
}

// The order of the steps is the order of priority, because emplace leaves an existing entry alone:
// first the extensions not to index, then those the readers know, then the classifier, and last
// the two lists of the user. Moving a step changes which code wins.
void TFileIndexingCtrl::LoadExtensions() {
    std::lock_guard lock(m_mutex);
    m_extensions.clear();
    m_asTextMasks.clear();
    m_byReferenceMasks.clear();
    for (const std::string& entry :
         Readers::SplitCommaText(User().GetString(App::UserKeys::DontIndexFileExtList))) {
        if (!entry.empty()) {
            m_extensions.emplace(entry, 0);
        }
    }
    using Readers::TZemFileInfoKind;
    const std::pair<TZemFileInfoKind, std::int32_t> kinds[] = {
        {TZemFileInfoKind::fikVideo, kKindContent | kClassVideos},
        {TZemFileInfoKind::fikImage, kKindContent | kClassPictures},
        {TZemFileInfoKind::fikAudio, kKindContent | kClassMusic},
        {TZemFileInfoKind::fikDocument, kKindContent | kClassDocuments},
    };
    for (const auto& [kind, code] : kinds) {
        for (const std::string& extension :
             Readers::GetFileInfoRepository().GetExtensionsOfKinds(Readers::KindBit(kind))) {
            m_extensions.emplace(extension, code);
        }
    }
    Readers::TExtensionsClassifier& classifier = Readers::GetExtensionsClassifier();
    // Reload comes first so that the extensions walked below are the current ones.
    classifier.Reload();
    for (const auto& [extension, extensionClass] : classifier.Extensions()) {
        // A class that is neither video nor image counts as music.
        const std::int32_t classBit = extensionClass == Readers::kVideoExtension   ? kClassVideos
                                      : extensionClass == Readers::kImageExtension ? kClassPictures
                                                                                   : kClassMusic;
        m_extensions.emplace(extension, classBit | kKindByReference);
    }
    const std::pair<std::int32_t, std::vector<std::string>*> lists[] = {
        {App::UserKeys::IndexAsTextFileExtList, &m_asTextMasks},
        {App::UserKeys::IndexByRefFileExtList, &m_byReferenceMasks},
    };
    for (const auto& [key, masks] : lists) {
        // The same codes that FindExtension gives for a mask: 2 | 32 = 34 as text, 3 | 32 = 35 by
        // reference.
        const std::int32_t code =
            (key == App::UserKeys::IndexAsTextFileExtList ? kKindAsText : kKindByReference) |
            kClassDocuments;
        for (const std::string& entry : Readers::SplitCommaText(User().GetString(key))) {
            if (entry.empty()) {
                continue;
            }
            // Masks cannot be found by key, so they go to a list that FindExtension walks after
            // the exact lookup failed.
            if (IsWildcard(entry)) {
                masks->push_back(entry);
            } else {
                m_extensions.emplace(entry, code);
            }
        }
    }
}

// Exclusions go in before inclusions, and emplace keeps the first rule of a folder, so a folder
// that is both stays excluded. The lock is held throughout, and other threads do not see the table
// half filled.
void TFileIndexingCtrl::RefreshFolders() {
    std::lock_guard lock(m_mutex);
    m_folderRules.clear();
    TFolderLines folders;
    TOptionFilesFrm::GetExcludedFolders(folders);
    for (const std::string& folder : folders) {
        m_folderRules.emplace(WithSlash(folder), kRuleExcluded);
    }
    // Takes m_mutex a second time on this thread, so that mutex has to be a recursive one.
    LoadSystemFolders();
    for (const std::string& folder : m_systemFolders) {
        m_folderRules.emplace(WithSlash(folder), kRuleExcluded);
    }
    for (const std::int32_t type : {1, 2, 4, 8}) {
        const std::int32_t flag = type << 2;
        TOptionFilesFrm::GetIndexedFolders(folders, type);
        for (const std::string& folder : folders) {
            const auto [it, added] = m_folderRules.emplace(WithSlash(folder), kRuleIncluded | flag);
            // A folder listed for several topics collects their flags: types 1 and 8 give 4 | 32.
            // An excluded folder must not get any, hence the test of the rule already there.
            if (!added && (it->second & kRuleIncluded) != 0) {
                it->second |= flag;
            }
        }
    }
}

void TFileIndexingCtrl::ResetExtensionLists() {
    User().SetString(App::UserKeys::IndexAsTextFileExtList,
                     ".asp,.c,.cpp,.cs,.csv,.h,.inc,.ini,.java,.pas,.xml,.xsl");
    User().SetString(App::UserKeys::IndexByRefFileExtList,
                     ".gz,.hlp,.mht,.rar,.swf,.tar,.vsd,.zip");
    // The settings alone change nothing in memory; this rebuilds the tables from them.
    LoadExtensions();
}

// The genre is kept in memory until SaveMusicGenres writes it. Blank text is ignored, and a genre
// already there is not added twice.
void TFileIndexingCtrl::AddMusicGenre(const std::string& genre) {
    const std::string text = Zem::Trim(genre);
    if (!text.empty()) {
        std::lock_guard lock(m_mutex);
        m_musicGenres.emplace(text, true);
    }
}

std::string TFileIndexingCtrl::GetMusicGenresText() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> genres;
    for (const auto& [genre, present] : m_musicGenres) {
        genres.push_back(genre);
    }
    return Readers::JoinCommaText(genres);
}

void TFileIndexingCtrl::SaveMusicGenres() {
    // The text is complete before the setting is written, so m_mutex is not held by this method
    // during the write.
    User().SetString(App::UserKeys::MusicGenresList, GetMusicGenresText());
}

// Returns a copy, which the caller can walk while another thread runs RefreshFolders.
std::vector<std::string> TFileIndexingCtrl::SystemFolders() {
    std::lock_guard lock(m_mutex);
    return m_systemFolders;
}

void TFileIndexingCtrl::LoadSystemFiles() {
    std::lock_guard lock(m_mutex);
    // Names without a path, so IsSystemFile refuses them in whatever folder they lie.
    for (const char* name : {"ntuser.dat", "ntuser.dat.log", "outlook.ost"}) {
        m_systemFileNames.emplace(name, true);
    }
}

void TFileIndexingCtrl::LoadSystemFolders() {
    std::lock_guard lock(m_mutex);
    m_systemFolders.clear();
    m_systemFolders.push_back(WithSlash(App::GetUserDataFolder()));
    m_systemFolders.push_back(platform::DataHomeFolder() + "Trash/");
    // The trash folder of one user on a drive: for user id 1000 it is .Trash-1000/.
    const std::string userTrash = ".Trash-" + std::to_string(getuid()) + "/";
    for (const TMountPoint& mount : ReadMountPoints()) {
        const std::string& root = mount.root;
        // A break leaves only the switch and goes on to the folders added below it; the continue
        // for an unknown type skips the mount, so mounts such as proc bring no rules.
        switch (mount.driveType) {
            case TDriveType::dtFixed: {
                // Checked on disk before it is excluded, since an ordinary folder may bear this
                // name. The four folders below are added whether or not they exist.
                if (IsRecycleBinFolder(root + "Recycled/")) {
                    m_systemFolders.push_back(root + "Recycled/");
                }
                break;
            }
            case TDriveType::dtRemovable:
            case TDriveType::dtRemote:
            case TDriveType::dtCdRom:
            case TDriveType::dtRamDisk:
                break;
            default:
                continue;
        }
        m_systemFolders.push_back(root + "Recycler/");
        m_systemFolders.push_back(root + "System Volume Information/");
        m_systemFolders.push_back(root + ".Trash/");
        m_systemFolders.push_back(root + userTrash);
    }
}

void TFileIndexingCtrl::LoadMusicGenres() {
    std::lock_guard lock(m_mutex);
    // Genres added since the last save are dropped here.
    m_musicGenres.clear();
    for (const std::string& genre :
         Readers::SplitCommaText(User().GetString(App::UserKeys::MusicGenresList))) {
        const std::string text = Zem::Trim(genre);
        if (!text.empty()) {
            m_musicGenres.emplace(text, true);
        }
    }
}

// Built on first use. The lock is held during construction, so a second thread waits for the
// finished object. The reference is valid until FreeFileIndexingCtrl, after which the next call
// builds a new object from the settings.
TFileIndexingCtrl& GetFileIndexingCtrl() {
    std::lock_guard lock(InstanceMutex());
    if (!Instance()) {
        Instance() = std::make_unique<TFileIndexingCtrl>();
    }
    return *Instance();
}

void FreeFileIndexingCtrl() {
    std::lock_guard lock(InstanceMutex());
    Instance().reset();
}

}  // namespace Crawlers
