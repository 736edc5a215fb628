#include "app/options/OptionFilesFrm.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "Zem/StringHelpers.h"
#include "app/options/OptionsDialog.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "crawlers/filter/DownloadFolders.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "platform/FolderDialog.h"
#include "queue/ExecutionQueue.h"
#include "vcl/StringCompare.h"

namespace App {

namespace forms = platform::forms;

namespace {

constexpr std::int32_t kDocuments = 8;
constexpr std::int32_t kMusic = 1;
constexpr std::int32_t kPictures = 2;
constexpr std::int32_t kVideos = 4;

struct TSpecialRow {
    std::int32_t shellFolder;
    std::int32_t settingKey;
    const char* caption;
    std::int32_t defaultMask;
};

const TSpecialRow kSpecialRows[] = {
    {0, UserKeys::IndexFilesMyDesktop, "Desktop", 15},
    {16, UserKeys::IndexFilesMyDocuments, "Documents", 15},
    {21, UserKeys::IndexFilesMyMusic, "Music", 7},
    {14, UserKeys::IndexFilesMyPictures, "Pictures", 7},
    {22, UserKeys::IndexFilesMyVideos, "Videos", 7},
};

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The user's download folder by its own name, as the other folders of the user show; any
// other folder by its path.
std::string ShownFolderName(const std::string& folder) {
    Crawlers::TFolderList downloads;
    Crawlers::GetUserDownloadFolders(downloads);
    for (const std::string& download : downloads) {
        if (WithSlash(download) == folder) {
            const std::string trimmed = folder.substr(0, folder.size() - 1);
            return trimmed.substr(trimmed.find_last_of('/') + 1);
        }
    }
    return folder;
}

// The mask digits of a stored line, leniently: 0 when they are no number.
std::int32_t LenientMask(const std::string& line) {
    if (line.size() < 3) {
        return 0;
    }
    std::int32_t mask = 0;
    for (std::size_t i = line.size() - 3; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return 0;
        }
        mask = mask * 10 + (line[i] - '0');
    }
    return mask;
}

// Special rows first in their order, then included user rows, then excluded ones, each by
// folder without regard to case.
bool RowBefore(const TOptionFilesFrm::TRow& a, const TOptionFilesFrm::TRow& b) {
    const bool aSpecial = a.shellFolder >= 0;
    const bool bSpecial = b.shellFolder >= 0;
    if (aSpecial || bSpecial) {
        return aSpecial && !bSpecial;
    }
    if ((a.data != 0) != (b.data != 0)) {
        return a.data != 0;
    }
    return vcl::CompareText(a.caption, b.caption) < 0;
}

}  // namespace

