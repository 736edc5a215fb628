#include "search/categories/email/EmailDetailsFrame.h"

#include <algorithm>
#include <filesystem>

#include "Zem/ZemFileStream.h"
#include "gui/PopupMenu.h"
#include "platform/FileSystem.h"
#include "platform/Utf16.h"
#include "search/ResultSearchFrame.h"
#include "search/categories/email/InlineImages.h"
#include "search/categories/email/MboxEmailCommander.h"
#include "search/categories/email/MboxMessageStore.h"
#include "search/categories/email/OutlookMessages.h"
#include "toolkit/render/DropSource.h"

namespace search::email {

const char* const kCannotOpenAttachmentText = "The attachment cannot be opened.";

namespace {

constexpr std::int32_t kEmailsIcon = 6;
constexpr std::int32_t kUnknownAttachmentIcon = 20;
constexpr char kAttachmentsCaption[] = "Attachments:";
constexpr char kSaveAsCaption[] = "&Save As...";
constexpr char kSaveAsTitle[] = "Save Attachment As";
constexpr char kAllFilesCaption[] = "All Files";
constexpr char kMessageExtension[] = ".msg";
// Between the label and the list, between an entry's icon and its text, around its text.
constexpr std::int32_t kLabelGap = 6;
constexpr std::int32_t kIconGap = 3;
constexpr std::int32_t kTextPadding = 4;

gui::TFont LabelFont() {
    gui::TFont font;
    font.style = gui::fsBold;
    font.color = gui::clGrayText;
    return font;
}

std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) {
        return std::string();
    }
    return name.substr(dot);
}

// The name an entry is dragged out under, made safe for a file name.
std::string DragFileName(const TAttachmentListEntry& entry) {
    const std::string safe = SafeAttachmentFileName(entry.caption + entry.subItem);
    return safe.empty() ? std::string("attachment") : safe;
}

TBaseResultSearchFrm* SearchFrameOf(TViewItem* item) {
    return item != nullptr ? dynamic_cast<TBaseResultSearchFrm*>(item->SearchFrame()) : nullptr;
}

}  // namespace

TEmailDetailsFrm::TEmailDetailsFrm() : TPanelDetailsFrm({"From:", "To:"}, {"Date:", "Folder:"}) {
    LayoutAttachmentList();
}

TEmailDetailsFrm::~TEmailDetailsFrm() {
    SetDetailsMessage(nullptr);
}

std::vector<std::string> TEmailDetailsFrm::AttachmentKeys() const {
    std::vector<std::string> keys;
    for (const TAttachmentListEntry& entry : m_entries) {
        keys.push_back(entry.key);
    }
    return keys;
}

void TEmailDetailsFrm::ShowItem(TViewItem& item) {
    auto* mail = dynamic_cast<TEmailViewItem*>(&item);
    ShowDetailText(FromEdt(), mail != nullptr ? mail->EmailFrom() : std::string());
    ShowDetailText(ToEdt(), mail != nullptr ? mail->EmailTo() : std::string());
    ShowDetailText(DateEdt(), mail != nullptr ? mail->DateReceived() : std::string());
    ShowDetailText(FolderEdt(), mail != nullptr ? mail->Folder() : std::string());
    SetDetailsMessage(nullptr);
    m_entries.clear();
    m_images = toolkit::TIconList();
    m_selected = -1;
    if (mail != nullptr) {
        switch (MailClientOfLocation(mail->URL())) {
            case kOutlookMail:
                ListOutlookAttachments(*mail);
                break;
            case kThunderbirdMail:
            case kEudoraMail:
                ListStoredAttachments(*mail);
                break;
            default:
                // Outlook Express messages list no attachments.
                break;
        }
    }
    LayoutAttachmentList();
}

void TEmailDetailsFrm::ListOutlookAttachments(TEmailViewItem& mail) {
    // The Outlook message is opened again to list what it holds now. A messaging error
    // leaves the list empty.
    try {
        std::string storeID;
        ReadResultStoreID(mail, storeID);
        const TThreadMapiSessionUse use;
        auto found = std::make_unique<TOutlookResult>();
        const bool file = mail.IsAttachment() && !mail.IsMessage();
        if (OpenOutlookResult(mail.URL(), storeID, file, *found)) {
            SetDetailsMessage(std::move(found));
        }
        if (file || GetDetailsMessage() == nullptr) {
            return;
        }
        for (const TListedAttachment& attachment : ListDetailsAttachments(*GetDetailsMessage())) {
            AddEntry(attachment.title, attachment.key, attachment.message, attachment.extension);
        }
    } catch (const MailReaders::EZemMapiError&) {
        SetDetailsMessage(nullptr);
        m_entries.clear();
    }
}

