#include "app/HelpCtrl.h"

#include <sys/stat.h>

#include "Zem/StringHelpers.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "platform/Launch.h"
#include "platform/ShellWindow.h"
#include "platform/Time.h"

namespace App {

namespace shell = platform::shell;

namespace {

// Without a brand's help address there is no on-line help to open: the user is told so.
std::string NoHelpText() {
    return "There is no help for " + GetBrandingConfigLine(kBrandingAppTitle, kProductName) +
           " on this computer: no help address was given with this installation.";
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string ProgramHelpFile() {
    std::string folder = GetAppConfig().GlobalSection().GetString(GlobalKeys::RootFolder);
    if (folder.empty()) {
        folder = GetProgramFolder();
    }
    return folder + GetExeNameWithoutExtension() + ".chm";
}

THelpCtrl::THelpCtrl(std::function<void(const std::string&)> open,
                     std::function<std::uint32_t()> tick)
    : m_open(std::move(open)), m_tick(std::move(tick)) {}

bool THelpCtrl::OnHelp(std::uint16_t command, std::int32_t data, bool& callHelp) {
    callHelp = false;
    if (command != 1) {
        return true;
    }
    try {
        std::string branded;
        std::string target;
        if (HasBrandingHelpSection()) {
            branded = GetBrandedHelpFile(data);
            target = branded;
        } else {
            target = GetBrandingConfigLine(kBrandingHelpUrl, std::string());
            if (Zem::Trim(target).empty()) {
                m_lastAction = "no help address";
                shell::ShowMessageBox(GetBrandingConfigLine(kBrandingAppTitle, kProductName),
                                      NoHelpText(), shell::TBoxKind::kInformation);
                return true;
            }
        }
        const std::string chm = ProgramHelpFile();
        if (branded != chm || !FileExists(chm)) {
            const std::uint32_t now = m_tick();
            if (m_lastLaunch + 500 < now || now < m_lastLaunch) {
                const std::string opened =
                    Zem::ReplaceAllIgnoreCase(target, "@CONTEXTID@", std::to_string(data));
                m_lastAction = "open " + opened;
                if (m_open) {
                    m_open(opened);
                }
            } else {
                m_lastAction = "skipped";
            }
            m_lastLaunch = m_tick();
            return true;
        }
        // The compiled help format has no viewer on this platform.
        m_lastAction = "no help viewer";
    } catch (...) {
        m_lastAction = "failed";
    }
    return true;
}

namespace {

std::unique_ptr<THelpCtrl>& TheHelpCtrl() {
    static std::unique_ptr<THelpCtrl> help;
    return help;
}

}  // namespace

THelpCtrl& GetHelpCtrl() {
    std::unique_ptr<THelpCtrl>& help = TheHelpCtrl();
    if (!help) {
        SetHelpCtrlForTesting(nullptr, nullptr);
    }
    return *help;
}

void SetHelpCtrlForTesting(std::function<void(const std::string&)> open,
                           std::function<std::uint32_t()> tick) {
    if (!open) {
        open = [](const std::string& target) { platform::SpawnDetached({"xdg-open", target}); };
    }
    if (!tick) {
        tick = [] { return platform::GetTickCount(); };
    }
    TheHelpCtrl() = std::make_unique<THelpCtrl>(std::move(open), std::move(tick));
}

TIndexStatusLog::TIndexStatusLog(std::function<std::string()> now,
                                 std::function<void(const std::string&)> toDisk)
    : m_now(std::move(now)), m_toDisk(std::move(toDisk)) {}

void TIndexStatusLog::Log(const std::string& status) {
    if (status.empty() || status == m_last) {
        return;
    }
    m_last = status;
    const std::string line = (m_now ? m_now() : std::string()) + "  " + status;
    if (m_toDisk) {
        m_toDisk(line);
    }
    std::deque<std::string>& lines = m_shown ? m_memo : m_buffer;
    if (lines.size() >= kMaxLines) {
        lines.pop_front();
    }
    lines.push_back(line);
}

void TIndexStatusLog::SetShown(bool shown) {
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    if (shown) {
        m_memo = std::move(m_buffer);
        m_buffer.clear();
    } else {
        m_buffer = std::move(m_memo);
        m_memo.clear();
    }
}

std::string TIndexStatusLog::StatusLabel() const {
    return Zem::EscapeAmpersands(m_last);
}

}  // namespace App
