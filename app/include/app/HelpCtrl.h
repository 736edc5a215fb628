// The help controller (every help request of the program, by help context number: the brand's
// help file, the on-line help page, or the program's own help file beside it) and the index
// status log (the indexing states the main window reports, kept for the index status window).
// UI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace App {

// The help context of the help's contents page (Help contents, the help buttons, F1 where no
// category is active).
constexpr std::int32_t kHelpContents = 10;

class THelpCtrl {
public:
    // open: opens a file or an address (the desktop's handler); tick: the millisecond tick.
    THelpCtrl(std::function<void(const std::string&)> open, std::function<std::uint32_t()> tick);

    // The application's help event: only command 1 (a help context) does anything; callHelp is
    // always cleared and the answer is true.
    bool OnHelp(std::uint16_t command, std::int32_t data, bool& callHelp);

    // Tests: what the last request did ("open <target>", "skipped", "no help viewer", "no help
    // address": without a brand's help address the user is told there is no help).
    const std::string& LastAction() const { return m_lastAction; }

private:
    std::function<void(const std::string&)> m_open;
    std::function<std::uint32_t()> m_tick;
    std::uint32_t m_lastLaunch = 0;
    std::string m_lastAction;
};

// The process-wide controller (opens through the desktop, ticks from the monotonic clock).
THelpCtrl& GetHelpCtrl();
// Tests: the process-wide controller starts afresh, opening through open and ticking from tick
// (null: the desktop's opener and the monotonic clock again).
void SetHelpCtrlForTesting(std::function<void(const std::string&)> open,
                           std::function<std::uint32_t()> tick);

// The help file of the program: the program folder, its name and ".chm".
std::string ProgramHelpFile();

class TIndexStatusLog {
public:
    static constexpr std::size_t kMaxLines = 250;
    // now: the local time as text; toDisk: the daily log when LogToDisk is on.
    TIndexStatusLog(std::function<std::string()> now,
                    std::function<void(const std::string&)> toDisk);

    // An empty text or the same text as the last one is not logged.
    void Log(const std::string& status);
    // The window shows the lines (the buffer moves into it); hidden, new lines go to the buffer.
    void SetShown(bool shown);
    bool Shown() const { return m_shown; }
    const std::string& LastStatus() const { return m_last; }
    // The status label: the last status with every "&" doubled.
    std::string StatusLabel() const;
    const std::deque<std::string>& Lines() const { return m_shown ? m_memo : m_buffer; }

private:
    std::function<std::string()> m_now;
    std::function<void(const std::string&)> m_toDisk;
    std::string m_last;
    std::deque<std::string> m_buffer;
    std::deque<std::string> m_memo;
    bool m_shown = false;
};

}  // namespace App
