// The files category: the tab that searches the indexed files (topic 3) by text, type, size,
// date and folder, its result items with their file properties and group and sort keys for
// arrangement by folder, date, type and size, and the commander that opens a file or its folder
// and copies its address. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "index/CustomFields.h"
#include "search/ItemTableBuilder.h"
#include "search/OptionsLink.h"
#include "search/PreviewFrame.h"
#include "search/ResultSearchFrame.h"

namespace search::files {

inline constexpr std::int32_t kFilesTopic = 3;
// The page of the options dialog that chooses the indexed folders.
inline constexpr std::int32_t kFilesOptionsPage = 1;
// Arrange-by codes of the tab.
enum : std::int32_t {
    kArrangeByFolder = 0,
    kArrangeByDate = 1,
    kArrangeByType = 9,
    kArrangeBySize = 18
};

class TFilesViewItem : public TViewItem {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    void GetTitle(std::string& text) override { text = FileName(); }
    void GetDetails1(std::string& text) override { text = ShortFolder(); }
    void GetDetails2(std::string& text) override { text = DateModified(); }
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    bool GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height) override;
    const TPreviewFrameClass* GetPreviewFrameClass() override;
    // The files details frame (made in FileDetailsFrame.cpp).
    const TDetailsFrameClass* GetDetailsFrameClass() override;
    void GetTableDefinition(std::string& text) override;
    void GetActions(TContextualCommanderOperationList& list) override;

    std::string FileName() const;
    std::string Folder() const;
    std::string ShortFolder() const;
    std::string FileSize() const;
    std::string DateModified() const;
    std::string FileType() const;
    // The size as indexed, 64-bit.
    std::int64_t Size() const;
    // The modification time in local time (0 when unknown).
    double ModifiedLocal() const;

private:
    std::string m_folder;
    std::int64_t m_size = 0;
    double m_modified = 0;
};

class TFilesViewItemCommander : public TViewItemCommander {
public:
    using TViewItemCommander::TViewItemCommander;
    bool CanExecute(std::int32_t actionId, const TActionArgs& args) override;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;
};

// The commander of a media file: opening asks only whether the file exists (it is played by the
// desktop's program, wherever it lies); the folder and the address as for files.
class TMediaFileCommander : public TFilesViewItemCommander {
public:
    using TFilesViewItemCommander::TFilesViewItemCommander;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;
};

// The preview of a file: HTML files are navigated to, text files shown from their bytes (at most
// the first 4 MiB) while their document is still indexed, documents converted to HTML on the
// converter thread (text extractors' text shown as text), other files get the page that no
// quick preview is available.
class TFilePreviewFrm : public TPreviewBrowserFrm {
public:
    // Commands of the preview's menu.
    enum : std::int32_t { kCopyMenuItem = 1, kSelectAllMenuItem = 2 };

    TFilePreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread,
                    std::unique_ptr<IPreviewBrowser> browser = nullptr);
    ~TFilePreviewFrm() override;
    // Shows every outcome itself; 1.
    TPreviewStatus StartPreview(const std::shared_ptr<TViewItem>& item) override;
    void ClearPreview() override;
    // A right click in the preview: "Copy" (Ctrl+C), enabled when the page has a selection, a
    // separator and "Select All" (Ctrl+A), enabled when a page is shown.
    void FilesPreviewPopupMenuPopup(gui::TPoint screenPoint);
    void CopyMenuItemClick();
    void SelectAllMenuItemClick();

private:
    // The item's document is still in the index (by its id, else by its location).
    bool DocumentStillIndexed(const TViewItem& item);
    // Expires with the frame: a conversion's result then goes nowhere.
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
    bool m_converting = false;
};

using TFilesTableBuilder = TItemTableBuilder<TFilesViewItem>;

// Places of the criteria in the criteria box (top and height).
struct TCriteriaPlace {
    std::int32_t top = 0;
    std::int32_t height = 0;
    std::int32_t Bottom() const { return top + height; }
};

