// The context menu of result items that stand for files: open, open the containing folder, copy
// (the files, as text/uri-list) and copy path, plus the entries an owner adds with their own
// callbacks. The menu is the program's own; opening goes through xdg-open. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/PopupMenu.h"

namespace search {

class TSysContextMenu {
public:
    enum : std::int32_t {
        kCommandOpen = 1,
        kCommandOpenFolder = 2,
        kCommandCopy = 3,
        kCommandCopyPath = 4,
        // Commands of added entries start here.
        kFirstAddedCommand = 0x100
    };
    using TPopupEvent =
        std::function<void(TSysContextMenu* sender, std::vector<gui::TPopupEntry>& menu)>;
    using TMenuCallback = std::function<void(std::int32_t command, void* data)>;

    // Called with the entries before the menu shows; the owner may change them.
    TPopupEvent OnPopup;

    // An entry of the owner's at the end of the menu; its command runs the callback.
    void AddMenuItem(std::int32_t command, const std::string& caption, TMenuCallback callback,
                     void* data);

    // Shows the menu of the files (one path a line) at the screen point and carries out the
    // chosen command. Paths that do not exist are left out; when none exists, the menu is the
    // one of the last path's folder when that exists. False when no menu was shown.
    bool Show(const std::string& fileListText, gui::TPoint screenPoint);

    // The existing targets of a file list (see Show).
    static std::vector<std::string> Targets(const std::string& fileListText);
    // Carries out one of the four file commands on the targets; false when it failed.
    static bool RunFileCommand(std::int32_t command, const std::vector<std::string>& targets);

private:
    struct TAddedItem {
        std::string caption;
        TMenuCallback callback;
        void* data = nullptr;
    };
    std::map<std::int32_t, TAddedItem> m_added;
};

}  // namespace search
