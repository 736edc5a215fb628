// The files option page: the special folders (desktop, documents, music, pictures, videos) with
// their file types, then the user's folders, included ones before excluded ones, each with the
// types indexed in it; the folder dialog that adds or changes one folder. What it stores is the
// folder choice of the indexing filter (IndexLocalFolders and the special-folder settings).
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options/OptionBaseFrm.h"
#include "platform/Forms.h"
#include "toolkit/controls/OptionControls.h"

namespace App {

// The add-or-modify dialog of one folder.
class TFolderSelectionFrm : public platform::forms::TForm {
public:
    TFolderSelectionFrm();
    // The folder box, trimmed.
    std::string GetFolder() const;
    void SetFolder(const std::string& folder);
    // 0 for the skip choice; else 8 documents + 1 music + 2 pictures + 4 videos.
    std::int32_t GetFileTypes() const;
    void SetFileTypes(std::int32_t mask);
    bool IsAddMode() const { return m_addMode; }
    void SetAddMode(bool addMode);
    bool FolderValid() const { return m_folderValid; }

    platform::forms::TEdit FolderEdit;
    platform::forms::TButton BrowseBtn;
    platform::forms::TContainer GroupBox1;
    toolkit::TRadioButton95 IndexFilesBtn;
    toolkit::TRadioButton95 ExcludeBtn;
    toolkit::TCheckBox95 DocumentsBtn;
    toolkit::TCheckBox95 MusicBtn;
    toolkit::TCheckBox95 PicturesBtn;
    toolkit::TCheckBox95 VideosBtn;
    platform::forms::TButton OKBtn;
    platform::forms::TButton CancelBtn;

private:
    void FolderChanged();
    void ChoiceClicked();
    void UpdateOk();

    platform::forms::TLabel m_label;
    bool m_addMode = false;
    bool m_folderValid = false;
};

class TOptionFilesFrm : public TOptionBaseFrm {
    // Made before the controls inside them.
    toolkit::TZemGroupBox2004 m_group;
    platform::forms::TLabel m_info;

public:
    TOptionFilesFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    static toolkit::TOptionPageClass PageClass();

    struct TRow {
        std::string caption;            // the folder (with "/"), or the special folder's name
        std::int32_t data = 0;          // the file-type mask; -1 unavailable
        std::int32_t shellFolder = -1;  // a special row's shell folder, -1 for a user row
    };
    const std::vector<TRow>& Rows() const { return m_rows; }

    // The buttons' work, as their clicks run it.
    void AddBtnClick();
    void ModifyBtnClick();
    void RemoveBtnClick();
    void RefreshBtnClick();
    // Runs after the page saved on its refresh link (the main window's refresh of the files).
    std::function<void()> onRefreshNow;

    platform::forms::TListView FolderListView;
    platform::forms::TButton AddBtn;
    platform::forms::TButton RemoveBtn;
    platform::forms::TButton ModifyBtn;
    toolkit::THyperLink RefreshBtn;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }

private:
    void Refill(std::int32_t selectRow);
    void UpdateButtons();
    std::int32_t AddUserRow(const std::string& folder, std::int32_t mask);

    std::vector<TRow> m_rows;
    // Stored lines that the list does not show (unseen default exclusions), saved as they are.
    std::vector<std::string> m_unseenLines;
};

// The text of a row's file types.
std::string FileTypesText(std::int32_t mask);

}  // namespace App
