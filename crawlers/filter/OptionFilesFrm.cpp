/*
 * Keeps the user's list of folders to index or to exclude, and builds a default list when none is
 * stored. A stored line is a folder path followed by three digits, a mask of 1 music, 2 pictures,
 * 4 videos and 8 files, where 000 means excluded. Special folders such as the desktop are not in
 * that list but have a setting with the same kind of mask, and GetIndexedFolders merges both
 * sources. TFileIndexingCtrl builds its rules from that result, so a changed list counts only
 * after its RefreshFolders.
 */
#include "crawlers/filter/OptionFilesFrm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Zem/RegistryPaths.h"
#include "Zem/SystemHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/filter/DownloadFolders.h"
#include "crawlers/filter/Drives.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "platform/ProgramFolders.h"
#include "vcl/Exception.h"
#include "vcl/Stream.h"

namespace Crawlers {

// Pairs a shell folder with the setting that holds its topic mask; a setting of 0 puts the folder
// among the excluded ones.
const TSpecialFolder kSpecialFolders[5] = {
    {0, App::UserKeys::IndexFilesMyDesktop}, {16, App::UserKeys::IndexFilesMyDocuments},
    {21, App::UserKeys::IndexFilesMyMusic},  {14, App::UserKeys::IndexFilesMyPictures},
    {22, App::UserKeys::IndexFilesMyVideos},
};

namespace {

constexpr char kIndexLocalFolders[] = "IndexLocalFolders";

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

// An empty path would become the root of the whole tree, so the callers here rule that out first.
std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The mask of a line: its last three characters, strictly.
std::int32_t LineMask(const std::string& line) {
    // Also keeps size() - 3 below from wrapping around.
    if (line.size() < 3) {
        throw vcl::EConvertError("'" + line + "' is not a valid folder line");
    }
    std::int32_t mask = 0;
    for (std::size_t i = line.size() - 3; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') {
            throw vcl::EConvertError("'" + line.substr(line.size() - 3) +
                                     "' is not a valid integer value");
        }
        // For a line ending in 005 the mask runs through 0, 0 and 5: music and videos.
        mask = mask * 10 + (line[i] - '0');
    }
    return mask;
}

// Needs a line of at least three characters; GetIndexedFolders has LineMask check that first.
std::string FolderOf(const std::string& line) {
    return line.substr(0, line.size() - 3);
}

std::string MaskText(std::int32_t mask) {
    char digits[8];
    // Pads to the three digits that LineMask reads back, so 7 becomes 007. The cut to 0xFFF allows
    // at most 4095, which fits the buffer.
    std::snprintf(digits, sizeof digits, "%.3d", static_cast<int>(mask & 0xFFF));
    return digits;
}

void AddSpecialFolders(TFolderLines& folders, std::int32_t mask) {
    for (const TSpecialFolder& special : kSpecialFolders) {
        const std::int32_t setting = User().GetInteger(special.settingKey);
        // A mask of 0 does not mean no filter: it asks for the folders whose setting is 0, the
        // excluded ones.
        const bool wanted = mask != 0 ? (setting & mask) != 0 : setting == 0;
        if (!wanted) {
            continue;
        }
        const std::string path = SpecialFolderPath(special);
        if (!path.empty()) {
            folders.push_back(path);
        }
        // This entry stands for two folders: the one of the user, added above, and a common one,
        // which goes to the front. That path gets no slash here; RefreshFolders adds it.
        if (special.shellFolder == 0) {
            std::string common;
            Zem::GetShellFolderPath(0, 1, common);
            if (!common.empty()) {
                folders.insert(folders.begin(), common);
            }
        }
    }
}

// The builder of a default list: one line per folder, masks of a folder met twice or-ed.
class TDefaultFolders {
public:
    // The paths of the special folders are looked up once here, as Add compares each new folder
    // with them.
    TDefaultFolders(bool onlyOneMask, std::int32_t mask)
        : m_onlyOneMask(onlyOneMask), m_mask(mask) {
        for (const TSpecialFolder& special : kSpecialFolders) {
            const std::string path = SpecialFolderPath(special);
            if (!path.empty()) {
                m_special.push_back(path);
            }
        }
    }

    void Add(const std::string& path, std::int32_t mask) {
        // The mask must be equal, not just overlap: when only 4 is wanted, a folder with 7 is left
        // out.
        if (path.empty() || (m_onlyOneMask && mask != m_mask)) {
            return;
        }
        const std::string folder = WithSlash(path);
        for (const std::string& special : m_special) {
            if (StartsWith(folder, special)) {
                return;  // the special folders govern themselves
            }
        }
        // A folder found by two sources keeps one line: 007 and 008 become 015. An exclusion adds
        // no bits, so 000 met with 015 ends as 015.
        for (std::string& line : m_lines) {
            if (FolderOf(line) == folder) {
                line = folder + MaskText(LineMask(line) | mask);
                return;
            }
        }
        m_lines.push_back(folder + MaskText(mask));
    }

    void AddAll(void (*discover)(TFolderList&), std::int32_t mask) {
        TFolderList found;
        discover(found);
        for (const std::string& folder : found) {
            Add(folder, mask);
        }
    }

