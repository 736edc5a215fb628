#include "app/options/OptionAdvancedFrm.h"

#include <algorithm>
#include <cstdlib>

#include "Zem/StringHelpers.h"
#include "app/options/IndexFolderMove.h"
#include "app/options/OptionsDialog.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "platform/FolderDialog.h"
#include "vcl/StringCompare.h"

namespace App {

namespace forms = platform::forms;

namespace {

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

// The lists of the table in the order they are read (a later list wins for one extension).
const std::pair<std::int32_t, std::int32_t> kKindLists[] = {
    {1, UserKeys::IndexByRefFileExtList},  {3, UserKeys::IndexAsTextFileExtList},
    {4, UserKeys::AudioFileExtensionList}, {6, UserKeys::VideoFileExtensionList},
    {5, UserKeys::ImageFileExtensionList},
};

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

}  // namespace

std::string FileKindText(std::int32_t kind) {
    switch (kind) {
        case 1:
            return "Name only";
        case 3:
            return "Text";
        case 4:
            return "Music";
        case 5:
            return "Picture";
        case 6:
            return "Video";
        default:
            return "";
    }
}

std::string NormalizeExtension(const std::string& typed) {
    const std::string text = Zem::Trim(typed);
    if (text.size() >= 2 && text[0] == '*' && text[1] == '.') {
        return text;
    }
    if (text == "*") {
        return "*.";
    }
    if (!text.empty() && text[0] == '.') {
        return "*" + text;
    }
    return "*." + text;
}

bool IsValidExtension(const std::string& extension) {
    return extension.size() >= 3 && extension.compare(0, 2, "*.") == 0 &&
           extension.find_first_of(",.;", 2) == std::string::npos;
}

// ---------------------------------------------------------------------------------------------

TFileExtensionEditFrm::TFileExtensionEditFrm()
    : Label1(this, "File name extension to index, such as *.log or .log:"),
      ExtensionEdit(this),
      KindLbl(this, "Index the files of this type:"),
      NameOnlyBtn(this, "&Name only"),
      TextBtn(this, "As &text"),
      MusicBtn(this, "&Music"),
      PictureBtn(this, "&Picture"),
      VideoBtn(this, "&Video"),
      OKBtn(this, "OK"),
      CancelBtn(this, "Cancel") {
    SetCaption("Add a file type");
    Label1.SetBounds(12, 10, 240, 36);
    Label1.SetWordWrap(true);
    ExtensionEdit.SetBounds(12, 48, 240, 24);
    ExtensionEdit.SetHint(Label1.Text());
    KindLbl.SetBounds(12, 82, 240, 18);
    std::int32_t top = 102;
    for (toolkit::TRadioButton95* button :
         {&NameOnlyBtn, &TextBtn, &MusicBtn, &PictureBtn, &VideoBtn}) {
        button->SetBounds(24, top, 228, 22);
        button->onClick = [this] { Check(); };
        top += 24;
    }
    OKBtn.SetBounds(96, top + 8, 76, 26);
    CancelBtn.SetBounds(176, top + 8, 76, 26);
    OKBtn.SetDefault(true);
    OKBtn.onClick = [this] { EndModal(forms::mrOk); };
    CancelBtn.onClick = [this] { EndModal(forms::mrCancel); };
    ExtensionEdit.onChange = [this] { Check(); };
    SetClientSize(264, top + 44);
    SetKind(1);
}

std::int32_t TFileExtensionEditFrm::GetKind() const {
    if (TextBtn.Checked())
        return 3;
    if (MusicBtn.Checked())
        return 4;
    if (PictureBtn.Checked())
        return 5;
    if (VideoBtn.Checked())
        return 6;
    return 1;
}

void TFileExtensionEditFrm::SetKind(std::int32_t kind) {
    NameOnlyBtn.SetChecked(kind == 1);
    TextBtn.SetChecked(kind == 3);
    MusicBtn.SetChecked(kind == 4);
    PictureBtn.SetChecked(kind == 5);
    VideoBtn.SetChecked(kind == 6);
    Check();
}

void TFileExtensionEditFrm::SetModifyMode(bool modify) {
    SetCaption(modify ? "Modify a file type" : "Add a file type");
    ExtensionEdit.SetEnabled(!modify);
}

void TFileExtensionEditFrm::Check() {
    const std::string extension = GetExtension();
    const std::string part = extension.size() > 2 ? extension.substr(2) : std::string();
    const bool wild = part.find_first_of("*?") != std::string::npos;
    const bool onlyWild = !part.empty() && part.find_first_not_of("*?") == std::string::npos;
    TextBtn.SetEnabled(!onlyWild);
    for (toolkit::TRadioButton95* button : {&MusicBtn, &PictureBtn, &VideoBtn}) {
        button->SetEnabled(!wild);
    }
    bool kind = false;
    for (toolkit::TRadioButton95* button :
         {&NameOnlyBtn, &TextBtn, &MusicBtn, &PictureBtn, &VideoBtn}) {
        kind = kind || (button->Checked() && button->Enabled());
    }
    OKBtn.SetEnabled(IsValidExtension(extension) && kind);
}

// ---------------------------------------------------------------------------------------------

TOptionAdvancedFrm::TOptionAdvancedFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 250),
      m_advancedGroup(&m_panel, "Advanced"),
      m_indexGroup(&m_panel, "Index folder"),
      m_typesGroup(&m_panel, "File types"),
      SkipLargeItemsBtn(&m_advancedGroup, "Index the content of documents only up to (MB)"),
      SkipLargeDocumentsSizeEdit(&m_advancedGroup, 1, 999999),
      SkipSmallPictureBtn(&m_advancedGroup, "Skip small pictures"),
      SkipShortAudioBtn(&m_advancedGroup, "Skip short sounds"),
      SearchAsYouTypeBtn(&m_advancedGroup, "Search as I type"),
      PrefixSearchBtn(&m_advancedGroup, "Find whole words only"),
      FolderLbl(&m_indexGroup),
      ChangeIndexFolderBtn(&m_indexGroup, "C&hange..."),
      RebuildIndexLink(&m_indexGroup, "Rebuild the whole index"),
      FileIndexingListView(&m_typesGroup),
      AddBtn(&m_typesGroup, "&Add..."),
      ModifyBtn(&m_typesGroup, "&Modify..."),
      RemoveBtn(&m_typesGroup, "&Remove") {
    m_advancedGroup.SetBounds(4, 4, kPageWidth - 8, 110);
    const std::int32_t top = m_advancedGroup.ClientTop();
    SkipLargeItemsBtn.SetBounds(20, top, 330, 24);
    SkipLargeDocumentsSizeEdit.SetBounds(354, top, 70, 24);
    SkipSmallPictureBtn.SetBounds(20, top + 28, 220, 24);
    SkipShortAudioBtn.SetBounds(250, top + 28, 220, 24);
    SearchAsYouTypeBtn.SetBounds(20, top + 56, 220, 24);
    PrefixSearchBtn.SetBounds(250, top + 56, 220, 24);
    m_indexGroup.SetBounds(4, 120, kPageWidth - 8, 64);
    // A long path loses its middle; the hint shows it whole.
    FolderLbl.SetEllipsis(forms::TLabel::TEllipsis::kPath);
    FolderLbl.SetBounds(20, m_indexGroup.ClientTop() + 4, 380, 20);
    ChangeIndexFolderBtn.SetBounds(410, m_indexGroup.ClientTop(), 90, 26);
    m_indexGroup.SetBounds(4, 120, kPageWidth - 8, 84);
    RebuildIndexLink.SetBounds(20, m_indexGroup.ClientTop() + 30, 300, 20);
    m_typesGroup.SetBounds(4, 210, kPageWidth - 8, 206);
    FileIndexingListView.SetBounds(20, m_typesGroup.ClientTop(), 370, 170);
    FileIndexingListView.SetColumns({{"Extension", 200}, {"Indexed as", 140}});
    FileIndexingListView.SetColumnsClickable(true);
    FileIndexingListView.onColumnClick = [this](std::int32_t column) {
        FileIndexingListViewColumnClick(column);
    };
    RebuildIndexLink.onClick = [this] { RebuildIndexLinkClick(); };
    AddBtn.SetBounds(400, m_typesGroup.ClientTop(), 100, 26);
    ModifyBtn.SetBounds(400, m_typesGroup.ClientTop() + 32, 100, 26);
    RemoveBtn.SetBounds(400, m_typesGroup.ClientTop() + 64, 100, 26);
    SkipLargeItemsBtn.onClick = [this] { UpdateControls(); };
    FileIndexingListView.onSelect = [this] { UpdateControls(); };
    FileIndexingListView.onDoubleClick = [this] {
        if (ModifyBtn.Enabled()) {
            ModifyBtnClick();
        }
    };
    AddBtn.onClick = [this] { AddBtnClick(); };
    ModifyBtn.onClick = [this] { ModifyBtnClick(); };
    RemoveBtn.onClick = [this] { RemoveBtnClick(); };
    ChangeIndexFolderBtn.onClick = [this] { ChangeIndexFolderClick(); };
    UpdateControls();
}

