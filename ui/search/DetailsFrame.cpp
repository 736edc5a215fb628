/*
 * Shared parts of the frames that show a result's details: caption labels, value fields and the
 * base frame. SetItem passes an item to ShowItem or empties the frame through ClearItem, while
 * SetBounds reports changes of size.
 */
#include "search/DetailsFrame.h"

#include "toolkit/images/Labels.h"

namespace search {

gui::TFont DetailLabelFont() {
    gui::TFont font;
    font.style = gui::fsBold;
    font.color = gui::clGrayText;
    return font;
}

std::shared_ptr<toolkit::TZemLabel> MakeDetailLabel(const std::string& caption) {
    auto label = std::make_shared<toolkit::TZemLabel>();
    label->SetAutoSize(false);
    label->SetWordWrap(false);
    label->SetEllipsis(toolkit::TEllipsis::elEnd);
    label->showAccelChar = false;
    label->transparent = true;
    label->SetFont(DetailLabelFont());
    label->SetCaption(caption);
    return label;
}

// The drawing call gets a copy of the rectangle, so the caller's one stays unchanged.
void PaintDetailLabel(toolkit::TZemLabel& label, gui::TCanvas& canvas, const gui::TRect& rect) {
    gui::TRect place = rect;
    label.DoDrawText(canvas, place, gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_END_ELLIPSIS);
}

void ShowDetailText(TDetailEdit& edit, const std::string& value) {
    edit.showHint = true;
    edit.text = value.empty() ? std::string(kDetailNotAvailable) : value;
    // The hint repeats what the field shows, including the text for a missing value, so a value
    // too long for the field can be read in full.
    edit.hint = edit.text;
}

void ClearDetailText(TDetailEdit& edit) {
    edit.text.clear();
    edit.hint.clear();
}

TCustomFileDetailsFrm::TCustomFileDetailsFrm() = default;

// A category's own ClearItem has run in its destructor; what is left to empty is the base's.
TCustomFileDetailsFrm::~TCustomFileDetailsFrm() {
    TCustomFileDetailsFrm::ClearItem();
}

void TCustomFileDetailsFrm::SetItem(TViewItem* item) {
    if (item == nullptr) {
        // The item may be freed next: it is not kept.
        m_item = nullptr;
        ClearItem();
        return;
    }
    // Stored before ShowItem runs, so code called from there already finds the new item in m_item.
    m_item = item;
    ShowItem(*item);
}

void TCustomFileDetailsFrm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                      std::int32_t height) {
    // Compared before the fields are overwritten. A move alone triggers neither Resized nor
    // onResize, and both run after the new bounds are stored.
    const bool resized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    if (resized) {
        Resized();
        if (onResize) {
            onResize(*this);
        }
    }
}

void TCustomFileDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    canvas.brush.SetColor(color);
    canvas.FillRect(gui::Bounds(0, 0, m_width, m_height));
}

}  // namespace search
