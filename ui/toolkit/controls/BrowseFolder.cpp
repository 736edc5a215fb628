/*
 * Shows the platform's folder dialog and brings the user's choice back as a path. Execute copies
 * the settings into an options record, wires the dialog's callbacks to this object's own events,
 * and blocks until the dialog ends. While the dialog is up, m_open points at it, so that changes
 * to the custom button reach the live window as well as the stored fields. Small path helpers
 * check folders on disk and shorten long paths for the status area.
 */
#include "toolkit/controls/BrowseFolder.h"

#include <sys/stat.h>

#include <vector>

#include "platform/ProgramFolders.h"

namespace toolkit {
namespace {

// Keeps empty parts, so Join restores the exact input: "/a" gives "" and "a", and an empty string
// gives one empty part.
std::vector<std::string> Split(const std::string& path, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = path.find(separator, start);
        parts.push_back(
            path.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

std::string Join(const std::vector<std::string>& parts, char separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out.push_back(separator);
        }
        out += parts[i];
    }
    return out;
}

// The empty test comes first, and a failed stat counts as no folder. Because stat follows symbolic
// links, a link to a folder passes.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Replaces the second part with the filler, then drops parts behind it until the text fits. With a
// limit of 20, "/home/ann/projects/toolkit/src" (30 bytes) becomes
// "/.../ann/projects/toolkit/src", then loses "ann" and "projects" and ends as "/.../toolkit/src".
// Lengths are bytes, not characters.
std::string ShortenPath(const std::string& path, char separator, const std::string& filler,
                        std::int32_t maximumLength) {
    std::vector<std::string> parts = Split(path, separator);
    if (static_cast<std::int32_t>(path.size()) <= maximumLength || parts.size() <= 2) {
        return path;
    }
    parts[1] = filler;
    std::string result = Join(parts, separator);
    // The first part, the filler and the last part stay, so the result can still exceed the limit
    // when the last name is long.
    while (static_cast<std::int32_t>(result.size()) > maximumLength && parts.size() > 3) {
        parts.erase(parts.begin() + 2);
        result = Join(parts, separator);
    }
    return result;
}

// Folders without a counterpart here give an empty string.
std::string SpecialFolderPath(TSHFolders folder) {
    switch (folder) {
        case TSHFolders::foDesktop:
        case TSHFolders::foDesktopDirectory:
            return platform::XdgUserFolder("DESKTOP");
        case TSHFolders::foPersonal:
            return platform::XdgUserFolder("DOCUMENTS");
        case TSHFolders::foTemplates:
            return platform::XdgUserFolder("TEMPLATES");
        case TSHFolders::foMyComputer:
            return "/";
        default:
            return {};
    }
}

void TBrowseFolder::SetCustomButtonEnabled(bool value) {
    m_customButtonEnabled = value;
    if (m_open != nullptr) {
        m_open->SetCustomButtonEnabled(value);
    }
}

void TBrowseFolder::SetCustomButtonCaption(const std::string& value) {
    m_customButtonCaption = value;
    if (m_open != nullptr) {
        m_open->SetCustomButtonCaption(value);
    }
}

bool TBrowseFolder::Execute() {
    platform::FolderDialogOptions options;
    options.title = title;
    options.owner = ownerWidget;
    options.rootFolder = SpecialFolderPath(rootFolder);
    // A directory that no longer exists is passed as empty rather than as a bad start path.
    options.startFolder = IsFolder(directory) ? directory : std::string();
    options.customButton = customButtonVisible;
    options.customButtonIsCheckBox = customButtonType == TCustomButtonType::btCheckBox;
    options.customButtonChecked = customButtonChecked;
    options.customButtonEnabled = m_customButtonEnabled;
    options.customButtonCaption = m_customButtonCaption;
    options.customButtonWidth = m_customButtonWidth;
    platform::FolderDialog dialog(options);
    dialog.onInitialized = [this](platform::FolderDialog& open) {
        m_open = &open;
        if (onInitialized) {
            onInitialized(*this, open.NativeDialog());
        }
    };
    dialog.onSelectionChanged = [this](platform::FolderDialog& open, const std::string& path) {
        // Follows every selection, so after a cancelled dialog m_current still holds the last
        // folder looked at, while directory is unchanged.
        m_current = path;
        if (showPathInStatusArea) {
            open.SetStatusText(ShortenPath(path, '/', "...", 35));
        }
        const bool fileSystem = IsFolder(path);
        open.SetOkEnabled(fileSystem);
        if (syncCustomButton) {
            open.SetCustomButtonEnabled(fileSystem);
        }
        // Runs last, so a handler can override the button states set just above.
        if (onSelectionChanged) {
            onSelectionChanged(*this, open.NativeDialog(), path);
        }
    };
    dialog.onCustomButtonClick = [this](platform::FolderDialog& open) {
        if (onCustomButtonClick) {
            onCustomButtonClick(*this, open.NativeDialog());
        }
    };
    dialog.onAccept = [this](platform::FolderDialog& open) {
        if (customButtonVisible && customButtonType == TCustomButtonType::btCheckBox) {
            customButtonChecked = open.CustomButtonChecked();
        }
    };
    std::string chosen;
    const bool accepted = dialog.Execute(chosen);
    // The dialog is a local object; the pointer must be cleared before it goes out of scope, or
    // the setters would use a dead dialog.
    m_open = nullptr;
    if (!accepted) {
        return false;
    }
    directory = chosen;
    m_current = chosen;
    return true;
}

}  // namespace toolkit