toolkit::TOptionPageClass TOptionAdvancedFrm::PageClass() {
    return {"TOptionAdvancedFrm",
            [](forms::TContainer* owner) -> std::unique_ptr<toolkit::IOptionPage> {
                return std::make_unique<TOptionAdvancedFrm>(owner);
            }};
}

void TOptionAdvancedFrm::ShowFolder(const std::string& folder) {
    FolderLbl.SetText(folder);
    FolderLbl.SetHint(folder);
}

void TOptionAdvancedFrm::LoadSettings() {
    m_rows.clear();
    for (const auto& [kind, key] : kKindLists) {
        for (const std::string& piece : SplitAtCommas(User().GetString(key))) {
            const std::string caption = vcl::AsciiLowerCase(piece[0] == '*' ? piece : "*" + piece);
            auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                   [&caption](const TRow& row) { return row.caption == caption; });
            if (it != m_rows.end()) {
                it->kind = kind;
            } else {
                m_rows.push_back({caption, kind});
            }
        }
    }
    const std::string pending = User().GetString(UserKeys::NewUserDataFolder);
    ShowFolder(pending.empty() ? GetUserDataFolder() : pending);
    const std::int32_t limit = User().GetInteger(UserKeys::SkipDocumentsLargerThanXMB);
    SkipLargeItemsBtn.SetChecked(limit > 0);
    SkipLargeDocumentsSizeEdit.SetValue(limit > 0 ? limit : 50);
    SearchAsYouTypeBtn.SetChecked(User().GetBoolean(UserKeys::SearchAsYouType));
    SkipSmallPictureBtn.SetChecked(User().GetBoolean(UserKeys::SkipSmallPicture));
    SkipShortAudioBtn.SetChecked(User().GetBoolean(UserKeys::SkipShortAudio));
    PrefixSearchBtn.SetChecked(!User().GetBoolean(UserKeys::UsePrefixSearch));
    if (IsHideSystrayIconOptionEnabled() && m_hideTrayIcon == nullptr) {
        // Below the search-as-you-type box; the groups under it move down to make room.
        m_hideTrayIcon = std::make_unique<toolkit::TCheckBox95>(&m_advancedGroup,
                                                                "&Hide the notification-area icon");
        m_hideTrayIcon->SetBounds(SearchAsYouTypeBtn.Left(), SearchAsYouTypeBtn.Top() + 28, 300,
                                  24);
        constexpr std::int32_t kRow = 28;
        m_advancedGroup.SetBounds(m_advancedGroup.Left(), m_advancedGroup.Top(),
                                  m_advancedGroup.Width(), m_advancedGroup.Height() + kRow);
        for (forms::TControl* moved :
             std::initializer_list<forms::TControl*>{&m_indexGroup, &m_typesGroup}) {
            moved->SetBounds(moved->Left(), moved->Top() + kRow, moved->Width(),
                             moved == &m_typesGroup ? moved->Height() - kRow : moved->Height());
        }
        FileIndexingListView.SetBounds(FileIndexingListView.Left(), FileIndexingListView.Top(),
                                       FileIndexingListView.Width(),
                                       FileIndexingListView.Height() - kRow);
    }
    if (m_hideTrayIcon != nullptr) {
        m_hideTrayIcon->SetChecked(User().GetBoolean(UserKeys::HideSysTrayIcon));
    }
    Refill(std::string());
}

