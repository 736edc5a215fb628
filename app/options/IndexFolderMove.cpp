#include "app/options/IndexFolderMove.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "Zem/ErrorLog.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "platform/File.h"
#include "platform/FileEnv.h"
#include "platform/Launch.h"
#include "toolkit/images/ShellIcons.h"
#include "vcl/StringCompare.h"

// After the headers above: the system's file-locking names clash with the component layer's.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace App {

namespace fs = std::filesystem;

namespace {

constexpr char kMoveMarker[] = "IndexMove.lck";
constexpr char kFolderSuffix[] = "ZoderizEderer/";
constexpr std::int64_t kMinFreeSpace = 52428800;
// The height of the move window's caption panel.
constexpr std::int32_t kCaptionHeight = 41;

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder with symbolic links, "." and ".." resolved as far as it exists, with "/".
std::string RealFolder(const std::string& path) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(fs::path(path), error);
    return WithSlash(error ? path : real.string());
}

bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0;
}

// Why the data cannot move from the current folder to the destination (both compared as real
// paths, so that links and ".." do not get round it); empty when it can. `same` is set when
// the destination is the current folder itself.
std::string RefusalOf(const std::string& current, const std::string& destination, bool& same) {
    const std::string from = RealFolder(current);
    const std::string to = RealFolder(destination);
    same = to == from;
    if (same) {
        return {};
    }
    if (IsAtOrBelow(to, from)) {
        return "The target folder cannot be a sub-folder of the current index folder.";
    }
    // The move replaces the destination's index folder: the current data must not lie there.
    if (IsAtOrBelow(from, to + "Index/")) {
        return "The target folder cannot hold the current index folder in its Index folder.";
    }
    return {};
}

void SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::int64_t FolderSize(const std::string& folder) {
    std::int64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError) {
                total += static_cast<std::int64_t>(size);
            }
        }
    }
    return total;
}

// The first folder that exists above the path (with "/"); the path itself when none does.
std::string FindExistingAncestorFolder(const std::string& path) {
    std::string folder = WithSlash(path);
    while (folder.size() > 1) {
        folder.pop_back();
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos) {
            break;
        }
        folder = folder.substr(0, slash + 1);
        if (IsFolder(folder)) {
            return folder;
        }
    }
    return WithSlash(path);
}

// One move: the copy, what it created (for a failure), and the hooks.
class TFolderMove {
public:
    TFolderMove(std::string source, std::string destination, const TIndexFolderMoveHooks& hooks)
        : m_source(std::move(source)), m_destination(std::move(destination)), m_hooks(hooks) {}

    // progress: the share copied so far in percent and the file being copied.
    bool Run(const std::function<void(std::int32_t, const std::string&)>& progress = {}) {
        m_progress = progress;
        m_total = FolderSize(m_source);
        m_copied = 0;
        Step("mkdir", m_destination);
        std::error_code error;
        fs::create_directories(m_destination, error);
        if (error) {
            return false;
        }
        // A marker already there: an earlier move stopped half way, and the entries named as
        // the source's in the destination are its copies.
        const std::string marker = m_destination + kMoveMarker;
        const bool resumed = Exists(marker);
        Step("marker", marker);
        const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        ::fsync(fd);
        ::close(fd);
        SyncPath(m_destination, O_RDONLY | O_DIRECTORY);
        if (resumed) {
            ClaimEarlierCopies();
        }
        // An index the destination holds already (an older one, or an earlier move's) would
        // mix its files with the copy: it goes first.
        const std::string staleIndex = m_destination + "Index/";
        if (IsFolder(staleIndex)) {
            Step("remove", staleIndex);
            std::error_code ignored;
            fs::remove_all(staleIndex, ignored);
        }
        const bool copied = CopyFolder(m_source, m_destination);
        if (!copied) {
            RemoveCreated();
            return false;
        }
        return true;
    }

    // The move is complete: the marker goes (after the switch).
    void Finish() {
        Step("unmark", m_destination + kMoveMarker);
        ::unlink((m_destination + kMoveMarker).c_str());
    }

private:
    void Step(const char* step, const std::string& path) {
        if (m_hooks.beforeStep) {
            m_hooks.beforeStep(step, path);
        }
    }