std::string FileTypesText(std::int32_t mask) {
    if (mask == -1) {
        return "Unavailable";
    }
    if (mask == 0) {
        return "None (skipped)";
    }
    if (mask == 15) {
        return "All";
    }
    std::string text;
    for (const auto& [bit, name] :
         {std::pair{kDocuments, "Documents"}, std::pair{kMusic, "Music"},
          std::pair{kPictures, "Pictures"}, std::pair{kVideos, "Videos"}}) {
        if ((mask & bit) != 0) {
            text += (text.empty() ? "" : ", ") + std::string(name);
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

TFolderSelectionFrm::TFolderSelectionFrm()
    : FolderEdit(this),
      BrowseBtn(this, "&Browse..."),
      GroupBox1(this, true),
      IndexFilesBtn(&GroupBox1, "&Index these file types:"),
      ExcludeBtn(&GroupBox1, "&Skip this folder"),
      DocumentsBtn(&GroupBox1, "&Documents"),
      MusicBtn(&GroupBox1, "&Music"),
      PicturesBtn(&GroupBox1, "&Pictures"),
      VideosBtn(&GroupBox1, "&Videos"),
      OKBtn(this, "OK"),
      CancelBtn(this, "Cancel"),
      m_label(this, "Folder:") {
    SetCaption("Add a folder");
    m_label.SetBounds(12, 12, 300, 18);
    FolderEdit.SetBounds(12, 32, 300, 24);
    BrowseBtn.SetBounds(320, 31, 90, 26);
    GroupBox1.SetCaption("File types");
    GroupBox1.SetBounds(12, 66, 398, 150);
    IndexFilesBtn.SetBounds(10, 22, 300, 22);
    DocumentsBtn.SetBounds(30, 46, 150, 22);
    MusicBtn.SetBounds(30, 68, 150, 22);
    PicturesBtn.SetBounds(190, 46, 150, 22);
    VideosBtn.SetBounds(190, 68, 150, 22);
    ExcludeBtn.SetBounds(10, 100, 300, 22);
    OKBtn.SetBounds(246, 226, 80, 26);
    CancelBtn.SetBounds(330, 226, 80, 26);
    OKBtn.SetDefault(true);
    SetClientSize(422, 262);
    FolderEdit.onChange = [this] { FolderChanged(); };
    IndexFilesBtn.onClick = [this] { ChoiceClicked(); };
    ExcludeBtn.onClick = [this] { ChoiceClicked(); };
    for (toolkit::TCheckBox95* box : {&DocumentsBtn, &MusicBtn, &PicturesBtn, &VideosBtn}) {
        box->onClick = [this] { UpdateOk(); };
    }
    BrowseBtn.onClick = [this] {
        platform::FolderDialogOptions options;
        options.title = "Choose a folder to index";
        options.startFolder = GetFolder();
        options.owner = NativeWidget();
        platform::FolderDialog dialog(options);
        std::string folder;
        if (dialog.Execute(folder)) {
            FolderEdit.SetText(folder);
        }
    };
    OKBtn.onClick = [this] { EndModal(forms::mrOk); };
    CancelBtn.onClick = [this] {
        FolderEdit.SetText(std::string());
        EndModal(forms::mrCancel);
    };
    SetFileTypes(15);
    SetAddMode(true);
}

std::string TFolderSelectionFrm::GetFolder() const {
    return Zem::Trim(FolderEdit.Text());
}

void TFolderSelectionFrm::SetFolder(const std::string& folder) {
    FolderEdit.SetText(folder);
}

std::int32_t TFolderSelectionFrm::GetFileTypes() const {
    if (ExcludeBtn.Checked()) {
        return 0;
    }
    return (DocumentsBtn.Checked() ? kDocuments : 0) | (MusicBtn.Checked() ? kMusic : 0) |
           (PicturesBtn.Checked() ? kPictures : 0) | (VideosBtn.Checked() ? kVideos : 0);
}

void TFolderSelectionFrm::SetFileTypes(std::int32_t mask) {
    DocumentsBtn.SetChecked((mask & kDocuments) != 0);
    MusicBtn.SetChecked((mask & kMusic) != 0);
    PicturesBtn.SetChecked((mask & kPictures) != 0);
    VideosBtn.SetChecked((mask & kVideos) != 0);
    IndexFilesBtn.SetChecked(mask > 0);
    ExcludeBtn.SetChecked(mask <= 0);
    for (toolkit::TCheckBox95* box : {&DocumentsBtn, &MusicBtn, &PicturesBtn, &VideosBtn}) {
        box->SetEnabled(mask > 0);
    }
    UpdateOk();
}

void TFolderSelectionFrm::SetAddMode(bool addMode) {
    if (addMode == m_addMode) {
        return;
    }
    m_addMode = addMode;
    SetCaption(addMode ? "Add a folder" : "Modify a folder");
    FolderEdit.SetEnabled(addMode);
    BrowseBtn.SetVisible(addMode);
    FolderChanged();
}

void TFolderSelectionFrm::FolderChanged() {
    if (!m_addMode) {
        m_folderValid = true;
    } else {
        // An absolute path of an existing folder.
        const std::string folder = GetFolder();
        m_folderValid = !folder.empty() && folder[0] == '/' && IsFolder(folder);
    }
    UpdateOk();
}

void TFolderSelectionFrm::ChoiceClicked() {
    const bool index = IndexFilesBtn.Checked();
    for (toolkit::TCheckBox95* box : {&DocumentsBtn, &MusicBtn, &PicturesBtn, &VideosBtn}) {
        box->SetEnabled(index);
    }
    if (index && !DocumentsBtn.Checked() && !MusicBtn.Checked() && !PicturesBtn.Checked() &&
        !VideosBtn.Checked()) {
        for (toolkit::TCheckBox95* box : {&DocumentsBtn, &MusicBtn, &PicturesBtn, &VideosBtn}) {
            box->SetChecked(true);
        }
    }
    UpdateOk();
}

void TFolderSelectionFrm::UpdateOk() {
    OKBtn.SetEnabled(m_folderValid && (ExcludeBtn.Checked() || GetFileTypes() != 0));
}

// ---------------------------------------------------------------------------------------------

TOptionFilesFrm::TOptionFilesFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 230),
      m_group(&m_panel, "Folders to index"),
      m_info(&m_group, "Choose the folders to index and the types of file indexed in each:"),
      FolderListView(&m_group),
      AddBtn(&m_group, "&Add..."),
      RemoveBtn(&m_group, "&Remove"),
      ModifyBtn(&m_group, "&Modify..."),
      RefreshBtn(&m_panel, "Update the files index now") {
    m_group.SetBounds(4, 4, kPageWidth - 8, kPageHeight - 40);
    const std::int32_t left = inSetupWizard ? 10 : 60;
    m_info.SetBounds(left, m_group.ClientTop(), kPageWidth - left - 20, 20);
    FolderListView.SetBounds(left, m_group.ClientTop() + 24, kPageWidth - left - 116,
                             kPageHeight - 110);
    // The type texts fill what the folders leave (a longer one ends in an ellipsis).
    const std::int32_t folderColumn = inSetupWizard ? 200 : 230;
    FolderListView.SetColumns(
        {{"Folder", folderColumn}, {"File types", FolderListView.ColumnSpace() - folderColumn}});
    const std::int32_t buttons = kPageWidth - 104;
    AddBtn.SetBounds(buttons, m_group.ClientTop() + 24, 84, 26);
    RemoveBtn.SetBounds(buttons, m_group.ClientTop() + 56, 84, 26);
    ModifyBtn.SetBounds(buttons, m_group.ClientTop() + 88, 84, 26);
    RefreshBtn.SetBounds(8, kPageHeight - 28, 300, 20);
    RefreshBtn.SetVisible(!inSetupWizard);
    AddBtn.onClick = [this] { AddBtnClick(); };
    RemoveBtn.onClick = [this] { RemoveBtnClick(); };
    ModifyBtn.onClick = [this] { ModifyBtnClick(); };
    RefreshBtn.onClick = [this] { RefreshBtnClick(); };
    onRefreshNow = [] { RefreshLinkClicked(TRefreshLink::kFiles); };
    FolderListView.onSelect = [this] { UpdateButtons(); };
    FolderListView.onDoubleClick = [this] {
        if (ModifyBtn.Enabled()) {
            ModifyBtnClick();
        }
    };
    UpdateButtons();
}

toolkit::TOptionPageClass TOptionFilesFrm::PageClass() {
    return {"TOptionFilesFrm",
            [](forms::TContainer* owner) -> std::unique_ptr<toolkit::IOptionPage> {
                return std::make_unique<TOptionFilesFrm>(owner);
            }};
}

void TOptionFilesFrm::LoadSettings() {
    m_rows.clear();
    for (const TSpecialRow& special : kSpecialRows) {
        const Crawlers::TSpecialFolder folder{special.shellFolder, special.settingKey};
        if (Crawlers::SpecialFolderPath(folder).empty()) {
            User().SetInteger(special.settingKey, -1);
            continue;
        }
        std::int32_t mask = User().GetInteger(special.settingKey);
        if (mask == -1) {
            mask = special.defaultMask;
        }
        User().SetInteger(special.settingKey, mask);
        m_rows.push_back({special.caption, mask, special.shellFolder});
    }
    Crawlers::TFolderLines lines;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(lines);
    m_unseenLines.clear();
    for (const std::string& line : lines) {
        if (line.size() < 3) {
            continue;
        }
        const std::string folder = line.substr(0, line.size() - 3);
        // Left out without the user's choosing, and unseen in a file manager: kept, not shown.
        if (LenientMask(line) == 0 && Crawlers::TOptionFilesFrm::IsUnseenDefaultExclusion(folder)) {
            m_unseenLines.push_back(line);
            continue;
        }
        m_rows.push_back({folder, LenientMask(line), -1});
    }
    Refill(-1);
}

void TOptionFilesFrm::Refill(std::int32_t selectRow) {
    std::string selected =
        selectRow >= 0 ? m_rows[static_cast<std::size_t>(selectRow)].caption : "";
    const std::int32_t selectedShell =
        selectRow >= 0 ? m_rows[static_cast<std::size_t>(selectRow)].shellFolder : -2;
    std::stable_sort(m_rows.begin(), m_rows.end(), RowBefore);
    FolderListView.Clear();
    std::int32_t select = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        FolderListView.AddRow({ShownFolderName(m_rows[i].caption), FileTypesText(m_rows[i].data)});
        if (m_rows[i].caption == selected && m_rows[i].shellFolder == selectedShell) {
            select = static_cast<std::int32_t>(i);
        }
    }
    FolderListView.SetSelected(select);
    UpdateButtons();
}

void TOptionFilesFrm::UpdateButtons() {
    const std::int32_t index = FolderListView.Selected();
    const TRow* row = index >= 0 && index < static_cast<std::int32_t>(m_rows.size())
                          ? &m_rows[static_cast<std::size_t>(index)]
                          : nullptr;
    RemoveBtn.SetEnabled(row != nullptr && row->shellFolder < 0 && row->data != -1);
    ModifyBtn.SetEnabled(row != nullptr && row->data != -1);
}

std::int32_t TOptionFilesFrm::AddUserRow(const std::string& folder, std::int32_t mask) {
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [&folder](const TRow& row) {
                                    return row.shellFolder < 0 && row.caption == folder;
                                }),
                 m_rows.end());
    m_rows.push_back({folder, mask, -1});
    return static_cast<std::int32_t>(m_rows.size()) - 1;
}