void TOptionAdvancedFrm::FileIndexingListViewColumnClick(std::int32_t column) {
    if (column == m_sortColumn || column < 0 || column > 1) {
        return;
    }
    m_sortColumn = column;
    const std::int32_t selected = FileIndexingListView.Selected();
    Refill(selected >= 0 ? m_rows[static_cast<std::size_t>(selected)].caption : std::string());
}

void TOptionAdvancedFrm::RebuildIndexLinkClick() {
    if (ShowConfirmationDlg(
            "Rebuild the whole index now? Every document is indexed again; the result views "
            "are updated once the options window closes.",
            TDialogType::kConfirmation, TDialogButtons::kYesNo) != forms::mrYes) {
        return;
    }
    RefreshLinkClicked(TRefreshLink::kWholeIndex);
}

void TOptionAdvancedFrm::Refill(const std::string& select) {
    // By caption then kind text, or (second column) by kind text then caption.
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const TRow& a, const TRow& b) {
        const int byCaption = vcl::CompareText(a.caption, b.caption);
        const int byKind = vcl::CompareText(FileKindText(a.kind), FileKindText(b.kind));
        const int first = m_sortColumn == 1 ? byKind : byCaption;
        return first != 0 ? first < 0 : (m_sortColumn == 1 ? byCaption : byKind) < 0;
    });
    FileIndexingListView.Clear();
    std::int32_t selected = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        FileIndexingListView.AddRow({m_rows[i].caption, FileKindText(m_rows[i].kind)});
        if (m_rows[i].caption == select) {
            selected = static_cast<std::int32_t>(i);
        }
    }
    FileIndexingListView.SetSelected(selected);
    UpdateControls();
}

