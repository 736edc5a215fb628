// The folder dialog component: a start folder, a title, a status line that can show the current
// folder shortened, an optional extra push button or check box, and events when the dialog is
// shown, when the selection changes and when the extra button is clicked. Also ShortenPath,
// which keeps the first part of a long path, a filler and as many last parts as fit.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/FolderDialog.h"

namespace toolkit {

enum TBrowseInfoFlag : std::uint32_t {
    bfFileSysDirsOnly = 1,
    bfDontGoBelowDomain = 2,
    bfStatusText = 4,
    bfFileSysAncestors = 8,
    bfBrowseForComputer = 0x1000,
    bfBrowseForPrinter = 0x2000,
};
using TBrowseInfoFlagSet = std::uint32_t;

// The special folders a dialog can be rooted at; foDesktopExpanded is the whole file system.
enum class TSHFolders : std::uint8_t {
    foDesktop,
    foPrograms,
    foControlPanel,
    foPrinters,
    foPersonal,
    foFavorites,
    foStartup,
    foRecent,
    foSendto,
    foRecycleBin,
    foStartMenu,
    foDesktopDirectory,
    foMyComputer,
    foNetwork,
    foNetworkNeighborhood,
    foFonts,
    foTemplates,
    foDesktopExpanded,
};

enum class TCustomButtonType : std::uint8_t { btPushButton, btCheckBox };

std::string ShortenPath(const std::string& path, char separator, const std::string& filler,
                        std::int32_t maximumLength);

class TBrowseFolder;
using TBrowserInitializedEvent = std::function<void(TBrowseFolder&, void* dialog)>;
using TSelectionChangedEvent =
    std::function<void(TBrowseFolder&, void* dialog, const std::string& directory)>;
using TCustomButtonClickEvent = std::function<void(TBrowseFolder&, void* dialog)>;

class TBrowseFolder {
public:
    TBrowseFolder() = default;
    TBrowseFolder(const TBrowseFolder&) = delete;
    TBrowseFolder& operator=(const TBrowseFolder&) = delete;

    // Runs the dialog; true with Directory set to the chosen folder.
    bool Execute();

    std::string directory;
    std::string title;
    TBrowseInfoFlagSet flags = bfFileSysDirsOnly | bfStatusText;
    bool showPathInStatusArea = false;
    TSHFolders rootFolder = TSHFolders::foDesktopExpanded;
    bool customButtonVisible = false;
    TCustomButtonType customButtonType = TCustomButtonType::btPushButton;
    bool customButtonChecked = false;
    bool syncCustomButton = false;
    void* ownerWidget = nullptr;

    bool CustomButtonEnabled() const { return m_customButtonEnabled; }
    void SetCustomButtonEnabled(bool value);
    const std::string& CustomButtonCaption() const { return m_customButtonCaption; }
    void SetCustomButtonCaption(const std::string& value);
    std::int32_t CustomButtonWidth() const { return m_customButtonWidth; }
    // Values of 0 or less become 75.
    void SetCustomButtonWidth(std::int32_t value) { m_customButtonWidth = value > 0 ? value : 75; }
    // The folder selected in the open dialog.
    const std::string& CurrentFolder() const { return m_current; }
    platform::FolderDialog* OpenDialog() const { return m_open; }

    TBrowserInitializedEvent onInitialized;
    TSelectionChangedEvent onSelectionChanged;
    TCustomButtonClickEvent onCustomButtonClick;

private:
    bool m_customButtonEnabled = true;
    std::string m_customButtonCaption;
    std::int32_t m_customButtonWidth = 75;
    std::string m_current;
    platform::FolderDialog* m_open = nullptr;
};

// The path a special folder stands for here (empty for the whole file system and for folders
// this desktop does not have).
std::string SpecialFolderPath(TSHFolders folder);

}  // namespace toolkit
