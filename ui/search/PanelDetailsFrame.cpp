#include "PanelDetailsFrame.h"

#include <algorithm>

namespace search {

namespace {

// Between a label and its field, and between two lines.
constexpr std::int32_t kLabelGap = 6;
constexpr std::int32_t kLineGap = 2;

const char kTableDefinition[] =
    "<table cellspacing=2>\r\n<col width=3* minwidth=200><col width=2* minwidth=150>\r\n"
    "<tr height=*>\r\n<td>LeftPanel<td>RightPanel\r\n</table>";

gui::TFont LabelFont() {
    gui::TFont font;
    font.style = gui::fsBold;
    font.color = gui::clGrayText;
    return font;
}

std::vector<TPanelDetailRow> RowsOf(const std::vector<std::string>& captions) {
    std::vector<TPanelDetailRow> rows(captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        rows[i].caption = captions[i];
    }
    return rows;
}

}  // namespace

TPanelDetailsFrm::TPanelDetailsFrm(const std::vector<std::string>& leftCaptions,
                                   const std::vector<std::string>& rightCaptions)
    : left_(RowsOf(leftCaptions)), right_(RowsOf(rightCaptions)), measure_(1, 1) {
    leftSlot_.onBounds = [this](const gui::TRect& r) { PlacePanel(left_, leftBounds_, r); };
    rightSlot_.onBounds = [this](const gui::TRect& r) { PlacePanel(right_, rightBounds_, r); };
    container_.InsertControl(leftSlot_);
    container_.InsertControl(rightSlot_);
    container_.SetTableDefinition(kTableDefinition);
    SetBounds(0, 0, kDesignWidth, kFrameHeight);
    Resized();
}

TPanelDetailsFrm::~TPanelDetailsFrm() {
    TPanelDetailsFrm::ClearItem();
    container_.RemoveControl(rightSlot_);
    container_.RemoveControl(leftSlot_);
}

void TPanelDetailsFrm::ClearItem() {
    for (TPanelDetailRow& row : left_) {
        ClearDetailText(row.edit);
    }
    for (TPanelDetailRow& row : right_) {
        ClearDetailText(row.edit);
    }
}

void TPanelDetailsFrm::Resized() {
    container_.SetClientSize(Width(), Height());
}

void TPanelDetailsFrm::PlacePanel(std::vector<TPanelDetailRow>& rows, gui::TRect& place,
                                  const gui::TRect& bounds) {
    place = bounds;
    gui::TCanvas& canvas = measure_.Canvas();
    canvas.font = LabelFont();
    const std::int32_t textHeight = canvas.TextHeight("Ag");
    // The fields of a panel line up after its widest label; lines past the panel's height are
    // kept (and not painted).
    std::int32_t labelWidth = 0;
    for (const TPanelDetailRow& row : rows) {
        labelWidth = std::max(labelWidth, row.caption.empty() ? 0 : canvas.TextWidth(row.caption));
    }
    labelWidth = std::min(bounds.Width(), labelWidth);
    std::int32_t top = 0;
    for (TPanelDetailRow& row : rows) {
        const std::int32_t editLeft =
            row.caption.empty() ? 0 : std::min(bounds.Width(), labelWidth + kLabelGap);
        row.labelRect = gui::Bounds(0, top, row.caption.empty() ? 0 : labelWidth, textHeight);
        row.editRect = gui::Bounds(editLeft, top, bounds.Width() - editLeft, textHeight);
        top += textHeight + kLineGap;
    }
}

void TPanelDetailsFrm::PaintPanel(gui::TCanvas& canvas, const std::vector<TPanelDetailRow>& rows,
                                  const gui::TRect& place) {
    canvas.brush.style = gui::TBrushStyle::bsClear;
    for (const TPanelDetailRow& row : rows) {
        if (row.editRect.bottom > place.Height() + kLineGap) {
            break;
        }
        if (!row.caption.empty()) {
            canvas.font = LabelFont();
            gui::TRect label = gui::OffsetRect(row.labelRect, place.left, place.top);
            canvas.DrawText(label, row.caption,
                            gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
        }
        canvas.font = gui::TFont();
        gui::TRect edit = gui::OffsetRect(row.editRect, place.left, place.top);
        canvas.DrawText(
            edit, row.edit.text,
            gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_END_ELLIPSIS);
    }
}

void TPanelDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    TCustomFileDetailsFrm::Paint(canvas, update);
    if (leftSlot_.Visible()) {
        PaintPanel(canvas, left_, leftBounds_);
    }
    if (rightSlot_.Visible()) {
        PaintPanel(canvas, right_, rightBounds_);
    }
}

}  // namespace search