void TOptionAdvancedFrm::UpdateControls() {
    SkipLargeDocumentsSizeEdit.SetEnabled(SkipLargeItemsBtn.Checked());
    const bool selected = FileIndexingListView.Selected() >= 0;
    ModifyBtn.SetEnabled(selected);
    RemoveBtn.SetEnabled(selected);
}

void TOptionAdvancedFrm::AddBtnClick() {
    TFileExtensionEditFrm dialog;
    dialog.SetModifyMode(false);
    dialog.SetKind(1);
    if (dialog.ShowModal() != forms::mrOk || !IsValidExtension(dialog.GetExtension())) {
        return;
    }
    const std::string caption = vcl::AsciiLowerCase(dialog.GetExtension());
    const std::int32_t kind = dialog.GetKind();
    auto it = std::find_if(m_rows.begin(), m_rows.end(),
                           [&caption](const TRow& row) { return row.caption == caption; });
    if (it != m_rows.end()) {
        if (it->kind == kind) {
            return;
        }
        if (ShowConfirmationDlg(
                "The file type " + caption + " is indexed as " + FileKindText(it->kind) +
                    ". Do you want it indexed as " + FileKindText(kind) + "?",
                TDialogType::kConfirmation, TDialogButtons::kYesNo) != forms::mrYes) {
            return;
        }
        it->kind = kind;
    } else {
        m_rows.push_back({caption, kind});
    }
    Refill(caption);
}

