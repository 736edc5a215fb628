// The advanced option page: the size limit of indexed content, search switches, the table of
// file types the user classified by extension (name only, text, music, picture, video), and the
// folder of the program's data (moved at the next start); the dialog of one extension.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/options/OptionBaseFrm.h"
#include "app/options/OptionNumInp.h"
#include "toolkit/controls/OptionControls.h"

namespace App {

// The kinds of the table: 1 name only, 3 text, 4 music, 5 picture, 6 video.
std::string FileKindText(std::int32_t kind);
// "*.ext" from what the user typed ("ext", ".ext", "*", "*.ext").
std::string NormalizeExtension(const std::string& text);
// At least 3 characters, "*." first, and no ",", "." or ";" after.
bool IsValidExtension(const std::string& extension);

class TFileExtensionEditFrm : public platform::forms::TForm {
public:
    TFileExtensionEditFrm();
    std::string GetExtension() const { return NormalizeExtension(ExtensionEdit.Text()); }
    void SetExtension(const std::string& extension) { ExtensionEdit.SetText(extension); }
    std::int32_t GetKind() const;
    void SetKind(std::int32_t kind);
    void SetModifyMode(bool modify);

    // What to type in the box, and what the buttons below choose.
    platform::forms::TLabel Label1;
    platform::forms::TEdit ExtensionEdit;
    platform::forms::TLabel KindLbl;
    toolkit::TRadioButton95 NameOnlyBtn;
    toolkit::TRadioButton95 TextBtn;
    toolkit::TRadioButton95 MusicBtn;
    toolkit::TRadioButton95 PictureBtn;
    toolkit::TRadioButton95 VideoBtn;
    platform::forms::TButton OKBtn;
    platform::forms::TButton CancelBtn;

private:
    void Check();
};

class TOptionAdvancedFrm : public TOptionBaseFrm {
    toolkit::TZemGroupBox2004 m_advancedGroup;
    toolkit::TZemGroupBox2004 m_indexGroup;
    toolkit::TZemGroupBox2004 m_typesGroup;

public:
    TOptionAdvancedFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    static toolkit::TOptionPageClass PageClass();
    struct TRow {
        std::string caption;  // "*.ext"
        std::int32_t kind;
    };
    const std::vector<TRow>& Rows() const { return m_rows; }
    void AddBtnClick();
    void ModifyBtnClick();
    void RemoveBtnClick();
    void ChangeIndexFolderClick();
    // The choice of a data folder (the folder dialog's answer).
    void ChangeIndexFolder(const std::string& folder);
    // Sorts the table by a column (0 extension, 1 kind); the column already sorted does nothing.
    void FileIndexingListViewColumnClick(std::int32_t column);
    std::int32_t SortColumn() const { return m_sortColumn; }
    // Asks, then queues the rebuild of the whole index.
    void RebuildIndexLinkClick();
    // The box that hides the notification-area icon, made when the brand offers it.
    toolkit::TCheckBox95* HideSysTrayIconBtn() { return m_hideTrayIcon.get(); }

    toolkit::TCheckBox95 SkipLargeItemsBtn;
    TOptionNumInp SkipLargeDocumentsSizeEdit;
    toolkit::TCheckBox95 SkipSmallPictureBtn;
    toolkit::TCheckBox95 SkipShortAudioBtn;
    toolkit::TCheckBox95 SearchAsYouTypeBtn;
    toolkit::TCheckBox95 PrefixSearchBtn;
    platform::forms::TLabel FolderLbl;
    platform::forms::TButton ChangeIndexFolderBtn;
    toolkit::THyperLink RebuildIndexLink;
    platform::forms::TListView FileIndexingListView;
    platform::forms::TButton AddBtn;
    platform::forms::TButton ModifyBtn;
    platform::forms::TButton RemoveBtn;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }

private:
    void Refill(const std::string& select);
    void UpdateControls();
    void ShowFolder(const std::string& folder);

    std::vector<TRow> m_rows;
    std::int32_t m_sortColumn = 0;
    std::unique_ptr<toolkit::TCheckBox95> m_hideTrayIcon;
};

}  // namespace App