    // Sorted; a line under an earlier one with the same mask adds nothing.
    TFolderLines Compacted() {
        std::sort(m_lines.begin(), m_lines.end());
        TFolderLines kept;
        for (const std::string& line : m_lines) {
            bool covered = false;
            for (const std::string& earlier : kept) {
                // The folder /a/ with 015 covers /a/b/ with 015, but not /a/b/ with 000, which
                // changes the rule and has to stay.
                if (StartsWith(FolderOf(line), FolderOf(earlier)) &&
                    LineMask(line) == LineMask(earlier)) {
                    covered = true;
                    break;
                }
            }
            if (!covered) {
                kept.push_back(line);
            }
        }
        return kept;
    }

private:
    bool m_onlyOneMask;
    std::int32_t m_mask;
    std::vector<std::string> m_special;
    TFolderLines m_lines;
};

std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // The variable counts only with an absolute path; if it is unset, empty or relative, the
    // .cache folder in the home folder is used.
    if (cache != nullptr && cache[0] == '/') {
        return WithSlash(cache);
    }
    return platform::HomeFolder() + ".cache/";
}

}  // namespace

// An unknown folder stays empty instead of becoming a lone slash, so callers can test for it.
std::string SpecialFolderPath(const TSpecialFolder& folder) {
    std::string path;
    Zem::GetShellFolderPath(folder.shellFolder, 0, path);
    return path.empty() ? path : WithSlash(path);
}

void TOptionFilesFrm::LoadIndexLocalFolders(TFolderLines& lines) {
    lines.clear();
    vcl::TMemoryStream stream;
    // Without a stored stream the list is empty, which BuildDefaultIndexedFolders takes as leave
    // to build one.
    if (!User().ReadStream(kIndexLocalFolders, stream)) {
        return;
    }
    const std::string text(static_cast<const char*>(stream.Memory()),
                           static_cast<std::size_t>(stream.GetSize()));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        // Takes CR LF as one line end; otherwise a blank line would follow each real one. A lone
        // CR or LF ends a line too.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
}

void TOptionFilesFrm::SaveIndexLocalFolders(const TFolderLines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    vcl::TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    // Writing leaves the position at the end, so it is set back before the stream is passed on.
    stream.SetPosition(0);
    User().WriteStream(kIndexLocalFolders, &stream);
}

void TOptionFilesFrm::GetIndexedFolders(TFolderLines& folders, std::int32_t mask) {
    TFolderLines lines;
    LoadIndexLocalFolders(lines);
    folders.clear();
    // Walking backwards and inserting at the front keeps the stored order. A line that LineMask
    // cannot read throws out of this method.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->empty()) {
            continue;
        }
        const std::int32_t lineMask = LineMask(*it);
        // A line with 005 is listed for the masks 1 and 4, not for 2 or 8. The mask 0 picks just
        // the lines with 000.
        const bool kept = mask != 0 ? (lineMask & mask) != 0 : lineMask == 0;
        if (kept) {
            folders.insert(folders.begin(), FolderOf(*it));
        }
    }
    AddSpecialFolders(folders, mask);
}

void TOptionFilesFrm::GetExcludedFolders(TFolderLines& folders) {
    GetIndexedFolders(folders, 0);
}

// Zero settings turn the special folders into excluded ones. Only the settings are written here;
// the rules in memory stay until RefreshFolders runs.
void TOptionFilesFrm::ResetIndexedFolders() {
    for (const TSpecialFolder& special : kSpecialFolders) {
        User().SetInteger(special.settingKey, 0);
    }
    User().SetInteger(App::UserKeys::IndexFilesMyRecent, 0);
    SaveIndexLocalFolders({});
}

// Recognizes the two folders that BuildDefaultIndexedFolders excludes by itself. The text must
// match in full, closing slash included.
bool TOptionFilesFrm::IsUnseenDefaultExclusion(const std::string& folder) {
    const std::string temporary = Zem::GetTempFolder();
    return (!temporary.empty() && folder == WithSlash(temporary)) || folder == CacheFolder();
}

void TOptionFilesFrm::BuildDefaultIndexedFolders(bool force, bool onlyOneMask, std::int32_t mask) {
    TFolderLines stored;
    LoadIndexLocalFolders(stored);
    // A list that has lines is never replaced, not even with force, which only overrides the
    // setting tested below.
    if (!stored.empty()) {
        return;
    }
    if (!User().GetBoolean(App::UserKeys::InitialSetupIndexAllFiles) && !force) {
        return;
    }
    TDefaultFolders defaults(onlyOneMask, mask);
    for (const TMountPoint& mount : ReadMountPoints()) {
        if (mount.driveType == TDriveType::dtRemovable || mount.driveType == TDriveType::dtCdRom) {
            // Mask 0 excludes drives that come and go. With onlyOneMask and another mask, Add
            // drops these lines.
            defaults.Add(mount.root, 0);
        }
    }
    // The masks say what a source is expected to hold: 7 is music, pictures and videos, 4 videos
    // alone, 15 all four topics.
    defaults.AddAll(GetKazaaDownloadFolders, 7);
    defaults.AddAll(GetEMuleIncomingFolders, 7);
    defaults.AddAll(GetMovieMakerFolders, 4);
    defaults.AddAll(GetGoZillaDownloadFolders, 15);
    defaults.AddAll(GetMsnMessengerReceiveFolders, 15);
    defaults.AddAll(GetAimUserFolders, 15);
    defaults.AddAll(GetIcqLiteFolders, 15);
    defaults.AddAll(GetAimTalkFolders, 15);
    defaults.AddAll(GetYahooMessengerFolders, 15);
    defaults.AddAll(GetDivXMovieFolders, 4);
    defaults.AddAll(GetIEDownloadFolders, 15);
    defaults.AddAll(GetMircDownloadFolders, 15);
    defaults.AddAll(GetUserDownloadFolders, 15);
    defaults.Add(Zem::GetTempFolder(), 0);
    defaults.Add(CacheFolder(), 0);
    // Must come before RefreshFolders, which reads the stored list back through GetIndexedFolders.
    SaveIndexLocalFolders(defaults.Compacted());
    GetFileIndexingCtrl().RefreshFolders();
}

}  // namespace Crawlers
