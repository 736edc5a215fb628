/*
 * Builds and runs the context menu for a list of files given as text, one path to a line. Show
 * reduces the text to targets that exist, lists the built-in commands and those registered with
 * AddMenuItem, lets OnPopup change the entries, then waits for the choice. An added command goes
 * to its callback; other choices go to RunFileCommand, which works on the targets found before the
 * menu opened.
 */
#include "search/SysContextMenu.h"

#include <sys/stat.h>

#include "search/DesktopClipboard.h"
#include "search/SearchTexts.h"
#include "search/ShellOpen.h"

namespace search {
namespace {

// Relative paths count as missing, so the result does not depend on the working directory.
bool Exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &info) == 0;
}

// Either line-end character closes a line and empty lines are dropped, so CR LF does not produce
// an extra entry.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// Adding the same command number again replaces the earlier item. The number must not be 0, which
// Show reads as no choice.
void TSysContextMenu::AddMenuItem(std::int32_t command, const std::string& caption,
                                  TMenuCallback callback, void* data) {
    m_added[command] = TAddedItem{caption, std::move(callback), data};
}

std::vector<std::string> TSysContextMenu::Targets(const std::string& fileListText) {
    const std::vector<std::string> lines = SplitLines(fileListText);
    std::vector<std::string> targets;
    for (const std::string& path : lines) {
        if (Exists(path)) {
            targets.push_back(path);
        }
    }
    // If none of the listed files exists, the folder of the last one stands in: "/a/x.txt" with
    // x.txt gone gives "/a", provided that "/a" exists.
    if (targets.empty() && !lines.empty()) {
        const std::string folder = ContainingFolder(lines.back());
        if (Exists(folder)) {
            targets.push_back(folder);
        }
    }
    return targets;
}

bool TSysContextMenu::RunFileCommand(std::int32_t command,
                                     const std::vector<std::string>& targets) {
    if (targets.empty()) {
        return false;
    }
    switch (command) {
        case kCommandOpen: {
            bool all = true;
            for (const std::string& target : targets) {
                // ShellOpen stands first in the expression so that a failed target does not stop
                // the later ones from being opened.
                all = ShellOpen(target) && all;
            }
            return all;
        }
        case kCommandOpenFolder:
            return ShellOpen(ContainingFolder(targets.back()));
        case kCommandCopy:
            return CopyFilesToClipboard(targets);
        case kCommandCopyPath: {
            std::string text;
            for (const std::string& target : targets) {
                if (!text.empty()) {
                    text += '\n';
                }
                text += target;
            }
            return CopyTextToClipboard(text);
        }
        default:
            return false;
    }
}

bool TSysContextMenu::Show(const std::string& fileListText, gui::TPoint screenPoint) {
    const std::vector<std::string> targets = Targets(fileListText);
    if (targets.empty()) {
        return false;
    }
    std::vector<gui::TPopupEntry> menu{
        {texts::kMenuOpen, kCommandOpen, true, false},
        {texts::kMenuOpenFolder, kCommandOpenFolder, true, false},
        {std::string(), 0, true, true},
        {texts::kMenuCopy, kCommandCopy, true, false},
        {texts::kMenuCopyPath, kCommandCopyPath, true, false},
    };
    if (!m_added.empty()) {
        menu.push_back({std::string(), 0, true, true});
        for (const auto& [command, item] : m_added) {
            menu.push_back({item.caption, command, true, false});
        }
    }
    if (OnPopup) {
        OnPopup(this, menu);
    }
    const std::int32_t chosen = gui::TrackPopupMenu(menu, screenPoint);
    if (chosen == 0) {
        return true;
    }
    // Added items are looked up first, so one that reuses a built-in number takes that command
    // over.
    const auto added = m_added.find(chosen);
    if (added != m_added.end()) {
        if (added->second.callback) {
            added->second.callback(chosen, added->second.data);
        }
    } else {
        RunFileCommand(chosen, targets);
    }
    return true;
}

}  // namespace search