void TEmailDetailsFrm::ListStoredAttachments(TEmailViewItem& mail) {
    if (mail.IsAttachment() && !mail.IsMessage()) {
        return;
    }
    for (const std::string& name : mail.AttachmentNames()) {
        const std::string extension = ExtensionOf(name);
        AddEntry(name, name, extension == kMessageExtension, extension);
    }
}

void TEmailDetailsFrm::AddEntry(const std::string& caption, const std::string& key, bool message,
                                const std::string& extension) {
    TAttachmentListEntry entry;
    entry.caption = caption;
    entry.key = key;
    gui::TIcon icon;
    if (message) {
        entry.subItem = kMessageExtension;
        toolkit::LoadApplicationIcon(icon, kEmailsIcon, 16, 16);
    } else if (!extension.empty()) {
        toolkit::GetFileIcon(extension, icon, false);
    }
    if (icon.Empty()) {
        toolkit::LoadApplicationIcon(icon, kUnknownAttachmentIcon, 16, 16);
    }
    entry.image = m_images.Add(icon);
    m_entries.push_back(std::move(entry));
}

void TEmailDetailsFrm::Resized() {
    TPanelDetailsFrm::Resized();
    LayoutAttachmentList();
}

void TEmailDetailsFrm::LayoutAttachmentList() {
    gui::TCanvas& canvas = m_measure.Canvas();
    canvas.font = LabelFont();
    const std::int32_t labelWidth = canvas.TextWidth(kAttachmentsCaption);
    canvas.font = gui::TFont();
    const std::int32_t textHeight = canvas.TextHeight("Ag");
    const std::int32_t left = LeftBounds().left;
    const std::int32_t listLeft = left + labelWidth + kLabelGap;
    const std::int32_t listWidth = std::max(0, Width() - listLeft);
    // Every entry is a 16-pixel icon beside one line of text.
    const std::int32_t rowHeight = m_entries.empty() ? 0 : std::max(16, textHeight) + 2;
    std::int32_t cellWidth = 0;
    for (const TAttachmentListEntry& entry : m_entries) {
        const std::int32_t width =
            16 + kIconGap + canvas.TextWidth(entry.caption + entry.subItem) + kTextPadding;
        cellWidth = std::max(cellWidth, width + kAttachmentCellGap);
    }
    std::int32_t rows = 0;
    if (!m_entries.empty()) {
        const std::int32_t columns = std::max(1, listWidth / std::max(1, cellWidth));
        const auto count = static_cast<std::int32_t>(m_entries.size());
        for (std::int32_t k = 0; k < count; ++k) {
            TAttachmentListEntry& entry = m_entries[static_cast<std::size_t>(k)];
            entry.bounds = gui::Bounds((k % columns) * cellWidth, (k / columns) * rowHeight,
                                       cellWidth - kAttachmentCellGap, rowHeight);
        }
        rows = std::min(kMaxAttachmentRows, (count + columns - 1) / columns);
    }
    std::int32_t listHeight = rowHeight * rows;
    if (listHeight > 0) {
        listHeight += kAttachmentListFrame;
    }
    const std::int32_t top = kFrameHeight;
    m_listRect = gui::Bounds(listLeft, top, listWidth, listHeight);
    m_panelRect = gui::Bounds(left, top, std::max(0, Width() - left), listHeight);
    const std::int32_t height = listHeight > 0 ? m_panelRect.bottom : m_panelRect.top;
    if (height != Height()) {
        SetBounds(0, 0, Width(), height);
    }
}