class TFilesSearchFrm : public TBaseResultSearchFrm {
public:
    TFilesSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);
    ~TFilesSearchFrm() override;

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    bool RefreshResults() override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    void ResetSearchControls() override;
    bool SearchControlsAreEmpty() override;
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    void LoadItemsFields(const std::vector<TViewItem*>& items) override;
    bool ReadResultSortKeys(const std::vector<std::int32_t>& ids, std::vector<TResultSortKey>& keys,
                            std::u16string& texts) override;
    void GetDefaultSortField(std::string& name) override { name = "FileName"; }
    void GetMatchCountFormat(std::string& format) override { format = "%.0n matching file"; }
    void GetMatchCountFormat2(std::string& format) override { format = "%.0n matching files"; }
    // Presentation of the tab (FilesSearchFrameTexts.cpp): its captions and arrange-by entries.
    void GetAllItemsCaption(std::string& text) override;
    void GetItemsCaption(std::string& text) override;
    void GetIndexingDisabledText(std::string& text) override;
    void GetChangeSettingsText(std::string& text) override;
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    // No folder of the configuration is indexed for documents (mask 8). Read again at the first
    // caption after the tab is shown and after each search begins, not for every caption.
    bool IsIndexingDisabled() override;
    void BeginSearch(bool update) override;
    // The options dialog on its files page.
    void ShowCategoryOptions() override;
    // Arranged by folder, the group menu opens the folder; otherwise it does not.
    void ResultFrmPopupMenuPopup(std::vector<gui::TPopupEntry>& menu) override;

    // The file type criterion: an entry of the list (0 any type ... 8 text documents), or a
    // typed text (entry -1).
    void SelectFileTypeEntry(std::int32_t entry);
    void SetFileTypeText(const std::string& text);
    // Enter in the file type box searches at once; leaving it empty selects "any type".
    void FileTypeComboEnter() { ScheduleSearch(50, false); }
    void FileTypeComboExit();
    // The extensions the criterion passes on (empty: no criterion).
    std::string FileTypeValue() const;
    // The folder criterion's value: the folder with "/" and "*" (all its subfolders).
    std::string FolderValue();

    void FinalizeFrame() override;
    // The description of the one selected result (empty without one) for the status bar.
    void GetSelectionStatusText(std::string& text) override;
    // The criteria stacked under the size criterion, the criteria box as high as they need.
    void ArrangeGroupBoxes() override;
    void LoadSearchButton() override;

    // The folder list dropped down: its last entry browses for a folder.
    void FolderListDropDown();
    // An entry of the folder list was picked; what it does runs on the next timer tick.
    void FolderListSelect(std::int32_t index);
    ISearchTimer& BrowseForFolderTimer() { return *m_browseForFolderTimer; }
    // Shows or hides the criteria box (the option is stored; hidden criteria are reset).
    void OptionsLinkClick() { m_optionsLink.Click(); }
    const std::string& OptionsLinkCaption() const { return m_optionsLink.Caption(); }
    const TCriteriaPlace& DatePlace() const { return m_datePlace; }
    const TCriteriaPlace& FolderPlace() const { return m_folderPlace; }

    TSearchListFrm& FolderSearchListFrm() { return m_folderSearchListFrm; }
    TDateSearchFrm& DateSearchFrm() { return m_dateSearchFrm; }
    TFileSizeSearchFrm& FileSizeSearchFrm() { return m_fileSizeSearchFrm; }