void TOptionAdvancedFrm::ModifyBtnClick() {
    const std::int32_t index = FileIndexingListView.Selected();
    if (index < 0) {
        return;
    }
    TFileExtensionEditFrm dialog;
    dialog.SetModifyMode(true);
    dialog.SetExtension(m_rows[static_cast<std::size_t>(index)].caption);
    dialog.SetKind(m_rows[static_cast<std::size_t>(index)].kind);
    if (dialog.ShowModal() != forms::mrOk) {
        return;
    }
    m_rows[static_cast<std::size_t>(index)].kind = dialog.GetKind();
    Refill(m_rows[static_cast<std::size_t>(index)].caption);
}

void TOptionAdvancedFrm::RemoveBtnClick() {
    const std::int32_t index = FileIndexingListView.Selected();
    if (index < 0) {
        return;
    }
    if (ShowConfirmationDlg("Do you want to remove the file type " +
                                m_rows[static_cast<std::size_t>(index)].caption + "?",
                            TDialogType::kWarning, TDialogButtons::kYesNo) != forms::mrYes) {
        return;
    }
    m_rows.erase(m_rows.begin() + index);
    Refill(std::string());
}

void TOptionAdvancedFrm::ChangeIndexFolderClick() {
    platform::FolderDialogOptions options;
    options.title = "Choose the folder of the index";
    options.startFolder = FolderLbl.Text();
    options.owner = m_panel.NativeWidget();
    platform::FolderDialog dialog(options);
    std::string folder;
    if (dialog.Execute(folder)) {
        ChangeIndexFolder(folder);
    }
}

void TOptionAdvancedFrm::ChangeIndexFolder(const std::string& folder) {
    std::string error;
    const bool stored = App::ChangeIndexFolder(folder, error);
    if (!error.empty()) {
        ShowConfirmationDlg(error, TDialogType::kError, TDialogButtons::kOk);
        return;
    }
    const std::string pending = User().GetString(UserKeys::NewUserDataFolder);
    ShowFolder(pending.empty() ? GetUserDataFolder() : pending);
    if (stored) {
        const std::string product = GetBrandingConfigLine(kBrandingProductName, kProductName);
        if (ShowConfirmationDlg("The index moves to its new folder the next time " + product +
                                    " starts. Restart " + product + " now?",
                                TDialogType::kConfirmation,
                                TDialogButtons::kYesNo) == forms::mrYes) {
            // Everything chosen in the dialog is kept; the main window then ends the program,
            // which starts again on its way out.
            TOptionsTabFrm* dialog = TOptionsTabFrm::Shown();
            if (dialog == nullptr || dialog->ApplyOptions()) {
                SetRestartRequested(true);
            }
        }
    }
}

void TOptionAdvancedFrm::SaveSettings() {
    std::int32_t limit = 0;
    if (SkipLargeItemsBtn.Checked()) {
        limit = SkipLargeDocumentsSizeEdit.Value();
    }
    User().SetInteger(UserKeys::SkipDocumentsLargerThanXMB, limit);
    User().SetBoolean(UserKeys::SearchAsYouType, SearchAsYouTypeBtn.Checked());
    User().SetBoolean(UserKeys::SkipSmallPicture, SkipSmallPictureBtn.Checked());
    User().SetBoolean(UserKeys::SkipShortAudio, SkipShortAudioBtn.Checked());
    User().SetBoolean(UserKeys::UsePrefixSearch, !PrefixSearchBtn.Checked());
    if (m_hideTrayIcon != nullptr) {
        User().SetBoolean(UserKeys::HideSysTrayIcon, m_hideTrayIcon->Checked());
    }
    for (const auto& [kind, key] : kKindLists) {
        std::string text;
        for (const TRow& row : m_rows) {
            if (row.kind == kind) {
                text += (text.empty() ? "" : ",") + row.caption.substr(1);
            }
        }
        User().SetString(key, text);
    }
    Crawlers::GetFileIndexingCtrl().LoadExtensions();
}

}  // namespace App