std::int32_t TEmailDetailsFrm::AttachmentAt(gui::TPoint p) const {
    if (!m_listRect.Contains(p)) {
        return -1;
    }
    const gui::TPoint in{p.x - m_listRect.left, p.y - m_listRect.top};
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const gui::TRect& cell = m_entries[i].bounds;
        // Entries past the rows shown are not reached.
        if (cell.bottom <= m_listRect.Height() && cell.Contains(in)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void TEmailDetailsFrm::SelectAttachment(std::int32_t index) {
    const std::int32_t next =
        index >= 0 && index < static_cast<std::int32_t>(m_entries.size()) ? index : -1;
    if (next != m_selected) {
        m_selected = next;
        if (onInvalidate) {
            onInvalidate(m_panelRect);
        }
    }
}

void TEmailDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    TPanelDetailsFrm::Paint(canvas, update);
    if (!AttachmentsPanelVisible()) {
        return;
    }
    canvas.brush.style = gui::TBrushStyle::bsClear;
    canvas.font = LabelFont();
    const std::int32_t textHeight = canvas.TextHeight("Ag");
    gui::TRect label{m_panelRect.left, m_listRect.top + 1, m_listRect.left,
                     m_listRect.top + 1 + textHeight};
    canvas.DrawText(label, kAttachmentsCaption,
                    gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const TAttachmentListEntry& entry = m_entries[i];
        if (entry.bounds.bottom > m_listRect.Height()) {
            break;
        }
        const gui::TRect cell = gui::OffsetRect(entry.bounds, m_listRect.left, m_listRect.top);
        const bool selected = static_cast<std::int32_t>(i) == m_selected;
        if (entry.image >= 0 && entry.image < m_images.Count()) {
            canvas.Draw(cell.left, cell.top + (cell.Height() - 16) / 2, m_images.Icon(entry.image));
        }
        gui::TRect text{cell.left + 16 + kIconGap, cell.top, cell.right, cell.bottom};
        canvas.font = gui::TFont();
        if (selected) {
            canvas.brush.style = gui::TBrushStyle::bsSolid;
            canvas.brush.SetColor(gui::clHighlight);
            canvas.FillRect(text);
            canvas.font.color = gui::clHighlightText;
            canvas.brush.style = gui::TBrushStyle::bsClear;
        }
        text.left += kTextPadding / 2;
        canvas.DrawText(text, entry.caption + entry.subItem,
                        gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX |
                            gui::DT_END_ELLIPSIS);
    }
}

void TEmailDetailsFrm::MouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                 std::int32_t y) {
    const gui::TPoint p{x, y};
    const std::int32_t at = AttachmentAt(p);
    if (button == gui::TMouseButton::mbLeft || at >= 0) {
        SelectAttachment(at);
    }
    if (button == gui::TMouseButton::mbLeft) {
        if (m_selected >= 0 && waitForDragStart && waitForDragStart(p)) {
            StartAttachmentDrag();
        }
        return;
    }
    if (button != gui::TMouseButton::mbRight || m_selected < 0) {
        // The context menu only for a selected attachment.
        return;
    }
    const gui::TPoint screen = clientToScreen ? clientToScreen(p) : p;
    const std::int32_t chosen =
        gui::TrackPopupMenu({gui::TPopupEntry{kSaveAsCaption, kSaveAsCommand}}, screen);
    if (chosen == kSaveAsCommand) {
        SaveSelectedAttachmentAs();
    }
}

void TEmailDetailsFrm::DblClick(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft && AttachmentAt(gui::TPoint{x, y}) >= 0) {
        OpenSelectedAttachment();
    }
}

void TEmailDetailsFrm::KeyPress(char32_t& key) {
    if (key == U'\r' && m_selected >= 0) {
        key = 0;
        OpenSelectedAttachment();
    }
}

void TEmailDetailsFrm::OpenSelectedAttachment() {
    TViewItem* item = Item();
    if (item == nullptr || m_selected < 0) {
        return;
    }
    const TActionArgs args{m_entries[static_cast<std::size_t>(m_selected)].key};
    std::unique_ptr<TViewItemCommander> commander = item->CreateCommander();
    if (commander != nullptr && commander->CanExecute(kActionOpenOneAttachment, args)) {
        TActionResult result;
        commander->Execute(kActionOpenOneAttachment, result, args);
    }
}