private:
    TSearchListFrm m_folderSearchListFrm{"FolderSearchListFrm"};
    TDateSearchFrm m_dateSearchFrm{"DateSearchFrm"};
    TFileSizeSearchFrm m_fileSizeSearchFrm{"FileSizeSearchFrm"};
    void BrowseForFolderTimerTick();
    // Group identifier and sort keys for the arrange-by code from the document's location and
    // UTC date.
    void ArrangeItem(TViewItem& item, const std::string& uri, double date);

    std::int32_t m_fileTypeEntry = 0;
    std::string m_fileTypeText;
    bool m_searchSubfolders = true;
    std::unique_ptr<ISearchTimer> m_browseForFolderTimer;
    bool m_destroying = false;
    TCriteriaOptionsLink m_optionsLink{*this, App::UserKeys::FilesMoreOptionsAvailable};
    bool m_indexingDisabledKnown = false;
    bool m_indexingDisabled = false;
    TCriteriaPlace m_sizePlace{44, 66};
    TCriteriaPlace m_datePlace{114, 66};
    TCriteriaPlace m_folderPlace{184, 44};
};

// The last entry of the folder list, which opens the folder browser.
extern const char kBrowseFolderEntry[];

const TCategoryFrameClass& FilesSearchFrameClass();

// Registers the files result item for topic 3 (once, at start-up).
void RegisterFilesViewItem();

// The display name of a file's type from its extension (empty extension: "File").
std::string FileTypeName(const std::string& fileName);

// Helpers the other file-based categories share.
// 0 the file exists; 1 it or its path was not found; 2 it could not be reached.
int CheckFileExists(const std::string& path);
std::string ExtensionOf(const std::string& fileName);
std::string FileNameOf(const std::string& path);
// The index of the item's search frame; null without one.
IndexEngine::TDesktopIndex* IndexOfItem(const TViewItem& item);
// Reads a field every file document has (folder, size, modification date); false for others.
bool ReadFileField(const IndexEngine::TDesktopIndexCustomFieldInfo& field, const std::string& path,
                   std::string& folder, std::int64_t& size, double& modifiedLocal);
// A modification date in local time as the lists show it (empty for 0).
std::string FormatFileDate(double local);
// The folder shortened for a row, with its trailing "/".
std::string ShortFolderOf(std::string folder);
// Reads the item's document: its fields and its location (set as the item's URL); false when
// the item has no index or the document is gone.
bool LoadItemDocument(TViewItem& item, IndexEngine::TDesktopIndexCustomFieldsList& fields,
                      std::string& path);
// No folder of the configuration is indexed for the topic mask (a damaged list says it is).
bool NoFolderIndexedFor(std::int32_t topicMask);
// The open action (with its caption) and the open-folder action of a file's item.
void AddFileActions(TContextualCommanderOperationList& list, const char* openCaption);
// A frame of the class over the default search environment; null without one.
template <typename Frame>
std::unique_ptr<TSearchFrm> CreateOverDefaultEnvironment(vcl::TObject* owner) {
    TSearchEnvironment* environment = DefaultSearchEnvironment();
    return environment == nullptr ? nullptr : std::make_unique<Frame>(owner, *environment);
}
// Registers the item class for the topic, once.
template <typename Item>
void RegisterViewItemOnce(std::int32_t topic) {
    constexpr TViewItemFactory factory = [] {
        return std::unique_ptr<TViewItem>(std::make_unique<Item>());
    };
    if (!IsViewItemClassRegistered(factory, topic)) {
        RegisterViewItemClass(factory, topic);
    }
}
// The error text for a result whose file is gone.
std::string FileNotFoundText();
// Group identifier and sort keys for the arrange-by codes folder, date, type and size (any other
// code arranges by folder) from the document's location and UTC date.
void ArrangeFileItem(TViewItem& item, std::int32_t arrangeBy, const std::string& uri,
                     double utcDate, double nowLocal);
// The location and UTC date of each item's document, read in one pass, for each live one.
void ForEachItemLocation(IndexEngine::TDesktopIndex& index, const std::vector<TViewItem*>& items,
                         const std::function<void(TViewItem&, const std::string&, double)>& visit);
// The same for documents by id: visit gets the id's place in ids.
void ForEachLocation(IndexEngine::TDesktopIndex& index, const std::vector<std::int32_t>& ids,
                     const std::function<void(std::size_t, const std::string&, double)>& visit);

}  // namespace search::files
