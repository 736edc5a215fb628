/*
 * Shows file details as two side-by-side panels of labelled lines. The table container gives each
 * slot its bounds, the slots' handlers pass them to PlacePanel, and PaintPanel later draws the
 * rows from the rectangles stored there.
 */
#include "search/PanelDetailsFrame.h"

#include <algorithm>

namespace search {

namespace {

// Between a label and its field, and between two lines.
constexpr std::int32_t kLabelGap = 6;
constexpr std::int32_t kLineGap = 2;

const char kTableDefinition[] =
    "<table cellspacing=2>\r\n<col width=3* minwidth=200><col width=2* minwidth=150>\r\n"
    "<tr height=*>\r\n<td>LeftPanel<td>RightPanel\r\n</table>";

std::vector<TPanelDetailRow> RowsOf(const std::vector<std::string>& captions) {
    std::vector<TPanelDetailRow> rows(captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        rows[i].caption = captions[i];
        rows[i].label = MakeDetailLabel(captions[i]);
    }
    return rows;
}

}  // namespace

TPanelDetailsFrm::TPanelDetailsFrm(const std::vector<std::string>& leftCaptions,
                                   const std::vector<std::string>& rightCaptions)
    : m_left(RowsOf(leftCaptions)), m_right(RowsOf(rightCaptions)), m_measure(1, 1) {
    // The handlers are in place before the slots are inserted and sized, so the bounds of the
    // first layout reach PlacePanel too.
    m_leftSlot.onBounds = [this](const gui::TRect& r) { PlacePanel(m_left, m_leftBounds, r); };
    m_rightSlot.onBounds = [this](const gui::TRect& r) { PlacePanel(m_right, m_rightBounds, r); };
    m_container.InsertControl(m_leftSlot);
    m_container.InsertControl(m_rightSlot);
    m_container.SetTableDefinition(kTableDefinition);
    SetBounds(0, 0, kDesignWidth, kFrameHeight);
    Resized();
}

TPanelDetailsFrm::~TPanelDetailsFrm() {
    TPanelDetailsFrm::ClearItem();
    m_container.RemoveControl(m_rightSlot);
    m_container.RemoveControl(m_leftSlot);
}

void TPanelDetailsFrm::ClearItem() {
    for (TPanelDetailRow& row : m_left) {
        ClearDetailText(row.edit);
    }
    for (TPanelDetailRow& row : m_right) {
        ClearDetailText(row.edit);
    }
}

void TPanelDetailsFrm::Resized() {
    m_container.SetClientSize(Width(), Height());
}

void TPanelDetailsFrm::PlacePanel(std::vector<TPanelDetailRow>& rows, gui::TRect& place,
                                  const gui::TRect& bounds) {
    place = bounds;
    gui::TCanvas& canvas = m_measure.Canvas();
    // Labels are measured in the label font, on a 1 by 1 bitmap that serves only for measuring, so
    // placing works without a window to paint on.
    canvas.font = DetailLabelFont();
    const std::int32_t textHeight = canvas.TextHeight("Ag");
    // The fields of a panel line up after its widest label; lines past the panel's height are
    // kept (and not painted).
    std::int32_t labelWidth = 0;
    for (const TPanelDetailRow& row : rows) {
        labelWidth = std::max(labelWidth, row.caption.empty() ? 0 : canvas.TextWidth(row.caption));
    }
    // The limits here and on editLeft keep a field's width from going below zero in a narrow
    // panel.
    labelWidth = std::min(bounds.Width(), labelWidth);
    std::int32_t top = 0;
    for (TPanelDetailRow& row : rows) {
        const std::int32_t editLeft =
            row.caption.empty() ? 0 : std::min(bounds.Width(), labelWidth + kLabelGap);
        // Rectangles are relative to the panel. With a width of 300 and a widest label of 80,
        // fields start at 86 and are 214 wide; a row without a caption uses the full 300. A text
        // height of 15 puts the rows at 0, 17 and 34.
        row.labelRect = gui::Bounds(0, top, row.caption.empty() ? 0 : labelWidth, textHeight);
        row.editRect = gui::Bounds(editLeft, top, bounds.Width() - editLeft, textHeight);
        top += textHeight + kLineGap;
    }
}

void TPanelDetailsFrm::PaintPanel(gui::TCanvas& canvas, const std::vector<TPanelDetailRow>& rows,
                                  const gui::TRect& place) {
    canvas.brush.style = gui::TBrushStyle::bsClear;
    for (const TPanelDetailRow& row : rows) {
        // Rows run downwards, so the first that does not fit ends the loop. With a height of 32
        // and rows ending at 15, 32 and 49, the third is left out; overshooting by up to kLineGap
        // is allowed.
        if (row.editRect.bottom > place.Height() + kLineGap) {
            break;
        }
        if (!row.caption.empty() && row.label) {
            gui::TRect label = gui::OffsetRect(row.labelRect, place.left, place.top);
            PaintDetailLabel(*row.label, canvas, label);
        }
        // Set again for each row, because painting the label may leave its own font in the canvas.
        canvas.font = gui::TFont();
        gui::TRect edit = gui::OffsetRect(row.editRect, place.left, place.top);
        canvas.DrawText(
            edit, row.edit.text,
            gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_END_ELLIPSIS);
    }
}

void TPanelDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    TCustomFileDetailsFrm::Paint(canvas, update);
    // A hidden slot is skipped, as its stored rectangles may be from an earlier layout.
    if (m_leftSlot.Visible()) {
        PaintPanel(canvas, m_left, m_leftBounds);
    }
    if (m_rightSlot.Visible()) {
        PaintPanel(canvas, m_right, m_rightBounds);
    }
}

}  // namespace search