std::string TEmailDetailsFrm::SaveSelectedToTemp() {
    TViewItem* item = Item();
    if (item == nullptr || m_selected < 0) {
        return std::string();
    }
    const TActionArgs args{m_entries[static_cast<std::size_t>(m_selected)].key};
    std::unique_ptr<TViewItemCommander> commander = item->CreateCommander();
    TActionResult path;
    if (commander != nullptr && commander->CanExecute(kActionSaveOneAttachment, args)) {
        commander->Execute(kActionSaveOneAttachment, path, args);
    }
    return path;
}

void TEmailDetailsFrm::ShowCannotOpen() {
    if (TBaseResultSearchFrm* frame = SearchFrameOf(Item())) {
        frame->Environment().ShowError(kCannotOpenAttachmentText);
    }
}

std::unique_ptr<vcl::TStream> TEmailDetailsFrm::GetAttachmentContent() {
    const std::string path = SaveSelectedToTemp();
    if (path.empty()) {
        ShowCannotOpen();
        return nullptr;
    }
    try {
        return std::make_unique<Zem::TZemFileStream>(
            path, Zem::TZemFileStream::kAccessRead,
            Zem::TZemFileStream::kShareRead | Zem::TZemFileStream::kShareWrite,
            Zem::TZemFileStream::kOpenExisting);
    } catch (const Zem::EZemFileStreamError&) {
        return nullptr;
    }
}

void TEmailDetailsFrm::StartAttachmentDrag() {
    if (m_selected < 0) {
        return;
    }
    toolkit::TFilesContentDropSourceData data;
    const std::int32_t index =
        data.AddFile(DragFileName(m_entries[static_cast<std::size_t>(m_selected)]), -1,
                     [this](toolkit::TFileContent&, std::unique_ptr<vcl::TStream>& stream) {
                         stream = GetAttachmentContent();
                     });
    if (index >= 0) {
        toolkit::ExecuteDragDrop(data);
    }
}

void TEmailDetailsFrm::SaveSelectedAttachmentAs() {
    TBaseResultSearchFrm* frame = SearchFrameOf(Item());
    const std::string path = SaveSelectedToTemp();
    if (path.empty()) {
        ShowCannotOpen();
        return;
    }
    if (frame == nullptr) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> filters{{kAllFilesCaption, "*"}};
    const std::filesystem::path temp(path);
    const std::string extension = temp.extension().string();
    if (!extension.empty()) {
        std::string typeName;
        toolkit::GetFileTypeName(extension, typeName);
        filters.emplace_back(typeName.empty() ? extension : typeName, "*" + extension);
    }
    std::string chosen;
    if (!frame->Environment().ChooseSaveFile(kSaveAsTitle, filters, temp.filename().string(),
                                             chosen)) {
        return;
    }
    std::error_code error;
    if (std::filesystem::exists(temp, error) &&
        !platform::MoveFileReplacing(path.c_str(), chosen.c_str())) {
        frame->Environment().ShowError(kCannotOpenAttachmentText);
    }
}

void TEmailDetailsFrm::ClearItem() {
    TPanelDetailsFrm::ClearItem();
    m_entries.clear();
    m_images = toolkit::TIconList();
    m_selected = -1;
    SetDetailsMessage(nullptr);
    LayoutAttachmentList();
}

bool ServeDetailsAttachment(const std::string& url, std::string& mimeType, std::string& data) {
    std::string id;
    MailReaders::TZemMapiMessageMail* message = GetDetailsMessage();
    if (message == nullptr || !ContentIdOfUrl(url, id)) {
        return false;
    }
    try {
        MailReaders::TZemAttachments& attachments = message->GetAttachments();
        for (std::int32_t i = 0; i < attachments.GetCount(); ++i) {
            MailReaders::TZemAttachment* attachment = attachments.GetAttachment(i);
            if (platform::Utf16ToUtf8(attachment->ContentID) != id) {
                continue;
            }
            // The first attachment of that ID answers, when it is a file.
            if (attachment->GetKind() != 1) {
                return false;
            }
            std::shared_ptr<MailReaders::IMapiStream> stream = attachment->OpenStream();
            if (stream == nullptr || !ReadMapiStream(*stream, kInlinePictureLimit, data)) {
                return false;
            }
            mimeType =
                attachment->MimeTag.empty() ? "application/octet-stream" : attachment->MimeTag;
            return true;
        }
    } catch (const MailReaders::EZemMapiError&) {
    }
    return false;
}

}  // namespace search::email