    void ClaimEarlierCopies() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_source, error)) {
            const std::string name = entry.path().filename().string();
            if (Exists(m_destination + name)) {
                m_created.push_back(m_destination + name);
            }
        }
    }

    bool CopyFile(const std::string& from, const std::string& to) {
        if (m_progress) {
            std::error_code sizeError;
            const auto size = fs::file_size(from, sizeError);
            m_copied += sizeError ? 0 : static_cast<std::int64_t>(size);
            const std::int32_t percent = m_total <= 0
                                             ? 100
                                             : static_cast<std::int32_t>(std::min<std::int64_t>(
                                                   100, (m_copied * 100 + m_total / 2) / m_total));
            m_progress(percent, fs::path(from).filename().string());
        }
        Step("copy", to);
        const bool existed = Exists(to);
        platform::FileEnv& files = platform::PosixFileEnv();
        const platform::HANDLE source =
            files.OpenFile(from.c_str(), platform::GENERIC_READ, platform::FILE_SHARE_READ,
                           platform::OPEN_EXISTING, platform::FILE_FLAG_SEQUENTIAL_SCAN);
        if (source == platform::INVALID_HANDLE_VALUE) {
            return false;
        }
        const platform::HANDLE target =
            files.OpenFile(to.c_str(), platform::GENERIC_WRITE, 0, platform::CREATE_ALWAYS, 0);
        if (!existed && Exists(to)) {
            m_created.push_back(to);
        }
        bool ok = target != platform::INVALID_HANDLE_VALUE;
        std::vector<char> buffer(1 << 20);
        for (std::uint32_t done = 1; ok && done > 0;) {
            ok =
                files.Read(source, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &done);
            std::uint32_t written = 0;
            ok = ok && (done == 0 ||
                        (files.Write(target, buffer.data(), done, &written) && written == done));
        }
        files.Close(source);
        if (target != platform::INVALID_HANDLE_VALUE) {
            Step("sync", to);
            ok = ok && files.Sync(target);
            ok = files.Close(target) && ok;
        }
        return ok;
    }

    bool CopyFolder(const std::string& from, const std::string& to) {
        std::error_code error;
        std::vector<fs::directory_entry> entries;
        for (const auto& entry : fs::directory_iterator(from, error)) {
            entries.push_back(entry);
        }
        if (error) {
            return false;
        }
        for (const fs::directory_entry& entry : entries) {
            const std::string name = entry.path().filename().string();
            std::error_code kind;
            if (entry.is_symlink(kind)) {
                continue;  // a link is not the index's
            }
            if (entry.is_directory(kind)) {
                const std::string folder = to + name + "/";
                if (!IsFolder(folder)) {
                    Step("mkdir", folder);
                    if (!fs::create_directory(folder, error) || error) {
                        return false;
                    }
                    m_created.push_back(folder);
                }
                if (!CopyFolder(from + name + "/", folder)) {
                    return false;
                }
            } else if (entry.is_regular_file(kind)) {
                if (!CopyFile(from + name, to + name)) {
                    return false;
                }
            }
        }
        return platform::PosixFileEnv().SyncFolder(to.c_str());
    }

    // Only what this move made, newest first; the destination's own content stays.
    void RemoveCreated() {
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
            Step("remove", *it);
            std::error_code ignored;
            fs::remove_all(*it, ignored);
        }
        Step("unmark", m_destination + kMoveMarker);
        ::unlink((m_destination + kMoveMarker).c_str());
    }

    std::string m_source;
    std::string m_destination;
    const TIndexFolderMoveHooks& m_hooks;
    std::vector<std::string> m_created;
    std::function<void(std::int32_t, const std::string&)> m_progress;
    std::int64_t m_total = 0;
    std::int64_t m_copied = 0;
};

void Report(const TIndexFolderMoveHooks& hooks, const std::string& message) {
    Zem::LogError("IndexFolderMove", message);
    if (hooks.showError) {
        hooks.showError(message);
    }
}

