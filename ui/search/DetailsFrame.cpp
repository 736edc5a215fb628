#include "DetailsFrame.h"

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
        item_ = nullptr;
        ClearItem();
        return;
    }
    item_ = item;
    ShowItem(*item);
}

void TCustomFileDetailsFrm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                      std::int32_t height) {
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized) {
        Resized();
        if (onResize) {
            onResize(*this);
        }
    }
}

void TCustomFileDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    canvas.brush.SetColor(color);
    canvas.FillRect(gui::Bounds(0, 0, width_, height_));
}

}  // namespace search
