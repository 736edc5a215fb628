#include "FileDetailsFrame.h"

#include <algorithm>

#include "FilesSearchFrame.h"

namespace search::files {

namespace {

constexpr char kModifiedCaption[] = "Modified:";
constexpr char kSizeCaption[] = "Size:";
// Between a label and its field.
constexpr std::int32_t kLabelGap = 6;

gui::TFont LabelFont() {
    gui::TFont font;
    font.style = gui::fsBold;
    font.color = gui::clGrayText;
    return font;
}

}  // namespace

const char* const TFileDetailsFrm::kTableDefinition =
    "<table cellspacing=10>\r\n<col width=3* minwidth=200><col width=2* minwidth=150>\r\n"
    "<tr height=*>\r\n<td>LeftPanel<td>RightPanel\r\n</table>";

TFileDetailsFrm::TFileDetailsFrm() : measure_(1, 1) {
    left_.caption = kModifiedCaption;
    right_.caption = kSizeCaption;
    leftSlot_.onBounds = [this](const gui::TRect& r) { PlacePanel(left_, r); };
    rightSlot_.onBounds = [this](const gui::TRect& r) { PlacePanel(right_, r); };
    container_.InsertControl(leftSlot_);
    container_.InsertControl(rightSlot_);
    container_.SetTableDefinition(kTableDefinition);
    SetBounds(0, 0, kDesignWidth, kFrameHeight);
    Resized();
}

TFileDetailsFrm::~TFileDetailsFrm() {
    TFileDetailsFrm::ClearItem();
    container_.RemoveControl(rightSlot_);
    container_.RemoveControl(leftSlot_);
}

void TFileDetailsFrm::ShowItem(TViewItem& item) {
    if (auto* file = dynamic_cast<TFilesViewItem*>(&item)) {
        ShowDetailText(left_.edit, file->DateModified());
        ShowDetailText(right_.edit, file->FileSize());
    } else {
        ShowDetailText(left_.edit, std::string());
        ShowDetailText(right_.edit, std::string());
    }
}

void TFileDetailsFrm::ClearItem() {
    ClearDetailText(left_.edit);
    ClearDetailText(right_.edit);
}

void TFileDetailsFrm::Resized() {
    // The table is aligned to the top and as wide as the frame.
    container_.SetClientSize(Width(), Height());
}

void TFileDetailsFrm::PlacePanel(TDetailPanel& panel, const gui::TRect& bounds) {
    panel.bounds = bounds;
    gui::TCanvas& canvas = measure_.Canvas();
    canvas.font = LabelFont();
    const std::int32_t labelWidth = std::min(bounds.Width(), canvas.TextWidth(panel.caption));
    const std::int32_t textHeight = canvas.TextHeight("Ag");
    panel.labelRect = gui::Bounds(0, 0, labelWidth, textHeight);
    const std::int32_t editLeft = std::min(bounds.Width(), labelWidth + kLabelGap);
    panel.editRect = gui::Bounds(editLeft, 0, bounds.Width() - editLeft, textHeight);
}

void TFileDetailsFrm::PaintPanel(gui::TCanvas& canvas, const TDetailPanel& panel) {
    canvas.brush.style = gui::TBrushStyle::bsClear;
    canvas.font = LabelFont();
    gui::TRect label = gui::OffsetRect(panel.labelRect, panel.bounds.left, panel.bounds.top);
    canvas.DrawText(label, panel.caption, gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
    canvas.font = gui::TFont();
    gui::TRect edit = gui::OffsetRect(panel.editRect, panel.bounds.left, panel.bounds.top);
    canvas.DrawText(edit, panel.edit.text,
                    gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_END_ELLIPSIS);
}

void TFileDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    TCustomFileDetailsFrm::Paint(canvas, update);
    if (leftSlot_.Visible()) {
        PaintPanel(canvas, left_);
    }
    if (rightSlot_.Visible()) {
        PaintPanel(canvas, right_);
    }
}

const TDetailsFrameClass& FileDetailsFrameClass() {
    static const TDetailsFrameClassOf<TFileDetailsFrm> cls;
    return cls;
}

}  // namespace search::files

namespace search::files {

const TDetailsFrameClass* TFilesViewItem::GetDetailsFrameClass() {
    return &FileDetailsFrameClass();
}

}  // namespace search::files
