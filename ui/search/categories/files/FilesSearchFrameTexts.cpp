// The files tab's captions, texts of an empty list and arrange-by entries.
#include "FilesSearchFrame.h"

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
