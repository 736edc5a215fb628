// The files tab's captions, texts of an empty list and its link to the options, and its
// arrange-by entries.
#include "search/categories/files/FilesSearchFrame.h"

#include "crawlers/filter/OptionFilesFrm.h"
#include "vcl/Exception.h"

namespace search::files {

void TFilesSearchFrm::GetAllItemsCaption(std::string& text) {
    text = "All files";
}

void TFilesSearchFrm::GetItemsCaption(std::string& text) {
    text = "Files";
}

void TFilesSearchFrm::GetIndexingDisabledText(std::string& text) {
    text = "File indexing is switched off.";
}

void TFilesSearchFrm::GetChangeSettingsText(std::string& text) {
    text = "Click here to change the file indexing settings.";
}

bool TFilesSearchFrm::IsIndexingDisabled() {
    if (m_indexingDisabledKnown) {
        return m_indexingDisabled;
    }
    constexpr std::int32_t kDocumentsMask = 8;
    m_indexingDisabled = NoFolderIndexedFor(kDocumentsMask);
    m_indexingDisabledKnown = true;
    return m_indexingDisabled;
}

bool NoFolderIndexedFor(std::int32_t topicMask) {
    Crawlers::TFolderLines folders;
    try {
        Crawlers::TOptionFilesFrm::GetIndexedFolders(folders, topicMask);
        return folders.empty();
    } catch (const vcl::EConvertError&) {
        // A damaged folder list does not say that indexing is off.
        return false;
    }
}

void TFilesSearchFrm::BeginSearch(bool update) {
    m_indexingDisabledKnown = false;
    TBaseResultSearchFrm::BeginSearch(update);
}

void TFilesSearchFrm::ShowCategoryOptions() {
    ShowOptionsPage(kFilesOptionsPage);
}

void TFilesSearchFrm::ResultFrmPopupMenuPopup(std::vector<gui::TPopupEntry>& menu) {
    if (ArrangeBy() == kArrangeByFolder) {
        AddOpenFolderMenuItems(menu);
    } else {
        RemoveOpenFolderMenuItems(menu);
    }
}

void TFilesSearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Folder", kArrangeByFolder);
    AddArrangeByItem("&Date", kArrangeByDate);
    AddArrangeByItem("&Type", kArrangeByType);
    AddArrangeByItem("&Size", kArrangeBySize);
}

std::string TFilesSearchFrm::ArrangeByWord(std::int32_t code) {
    switch (code) {
        case kArrangeByDate:
            return "date";
        case kArrangeByType:
            return "type";
        case kArrangeBySize:
            return "size";
        default:
            return "folder";
    }
}

}  // namespace search::files