void TOptionFilesFrm::AddBtnClick() {
    TFolderSelectionFrm dialog;
    dialog.SetAddMode(true);
    if (dialog.ShowModal() != forms::mrOk || !dialog.FolderValid()) {
        return;
    }
    Refill(AddUserRow(WithSlash(dialog.GetFolder()), dialog.GetFileTypes()));
}

void TOptionFilesFrm::ModifyBtnClick() {
    const std::int32_t index = FolderListView.Selected();
    if (index < 0 || index >= static_cast<std::int32_t>(m_rows.size()) ||
        m_rows[static_cast<std::size_t>(index)].data == -1) {
        return;
    }
    TRow row = m_rows[static_cast<std::size_t>(index)];
    TFolderSelectionFrm dialog;
    dialog.SetAddMode(false);
    dialog.SetFolder(row.caption);
    dialog.SetFileTypes(row.data);
    if (dialog.ShowModal() != forms::mrOk) {
        return;
    }
    if (row.shellFolder >= 0) {
        m_rows[static_cast<std::size_t>(index)].data = dialog.GetFileTypes();
        Refill(index);
        return;
    }
    m_rows.erase(m_rows.begin() + index);
    Refill(AddUserRow(WithSlash(dialog.GetFolder()), dialog.GetFileTypes()));
}