std::int64_t FreeSpace(const TIndexFolderMoveHooks& hooks, const std::string& folder) {
    if (hooks.freeSpace) {
        return hooks.freeSpace(folder);
    }
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

}  // namespace

bool IsValidIndexFolderPath(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') {
        return false;
    }
    std::size_t start = 1;
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) {
            end = folder.size();
        }
        const std::string name = folder.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        for (unsigned char c : name) {
            if (c < 0x20 || c == 0x7F) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

bool ChangeIndexFolder(const std::string& chosen, std::string& error) {
    error.clear();
    const std::string current = GetUserDataFolder();
    std::string folder = WithSlash(chosen);
    if (folder == current) {
        User().SetString(UserKeys::NewUserDataFolder, std::string());
        return false;
    }
    if (folder.size() < sizeof kFolderSuffix - 1 ||
        vcl::CompareText(folder.substr(folder.size() - (sizeof kFolderSuffix - 1)),
                         kFolderSuffix) != 0) {
        folder += kFolderSuffix;
    }
    if (folder == current) {
        User().SetString(UserKeys::NewUserDataFolder, std::string());
        return false;
    }
    if (!IsValidIndexFolderPath(folder)) {
        error = "The target folder is not valid.";
        return false;
    }
    bool same = false;
    error = RefusalOf(current, folder, same);
    if (same) {
        User().SetString(UserKeys::NewUserDataFolder, std::string());
        return false;
    }
    if (!error.empty()) {
        return false;
    }
    User().SetString(UserKeys::NewUserDataFolder, folder);
    return true;
}

namespace {
std::atomic<bool> g_restartRequested{false};
}  // namespace

void SetRestartRequested(bool requested) {
    g_restartRequested = requested;
}

bool RestartRequested() {
    return g_restartRequested;
}

void RestartAfterExit(const std::string& programFile) {
    if (g_restartRequested.exchange(false) && !programFile.empty()) {
        platform::SpawnDetached({programFile});
    }
}

TMoveIndexFolderFrm::TMoveIndexFolderFrm(const std::string& /*source*/,
                                         const std::string& destination)
    : ProgressBar(this),
      ProgressLabel(this, "Moving the index to " + destination + " ..."),
      FilesLabel(this),
      StartTimer(0),
      CaptionPanel(*this, "Moving the index", 400, kCaptionHeight, toolkit::kIconOptions) {
    SetCaption("Moving the index");
    SetPosition(TPosition::kScreenCenter);
    closesItself = true;
    ProgressLabel.SetEllipsis(platform::forms::TLabel::TEllipsis::kPath);
    ProgressLabel.SetBounds(16, kCaptionHeight + 12, 368, 20);
    ProgressBar.SetBounds(16, kCaptionHeight + 40, 368, 20);
    ProgressBar.SetMaximum(100);
    ProgressBar.SetPosition(0);
    FilesLabel.SetEllipsis(platform::forms::TLabel::TEllipsis::kEnd);
    FilesLabel.SetBounds(16, kCaptionHeight + 68, 368, 20);
    SetClientSize(400, kCaptionHeight + 100);
    // No closing by hand while the files move.
    onCloseQuery = [this] { return m_done; };
    onShow = [this] { StartTimer.SetEnabled(true); };
    StartTimer.onTimer = [this] { StartTimerTimer(); };
}

void TMoveIndexFolderFrm::StartTimerTimer() {
    StartTimer.SetEnabled(false);
    if (m_started) {
        return;
    }
    m_started = true;
    m_moved = onMove && onMove([this](std::int32_t percent, const std::string& file) {
                  ProgressBar.SetPosition(percent);
                  FilesLabel.SetText(file);
                  platform::forms::ProcessEvents();
              });
    if (m_moved) {
        ProgressBar.SetPosition(100);
        FilesLabel.SetText("The index was moved.");
    }
    m_done = true;
    EndModal(platform::forms::mrOk);
}

void ApplyPendingIndexFolderMove(const TIndexFolderMoveHooks& hooks) {
    try {
        const std::string pending = User().GetString(UserKeys::NewUserDataFolder);
        if (pending.empty()) {
            return;
        }
        const std::string destination = WithSlash(pending);
        const std::string source = GetUserDataFolder();
        // A pending folder stored without today's checks is checked again before anything moves.
        bool same = false;
        const std::string refusal = RefusalOf(source, destination, same);
        if (!refusal.empty()) {
            Report(hooks, refusal + " The index stays in " + source + ".");
            User().SetString(UserKeys::NewUserDataFolder, std::string());
            return;
        }
        if (same && destination != source) {
            // The current folder under another name: nothing to move.
            User().SetString(UserKeys::NewUserDataFolder, std::string());
            return;
        }
        const std::string ancestor = FindExistingAncestorFolder(destination);
        bool created = false;
        bool access = false;
        std::error_code error;
        if (IsFolder(destination)) {
            std::mt19937 random(std::random_device{}());
            const std::string probe = destination + "QuorTempDir" + std::to_string(random()) + "/";
            access = ::mkdir(probe.c_str(), 0700) == 0 && ::rmdir(probe.c_str()) == 0;
        } else {
            created = fs::create_directories(destination, error) && !error;
            access = created;
        }
        bool space = false;
        const std::int64_t size = FolderSize(source);
        if (access) {
            const std::int64_t free = FreeSpace(hooks, destination);
            space = free > size && free > kMinFreeSpace;
            if (!space) {
                Report(hooks, "There is not enough space on the disk for the index (" +
                                  std::to_string(size / 1048576) + " MB).");
            }
        } else {
            Report(hooks, "You have no access rights to the index folder " + destination + ".");
        }
        if (!access || !space) {
            User().SetString(UserKeys::NewUserDataFolder, std::string());
            if (created) {
                fs::remove_all(destination, error);
            }
            return;
        }
        if (destination != source) {
            // An index left by an interrupted move is not the one to use: it is copied again.
            TFolderMove move(source, destination, hooks);
            bool moved = false;
            if (hooks.window) {
                // The window shows the copy's progress; it closes itself when done.
                TMoveIndexFolderFrm window(source, destination);
                window.onMove = [&move, &hooks](const TMoveIndexFolderFrm::TProgress& progress) {
                    return move.Run([&](std::int32_t percent, const std::string& file) {
                        progress(percent, file);
                        if (hooks.progress) {
                            hooks.progress(percent, file);
                        }
                    });
                };
                window.ShowModal();
                moved = window.Moved();
            } else {
                moved = move.Run(hooks.progress);
            }
            if (moved) {
                // The switch: one atomic write of the settings. Before it the old folder is in
                // use, after it the new one, which is complete and synced.
                if (hooks.beforeStep) {
                    hooks.beforeStep("switch", destination);
                }
                User().SetString(UserKeys::UserDataFolder, destination);
                move.Finish();
                if (hooks.beforeStep) {
                    hooks.beforeStep("delete", source);
                }
                fs::remove_all(source, error);
            } else {
                Report(hooks, "The index could not be copied to " + destination + "; it stays in " +
                                  source + ".");
            }
        }
        if (User().GetString(UserKeys::UserDataFolder) == destination) {
            // Empty folders an earlier move made above the old folder go.
            const std::string stop = User().GetString(UserKeys::IndexExistingParentDir);
            std::string folder = WithSlash(source);
            while (!stop.empty() && folder.size() > stop.size() &&
                   folder.compare(0, stop.size(), stop) == 0) {
                folder.pop_back();
                folder = folder.substr(0, folder.rfind('/') + 1);
                if (folder.size() <= stop.size() || ::rmdir(folder.c_str()) != 0) {
                    break;
                }
            }
            User().SetString(UserKeys::IndexExistingParentDir, ancestor);
        }
        User().SetString(UserKeys::NewUserDataFolder, std::string());
    } catch (const std::exception& error) {
        Zem::LogError("IndexFolderMove",
                      std::string("The index folder was not moved: ") + error.what());
    }
}

}  // namespace App
