#include "search/DetailsFrame.h"

namespace search {

void ShowDetailText(TDetailEdit& edit, const std::string& value) {
    edit.showHint = true;
    edit.text = value.empty() ? std::string(kDetailNotAvailable) : value;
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
    m_item = item;
    ShowItem(*item);
}

void TCustomFileDetailsFrm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                      std::int32_t height) {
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