void TOptionFilesFrm::RemoveBtnClick() {
    const std::int32_t index = FolderListView.Selected();
    if (!RemoveBtn.Enabled() || index < 0) {
        return;
    }
    const std::string folder = m_rows[static_cast<std::size_t>(index)].caption;
    if (ShowConfirmationDlg("Do you want to remove the folder \"" + folder + "\" from the list?",
                            TDialogType::kWarning, TDialogButtons::kYesNo) != forms::mrYes) {
        return;
    }
    m_rows.erase(m_rows.begin() + index);
    Refill(-1);
}

void TOptionFilesFrm::SaveSettings() {
    Crawlers::TFolderLines lines = m_unseenLines;
    for (const TRow& row : m_rows) {
        if (row.shellFolder >= 0) {
            for (const TSpecialRow& special : kSpecialRows) {
                if (special.shellFolder == row.shellFolder) {
                    User().SetInteger(special.settingKey, row.data);
                }
            }
            continue;
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, "%.3d",
                      static_cast<int>(std::clamp(row.data, 0, 999)));
        lines.push_back(row.caption + digits);
    }
    std::sort(lines.begin(), lines.end());
    Crawlers::TOptionFilesFrm::SaveIndexLocalFolders(lines);
    Crawlers::GetFileIndexingCtrl().RefreshFolders();
    // The queued operations' topics follow the new folder rules.
    if (IndexEngine::TExecutionQueue* queue = IndexEngine::GetExecutionQueue()) {
        queue->RefreshOperationTopics();
    }
}

void TOptionFilesFrm::RefreshBtnClick() {
    ShowRefreshNowNotice();
    SaveOptions();
    if (onRefreshNow) {
        onRefreshNow();
    }
}

}  // namespace App
