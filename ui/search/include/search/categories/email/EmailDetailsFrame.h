// The details of an e-mail result: its header lines (from, to, date, folder) and the list of the
// message's attachments, which open on a double click or Enter, are saved through the context
// menu and are dragged out as files; and the pictures of an Outlook message's body that its
// attachments carry, served to the preview's browser by their content IDs. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Bitmap.h"
#include "search/PanelDetailsFrame.h"
#include "search/categories/email/EmailSearchFrame.h"
#include "toolkit/images/ShellIcons.h"
#include "vcl/Stream.h"

namespace search::email {

// One entry of the attachment list.
struct TAttachmentListEntry {
    std::string caption;
    // ".msg" for an attached message, else empty.
    std::string subItem;
    // What the commander's attachment actions take: an Outlook attachment's record key, a
    // Thunderbird or Eudora attachment's name.
    std::string key;
    std::int32_t image = -1;
    // Its cell in the list, in list coordinates.
    gui::TRect bounds;
};

// From and to on the left, date and folder on the right; the attachments below them.
class TEmailDetailsFrm : public TPanelDetailsFrm {
public:
    // Rows of the attachment list at most; the list's frame around its rows.
    static constexpr std::int32_t kMaxAttachmentRows = 2;
    static constexpr std::int32_t kAttachmentListFrame = 6;
    static constexpr std::int32_t kAttachmentCellGap = 10;
    // The context menu's save command.
    static constexpr std::int32_t kSaveAsCommand = 1;

    TEmailDetailsFrm();
    ~TEmailDetailsFrm() override;
    void ShowItem(TViewItem& item) override;
    void ClearItem() override;
    void Resized() override;
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void DblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                  std::int32_t y) override;
    void KeyPress(char32_t& key) override;

    TDetailEdit& FromEdt() { return Left(0).edit; }
    TDetailEdit& ToEdt() { return Left(1).edit; }
    TDetailEdit& DateEdt() { return Right(0).edit; }
    TDetailEdit& FolderEdt() { return Right(1).edit; }

    const std::vector<TAttachmentListEntry>& Attachments() const { return m_entries; }
    // The keys of the listed attachments, in list order.
    std::vector<std::string> AttachmentKeys() const;
    // The attachments' panel and its list, in frame coordinates; the panel shows when it has a
    // height.
    const gui::TRect& AttachmentsPanelRect() const { return m_panelRect; }
    const gui::TRect& AttachmentListRect() const { return m_listRect; }
    bool AttachmentsPanelVisible() const { return !m_panelRect.IsEmpty(); }
    // The entry at a frame point, -1 for none.
    std::int32_t AttachmentAt(gui::TPoint p) const;
    std::int32_t SelectedAttachment() const { return m_selected; }
    void SelectAttachment(std::int32_t index);

    // The selected attachment opened by the item's commander (action 1003).
    void OpenSelectedAttachment();
    // The selected attachment written out by the commander (action 1006) and opened for
    // reading; null, after telling the user, when it cannot be had.
    std::unique_ptr<vcl::TStream> GetAttachmentContent();
    // The selected attachment written out and moved where the user chooses.
    void SaveSelectedAttachmentAs();

private:
    void ListOutlookAttachments(TEmailViewItem& mail);
    void ListStoredAttachments(TEmailViewItem& mail);
    void AddEntry(const std::string& caption, const std::string& key, bool message,
                  const std::string& extension);
    void LayoutAttachmentList();
    std::string SaveSelectedToTemp();
    void ShowCannotOpen();
    void StartAttachmentDrag();

    std::vector<TAttachmentListEntry> m_entries;
    toolkit::TIconList m_images;
    gui::TRect m_panelRect;
    gui::TRect m_listRect;
    std::int32_t m_selected = -1;
    gui::TBitmap m_measure{1, 1};
};

// The text of the error shown when an attachment cannot be had.
extern const char* const kCannotOpenAttachmentText;

// Answers "cid:<content ID>" from the file attachments of the Outlook message the details show
// (its pictures that the body names); false otherwise.
bool ServeDetailsAttachment(const std::string& url, std::string& mimeType, std::string& data);

}  // namespace search::email
