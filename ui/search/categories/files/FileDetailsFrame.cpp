/*
 * Shows the modified date and the size of a selected file in two panels side by side. A table
 * layout sizes two slots, each slot reports its bounds to PlacePanel, and PlacePanel works out
 * where label and value go. ShowItem fills the values and Paint draws the visible panels from the
 * stored rectangles. Because the slots call back into the frame, they are taken out of the
 * container before it is destroyed.
 */
#include "search/categories/files/FileDetailsFrame.h"

#include <algorithm>

#include "search/categories/files/FilesSearchFrame.h"

namespace search::files {

namespace {

constexpr char kModifiedCaption[] = "Modified:";
constexpr char kSizeCaption[] = "Size:";
// Between a label and its field.
constexpr std::int32_t kLabelGap = 6;

}  // namespace

// The cells name the two slots. Width is shared 3 to 2, with at least 200 and 150 for the panels.
const char* const TFileDetailsFrm::kTableDefinition =
    "<table cellspacing=10>\r\n<col width=3* minwidth=200><col width=2* minwidth=150>\r\n"
    "<tr height=*>\r\n<td>LeftPanel<td>RightPanel\r\n</table>";

// The order matters: captions and callbacks are set before the slots enter the container, because
// sizing it calls PlacePanel, which measures the captions. The 1 by 1 bitmap only supplies a
// canvas for measuring text.
TFileDetailsFrm::TFileDetailsFrm() : m_measure(1, 1) {
    m_left.caption = kModifiedCaption;
    m_right.caption = kSizeCaption;
    m_left.label = MakeDetailLabel(kModifiedCaption);
    m_right.label = MakeDetailLabel(kSizeCaption);
    m_leftSlot.onBounds = [this](const gui::TRect& r) { PlacePanel(m_left, r); };
    m_rightSlot.onBounds = [this](const gui::TRect& r) { PlacePanel(m_right, r); };
    m_container.InsertControl(m_leftSlot);
    m_container.InsertControl(m_rightSlot);
    m_container.SetTableDefinition(kTableDefinition);
    SetBounds(0, 0, kDesignWidth, kFrameHeight);
    Resized();
}

TFileDetailsFrm::~TFileDetailsFrm() {
    // The qualified name calls this class's version directly, which is the one a destructor would
    // reach in any case.
    TFileDetailsFrm::ClearItem();
    m_container.RemoveControl(m_rightSlot);
    m_container.RemoveControl(m_leftSlot);
}

// An item that is not a file empties both values, so those of the previous item do not stay on
// screen.
void TFileDetailsFrm::ShowItem(TViewItem& item) {
    if (auto* file = dynamic_cast<TFilesViewItem*>(&item)) {
        ShowDetailText(m_left.edit, file->DateModified());
        ShowDetailText(m_right.edit, file->FileSize());
    } else {
        ShowDetailText(m_left.edit, std::string());
        ShowDetailText(m_right.edit, std::string());
    }
}

void TFileDetailsFrm::ClearItem() {
    ClearDetailText(m_left.edit);
    ClearDetailText(m_right.edit);
}

void TFileDetailsFrm::Resized() {
    // The table is aligned to the top and as wide as the frame.
    m_container.SetClientSize(Width(), Height());
}

// Rectangles are kept relative to the panel. With a panel 200 wide and a label of 50, the value
// starts at 56 and is 144 wide. With a panel 40 wide the label is cut to 40 and the value gets
// width 0, never a negative one.
void TFileDetailsFrm::PlacePanel(TDetailPanel& panel, const gui::TRect& bounds) {
    panel.bounds = bounds;
    gui::TCanvas& canvas = m_measure.Canvas();
    canvas.font = DetailLabelFont();
    const std::int32_t labelWidth = std::min(bounds.Width(), canvas.TextWidth(panel.caption));
    const std::int32_t textHeight = canvas.TextHeight("Ag");
    panel.labelRect = gui::Bounds(0, 0, labelWidth, textHeight);
    const std::int32_t editLeft = std::min(bounds.Width(), labelWidth + kLabelGap);
    panel.editRect = gui::Bounds(editLeft, 0, bounds.Width() - editLeft, textHeight);
}

void TFileDetailsFrm::PaintPanel(gui::TCanvas& canvas, const TDetailPanel& panel) {
    canvas.brush.style = gui::TBrushStyle::bsClear;
    // The stored rectangles are relative, so the panel's position is added when painting.
    const gui::TRect label = gui::OffsetRect(panel.labelRect, panel.bounds.left, panel.bounds.top);
    PaintDetailLabel(*panel.label, canvas, label);
    // Painting the label may leave its font on the canvas, so the value starts from a default
    // font.
    canvas.font = gui::TFont();
    gui::TRect edit = gui::OffsetRect(panel.editRect, panel.bounds.left, panel.bounds.top);
    // DT_NOPREFIX draws an "&" in the value as it is, and a value too long for the panel ends in
    // an ellipsis.
    canvas.DrawText(edit, panel.edit.text,
                    gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_END_ELLIPSIS);
}

void TFileDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    TCustomFileDetailsFrm::Paint(canvas, update);
    if (m_leftSlot.Visible()) {
        PaintPanel(canvas, m_left);
    }
    if (m_rightSlot.Visible()) {
        PaintPanel(canvas, m_right);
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
