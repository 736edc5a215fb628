#include "controls/FlatComboBox.h"

#include <algorithm>
#include <climits>

#include "gui/Bitmap.h"
#include "gui/Colors.h"
#include "gui/Screen.h"
#include "platform/Utf16.h"
#include "viewbase/Drawing.h"

namespace toolkit {
namespace {

constexpr std::int32_t kScrollBarWidth = 17;  // the system's vertical scroll bar
constexpr std::int32_t kEdge = 2;

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

void AppendUtf8(std::string& out, char32_t c) {
    std::u16string units;
    if (c >= 0x10000) {
        const char32_t v = c - 0x10000;
        units += static_cast<char16_t>(0xD800 + (v >> 10));
        units += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
        units += static_cast<char16_t>(c);
    }
    out += platform::Utf16ToUtf8(units);
}

// Drops the last UTF-8 character.
void DropLast(std::string& text) {
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80) {
            break;
        }
    }
}

char32_t LowerChar(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// A one-pixel 3-D frame inside the rectangle: top and left in one colour, bottom and right in
// the other.
void DrawEdgeFrame(gui::TCanvas& canvas, const gui::TRect& r, gui::TColor topLeft,
                   gui::TColor bottomRight) {
    canvas.pen.color = topLeft;
    canvas.MoveTo(r.left, r.bottom - 1);
    canvas.LineTo(r.left, r.top);
    canvas.LineTo(r.right - 1, r.top);
    canvas.pen.color = bottomRight;
    canvas.LineTo(r.right - 1, r.bottom - 1);
    canvas.LineTo(r.left, r.bottom - 1);
}

// The drop-down arrow in the middle of the button.
void DrawButtonArrow(gui::TCanvas& canvas, const gui::TRect& button, bool enabled) {
    canvas.brush.color = enabled ? gui::clBtnText : gui::clGrayText;
    canvas.pen.color = canvas.brush.color;
    DrawArrow(&canvas, TArrowDirection::adDown,
              gui::TPoint{button.left + button.Width() / 2 - 2, button.top + button.Height() / 2},
              2);
}

}  // namespace

// ---- TFlatComboBoxStrings ----

std::int32_t TFlatComboBoxStrings::Count() const {
    return combo_.VirtualItems() ? virtualCount_ : static_cast<std::int32_t>(strings_.size());
}

std::string TFlatComboBoxStrings::Get(std::int32_t index) const {
    if (combo_.VirtualItems()) {
        std::string text;
        if (combo_.onFetchItemText && index >= 0 && index < virtualCount_) {
            combo_.onFetchItemText(combo_, index, text);
        }
        return text;
    }
    return index >= 0 && index < Count() ? strings_[static_cast<std::size_t>(index)]
                                         : std::string();
}

void TFlatComboBoxStrings::Put(std::int32_t index, const std::string& text) {
    if (!combo_.VirtualItems() && index >= 0 && index < Count()) {
        strings_[static_cast<std::size_t>(index)] = text;
    }
}

std::int32_t TFlatComboBoxStrings::Add(const std::string& text) {
    const std::int32_t index = Count();
    Insert(index, text);
    return index;
}

void TFlatComboBoxStrings::Insert(std::int32_t index, const std::string& text) {
    if (combo_.VirtualItems()) {
        return;
    }
    index = std::clamp(index, 0, Count());
    strings_.insert(strings_.begin() + index, text);
    // The selection stays on the same entry.
    if (combo_.ItemIndex() >= 0 && index <= combo_.ItemIndex()) {
        combo_.ShiftItemIndex(1);
    }
}

void TFlatComboBoxStrings::Delete(std::int32_t index) {
    if (combo_.VirtualItems() || index < 0 || index >= Count()) {
        return;
    }
    strings_.erase(strings_.begin() + index);
    if (index == combo_.ItemIndex()) {
        combo_.SetItemIndex(-1);
    } else if (index < combo_.ItemIndex()) {
        combo_.ShiftItemIndex(-1);
    }
}

void TFlatComboBoxStrings::Clear() {
    strings_.clear();
    combo_.SetItemIndex(-1);
}

void TFlatComboBoxStrings::SetVirtualCount(std::int32_t count) {
    if (combo_.VirtualItems()) {
        virtualCount_ = std::max(0, count);
    }
}

void TFlatComboBoxStrings::Assign(const TListEntries& source) {
    strings_.clear();
    for (std::int32_t i = 0; i < source.Count(); ++i) {
        strings_.push_back(source.Get(i));
    }
    const auto* other = dynamic_cast<const TFlatComboBoxStrings*>(&source);
    if (other != nullptr && other->combo_.VirtualItems()) {
        SetVirtualCount(other->Count());
    }
}

std::int32_t TFlatComboBoxStrings::IndexOf(const std::string& text) const {
    const std::string wanted = LowerAscii(text);
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (LowerAscii(Get(i)) == wanted) {
            return i;
        }
    }
    return -1;
}

// ---- TCustomFlatComboBox ----

TCustomFlatComboBox::TCustomFlatComboBox() : control_(this) {
    timer_.SetInterval(kTypeAheadInterval);
    timer_.onTimer = [this] { ClearSearch(); };
    list_.onMouseUp = [this](TDropDownListBox& list, gui::TMouseButton button, gui::TShiftState,
                             std::int32_t x, std::int32_t y) {
        if (button == gui::TMouseButton::mbLeft) {
            ListMouseUp(list, x, y);
        }
    };
    list_.onFetchItemImage = [this](TDropDownListBox&, std::int32_t index, std::int32_t& image) {
        image = GetItemImageIndex(index);
    };
    list_.Popup().SetOwner(control_.NativeWidget());
    list_.Popup().onCancel = [this] { CloseUp(false); };
    SetListStyle(false);
    control_.SetBounds(0, 0, width_, height_);
}

TCustomFlatComboBox::~TCustomFlatComboBox() {
    timer_.SetEnabled(false);
    list_.Popup().onCancel = nullptr;
    edit_.reset();
}

void TCustomFlatComboBox::ShiftItemIndex(std::int32_t delta) {
    itemIndex_ += delta;
}

std::string TCustomFlatComboBox::Text() const {
    return edit_ != nullptr ? edit_->Text() : text_;
}

void TCustomFlatComboBox::SetText(const std::string& text) {
    text_ = text;
    if (edit_ != nullptr) {
        edit_->SetText(text);
    } else {
        control_.Invalidate();
    }
}

void TCustomFlatComboBox::SetItemIndex(std::int32_t index) {
    index = std::clamp(index, -1, items_.Count() - 1);
    const std::string text = index >= 0 ? items_.Get(index) : std::string();
    if (index == itemIndex_ && Text() == text) {
        return;
    }
    itemIndex_ = index;
    SetText(text);
    ClearSearch();
    control_.Invalidate();
    if (edit_ != nullptr) {
        edit_->SelectAll();
    }
}

void TCustomFlatComboBox::SetDroppedDown(bool dropped) {
    if (dropped == droppedDown_) {
        return;
    }
    droppedDown_ = dropped;
    if (dropped) {
        DropDown(true);
        // A drop-down that did not open (a descendant may refuse) leaves the combo closed.
        droppedDown_ = listVisible_;
    } else {
        CloseUp(false);
    }
}

void TCustomFlatComboBox::SetListStyle(bool listStyle) {
    if (listStyle == ListStyle() && (listStyle || edit_ != nullptr)) {
        return;
    }
    if (listStyle) {
        edit_.reset();
    } else {
        edit_ = std::make_unique<platform::EditBox>();
        edit_->SetParent(control_.NativeWidget());
        edit_->onKeyPress = [this](char32_t& key) { EditKeyPress(key); };
        edit_->onExit = [this] { EditExit(); };
        edit_->SetText(text_);
        LayoutEdit();
    }
    control_.Invalidate();
}

void TCustomFlatComboBox::SetFlat(bool flat) {
    flat_ = flat;
    LayoutEdit();
    control_.Invalidate();
}

void TCustomFlatComboBox::SetVirtualItems(bool virtualItems) {
    virtualItems_ = virtualItems;
    control_.Invalidate();
}

void TCustomFlatComboBox::SetEllipsis(TEllipsis ellipsis) {
    ellipsis_ = ellipsis;
    control_.Invalidate();
}

void TCustomFlatComboBox::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (edit_ != nullptr) {
        edit_->SetEnabled(enabled);
    }
    control_.Invalidate();
}

void TCustomFlatComboBox::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                    std::int32_t height) {
    width_ = width;
    height_ = height;
    control_.SetBounds(left, top, width, height);
    LayoutEdit();
}

void TCustomFlatComboBox::Resized() {
    width_ = control_.ClientWidth();
    height_ = control_.ClientHeight();
    LayoutEdit();
}

bool TCustomFlatComboBox::Focused() const {
    return control_.Focused();
}

void TCustomFlatComboBox::SetFocus() {
    control_.SetFocus();
}

void TCustomFlatComboBox::LayoutEdit() {
    if (edit_ == nullptr) {
        return;
    }
    std::int32_t left = flat_ ? 3 : 1;
    if (maskedImages_.Count() > 0) {
        left += maskedImages_.width + 4;
    }
    gui::TBitmap measure(1, 1);
    const std::int32_t h = measure.Canvas().TextHeight("Xy");
    const std::int32_t top =
        flat_ ? height_ / 2 - h / 2 - 1 : (height_ - 2 * kEdge) / 2 - h / 2 - 1;
    edit_->SetBounds(left, top, std::max(0, width_ - kScrollBarWidth - 2 * kEdge - left), h);
}

gui::TRect TCustomFlatComboBox::ButtonArea() const {
    if (edit_ == nullptr) {
        return gui::TRect{0, 0, width_, height_};
    }
    return gui::TRect{width_ - 2 - kScrollBarWidth - 1, 2, width_ - 2, height_ - 2};
}

void TCustomFlatComboBox::Change() {
    if (onChange) {
        onChange(*this);
    }
}

std::int32_t TCustomFlatComboBox::PageStep() const {
    // The rows the built-in list last had room for; a combo that never showed it pages by the
    // rows it would show.
    const std::int32_t rows =
        builtInActive_ || list_.Count() > 0 ? list_.RowCount() : dropDownCount_;
    return std::max(1, rows - 1);
}

void TCustomFlatComboBox::MoveSelection(std::int32_t delta) {
    const std::int32_t target = std::max(0, itemIndex_ + delta);
    if (target != itemIndex_) {
        SetItemIndex(target);
        Change();
    }
}

void TCustomFlatComboBox::SelectEdge(bool first) {
    const std::int32_t target = first ? 0 : INT32_MAX;
    if (target != itemIndex_) {
        SetItemIndex(target);
        Change();
    }
}

TDropDownPart* TCustomFlatComboBox::GetDropDownControl() {
    TDropDownPart* part = nullptr;
    if (onFetchDropDownControl) {
        onFetchDropDownControl(*this, part);
    }
    return part;
}

std::int32_t TCustomFlatComboBox::GetItemImageIndex(std::int32_t index) {
    std::int32_t image = -1;
    if (onFetchItemImage) {
        onFetchItemImage(*this, index, image);
    }
    return image;
}

void TCustomFlatComboBox::DropDown(bool track) {
    if (listVisible_) {
        return;
    }
    hot_ = true;
    droppedDown_ = true;
    active_ = GetDropDownControl();
    builtInActive_ = active_ == nullptr;
    const gui::TPoint origin = control_.ClientToScreen(gui::TPoint{0, 0});
    const std::int32_t partHeight = builtInActive_ ? 0 : active_->DropDownHeight();
    if (builtInActive_) {
        list_.SetMaskedImages(maskedImages_.Count() > 0 ? &maskedImages_ : nullptr);
        if (virtualItems_) {
            list_.SetItems(&items_);
        } else {
            list_.OwnItems().strings.clear();
            for (std::int32_t i = 0; i < items_.Count(); ++i) {
                list_.OwnItems().strings.push_back(items_.Get(i));
            }
            list_.SetItems(nullptr);
        }
        list_.SetBounds(list_.Left(), list_.Top(), width_, list_.Height());
        list_.SetRowCount(dropDownCount_);
        list_.SetItemIndex(itemIndex_);
    }
    const std::int32_t dropHeight = builtInActive_ ? list_.Height() : partHeight;
    std::int32_t y = origin.y + height_;
    if (gui::ScreenHeight() < y + dropHeight) {
        y = origin.y - dropHeight;
    }
    if (builtInActive_) {
        list_.ShowAt(origin.x, y);
        if (track) {
            list_.BeginTracking();
        }
    } else {
        active_->Popup().SetOwner(control_.NativeWidget());
        active_->Popup().onCancel = [this] { CloseUp(false); };
        active_->ShowAt(origin.x, y);
    }
    listVisible_ = true;
    control_.Invalidate();
}

void TCustomFlatComboBox::CloseUp(bool accept) {
    if (!listVisible_) {
        return;
    }
    forwarding_ = false;
    capturing_ = false;
    listVisible_ = false;
    if (builtInActive_) {
        list_.Hide();
    } else if (active_ != nullptr) {
        active_->Hide();
    }
    if (builtInActive_ && !virtualItems_) {
        list_.OwnItems().strings.clear();
    }
    if (accept && builtInActive_) {
        SetItemIndex(list_.ItemIndex());
        Change();
    }
    control_.Invalidate();
    droppedDown_ = false;
    buttonPressed_ = false;
    const gui::TPoint at = control_.CursorPos();
    hot_ = at.x >= 0 && at.y >= 0 && at.x < width_ && at.y < height_;
}

void TCustomFlatComboBox::ToggleDropDown() {
    if (listVisible_) {
        CloseUp(true);
    } else {
        DropDown(true);
    }
}

void TCustomFlatComboBox::ListMouseUp(TDropDownListBox& list, std::int32_t x, std::int32_t y) {
    const bool inside = x >= 0 && y >= 0 && x < list.ClientWidth() && y < list.ClientHeight();
    CloseUp(inside);
}

gui::TPoint TCustomFlatComboBox::ToList(std::int32_t x, std::int32_t y) {
    const gui::TPoint screen = control_.ClientToScreen(gui::TPoint{x, y});
    return list_.Control().ScreenToClient(screen);
}

void TCustomFlatComboBox::MouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                    std::int32_t y) {
    if (button != gui::TMouseButton::mbLeft) {
        return;
    }
    SetFocus();
    if (enabled_ && ButtonArea().Contains(gui::TPoint{x, y})) {
        buttonPressed_ = true;
        if (edit_ != nullptr) {
            edit_->SelectAll();
        }
    }
    if (openedByDoubleClick_) {
        openedByDoubleClick_ = false;
    } else if (listVisible_) {
        CloseUp(false);
    } else if (buttonPressed_) {
        DropDown(false);
        capturing_ = builtInActive_;
    }
    control_.Invalidate();
}

void TCustomFlatComboBox::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    if (forwarding_ && listVisible_ && builtInActive_) {
        const gui::TPoint at = ToList(x, y);
        list_.MouseMove(shift, at.x, at.y);
        return;
    }
    if (capturing_ && listVisible_ && builtInActive_) {
        const gui::TPoint at = ToList(x, y);
        if (at.x >= 0 && at.y >= 0 && at.x < list_.ClientWidth() && at.y < list_.ClientHeight()) {
            capturing_ = false;
            forwarding_ = true;
            if (buttonPressed_) {
                list_.MouseDown(gui::TMouseButton::mbLeft, shift, at.x, at.y);
            } else {
                list_.BeginTracking();
            }
            list_.MouseMove(shift | gui::ssLeft, at.x, at.y);
            return;
        }
    }
    if (enabled_ && !hot_ && x >= 0 && y >= 0 && x < width_ && y < height_) {
        hot_ = true;
        control_.Invalidate();
    }
}

void TCustomFlatComboBox::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                  std::int32_t y) {
    if (button != gui::TMouseButton::mbLeft) {
        return;
    }
    buttonPressed_ = false;
    capturing_ = false;
    if (forwarding_ && listVisible_ && builtInActive_) {
        forwarding_ = false;
        const gui::TPoint at = ToList(x, y);
        list_.MouseUp(button, shift, at.x, at.y);
        return;
    }
    forwarding_ = false;
    control_.Invalidate();
}

void TCustomFlatComboBox::DblClick(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                   std::int32_t) {
    // With an edit and images, a double click on the image opens the list.
    if (button != gui::TMouseButton::mbLeft || edit_ == nullptr || maskedImages_.Count() == 0) {
        return;
    }
    const std::int32_t left = flat_ ? 3 : 1;
    if (x >= left && x < left + maskedImages_.width + 4 && !listVisible_) {
        DropDown(false);
        openedByDoubleClick_ = true;
    }
}

void TCustomFlatComboBox::MouseLeave() {
    if (!droppedDown_) {
        hot_ = false;
        control_.Invalidate();
    }
}

void TCustomFlatComboBox::MouseWheel(std::int32_t delta, gui::TShiftState) {
    if (droppedDown_) {
        return;
    }
    MoveSelection(delta < 0 ? 1 : -1);
}

void TCustomFlatComboBox::KeyDown(std::uint16_t& key, gui::TShiftState shift) {
    if (key == gui::VK_F4 && (shift & gui::ssAlt) == 0) {
        key = 0;
        ToggleDropDown();
        return;
    }
    if ((key == gui::VK_UP || key == gui::VK_DOWN) &&
        (shift & (gui::ssAlt | gui::ssCtrl | gui::ssShift)) == gui::ssAlt) {
        key = 0;
        ToggleDropDown();
        return;
    }
    if (listVisible_ && (key == gui::VK_RETURN || key == gui::VK_ESCAPE)) {
        const bool accept = key == gui::VK_RETURN;
        key = 0;
        CloseUp(accept);
        return;
    }
    if (listVisible_ && !builtInActive_ && active_ != nullptr) {
        active_->KeyDown(key, shift);
        return;
    }
    const bool list = ListStyle();
    bool swallowed = true;
    switch (key) {
        case gui::VK_PRIOR:
            swallowed = !listVisible_;
            if (swallowed) {
                MoveSelection(-PageStep());
            }
            break;
        case gui::VK_NEXT:
            swallowed = !listVisible_;
            if (swallowed) {
                MoveSelection(PageStep());
            }
            break;
        case gui::VK_END:
        case gui::VK_HOME:
            swallowed = !listVisible_ && list;
            if (swallowed) {
                SelectEdge(key == gui::VK_HOME);
            }
            break;
        case gui::VK_LEFT:
        case gui::VK_RIGHT:
            swallowed = !listVisible_ && list;
            if (swallowed) {
                MoveSelection(key == gui::VK_LEFT ? -1 : 1);
            }
            break;
        case gui::VK_UP:
        case gui::VK_DOWN:
            swallowed = !listVisible_;
            if (swallowed) {
                MoveSelection(key == gui::VK_UP ? -1 : 1);
            }
            break;
        default:
            swallowed = false;
            break;
    }
    if (swallowed) {
        key = 0;
        return;
    }
    if (listVisible_) {
        list_.KeyDown(key, shift);
        if (edit_ != nullptr && (key == gui::VK_UP || key == gui::VK_DOWN)) {
            key = 0;
        }
    }
    if (key == gui::VK_ESCAPE) {
        ClearSearch();
    }
}

void TCustomFlatComboBox::KeyPress(char32_t& key) {
    if (onKeyPress) {
        onKeyPress(*this, key);
    }
    if (key == 0) {
        return;
    }
    if (listVisible_) {
        if (key == U'\r' || key == 0x1B) {
            CloseUp(key == U'\r');
        } else if (!builtInActive_ && active_ != nullptr) {
            active_->KeyPress(key);
        }
        return;
    }
    if (key == 0x1B || key == U'\r' || key == U'\t') {
        return;
    }
    if (key == U'\b') {
        DropLast(prefix_);
        repeatLetter_ = 0;
    } else {
        const char32_t lower = LowerChar(key);
        const bool single = prefix_.empty();
        AppendUtf8(prefix_, lower);
        if (single) {
            repeatLetter_ = lower;
        } else if (lower != repeatLetter_) {
            repeatLetter_ = 0;
        }
    }
    guard_ = true;
    bool found = false;
    try {
        found = (repeatLetter_ != 0 && SelectByChar(repeatLetter_)) || SelectByPrefix(prefix_);
    } catch (...) {
        guard_ = false;
        throw;
    }
    guard_ = false;
    if (found) {
        timer_.SetEnabled(false);
        timer_.SetEnabled(true);
        key = 0;
    } else if (key != U'\b') {
        DropLast(prefix_);
    }
}

void TCustomFlatComboBox::ClearSearch() {
    if (guard_) {
        return;
    }
    timer_.SetEnabled(false);
    prefix_.clear();
    repeatLetter_ = 0;
}

void TCustomFlatComboBox::FocusChanged(bool focused) {
    if (focused) {
        DoEnter();
    } else {
        // The drop-down part never takes the focus: it went to another window.
        CloseUp(false);
        DoExit();
    }
}

void TCustomFlatComboBox::DoEnter() {
    control_.Invalidate();
    if (edit_ != nullptr) {
        edit_->SelectAll();
    } else if (onEnter) {
        onEnter(*this);
    }
}

void TCustomFlatComboBox::DoExit() {
    ClearSearch();
    control_.Invalidate();
    if (onExit) {
        onExit(*this);
    }
}

void TCustomFlatComboBox::EditKeyPress(char32_t& key) {
    if (key == U'\r' || key == 0x1B) {
        if (listVisible_) {
            const bool accept = key == U'\r';
            key = 0;
            CloseUp(accept);
            return;
        }
        if (key == U'\r') {
            const bool typed = textTyped_;
            textTyped_ = false;
            const std::int32_t found = items_.IndexOf(edit_->Text());
            if (found != itemIndex_ || found < 0) {
                itemIndex_ = found;
                Change();
            }
            edit_->SelectAll();
            if (typed) {
                key = 0;
            }
        } else {
            SetText(itemIndex_ >= 0 ? items_.Get(itemIndex_) : std::string());
            edit_->SelectAll();
            textTyped_ = false;
        }
        return;
    }
    textTyped_ = true;
    if (onKeyPress) {
        onKeyPress(*this, key);
    }
}

void TCustomFlatComboBox::EditExit() {
    if (textTyped_ && revertTypedText) {
        SetText(itemIndex_ >= 0 ? items_.Get(itemIndex_) : std::string());
        textTyped_ = false;
    } else {
        control_.Invalidate();
    }
    if (onExit) {
        onExit(*this);
    }
}

// ---- painting ----

void TCustomFlatComboBox::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    if (flat_) {
        PaintFlat(canvas);
    } else {
        PaintClassic(canvas);
    }
}

void TCustomFlatComboBox::PaintContent(gui::TCanvas& canvas, const gui::TRect& content,
                                       const gui::TRect& textArea) {
    gui::TRect textRect = textArea;
    const std::int32_t image = GetItemImageIndex(itemIndex_);
    const TMaskedBitmap* bitmap =
        maskedImages_.Count() > 0 ? maskedImages_.GetBitmap(image) : nullptr;
    if (bitmap != nullptr) {
        const std::int32_t column = maskedImages_.width + 4;
        TLayerBitmap layer(maskedImages_.width, maskedImages_.height, TPixelFormat::pf24bit);
        layer.Fill(gui::ResolveSystemColor(gui::clWindow));
        bitmap->DrawOnBitmap(layer, 0, 0);
        gui::TBitmap drawn;
        layer.SaveToBitmap(drawn);
        canvas.Draw(content.left + 2, content.top + (content.Height() - maskedImages_.height) / 2,
                    drawn);
        textRect.left = content.left + column;
    }
    if (!ListStyle()) {
        return;
    }
    const std::string text = Text();
    const bool focused = Focused();
    std::uint32_t flags = gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_VCENTER;
    if (ellipsis_ != TEllipsis::elNone) {
        flags |= gui::DT_END_ELLIPSIS;
    }
    const std::int32_t blank = canvas.TextWidth(" ");
    gui::TRect measure{textRect.left + blank, textRect.top, textRect.right - blank,
                       textRect.bottom};
    gui::TRect calc = measure;
    canvas.DrawText(calc, text.empty() ? std::string(" ") : text, flags | gui::DT_CALCRECT);
    const std::int32_t h = calc.Height();
    measure.top = textRect.top + (textRect.Height() - h) / 2;
    measure.bottom = measure.top + h;
    measure.right = std::min(measure.right, calc.right);
    const gui::TRect grown = gui::InflateRect(measure, 1, 1);
    if (focused && !droppedDown_ && !text.empty()) {
        canvas.brush.color = gui::clHighlight;
        canvas.FillRect(grown);
        canvas.font.color = gui::clHighlightText;
    } else {
        canvas.font.color = enabled_ ? gui::clWindowText : gui::clGrayText;
    }
    gui::TRect drawRect{measure.left, textRect.top, textRect.right - blank, textRect.bottom};
    canvas.DrawText(drawRect, text, flags);
    if (focused && !droppedDown_) {
        canvas.DrawFocusRect(grown);
    }
}

void TCustomFlatComboBox::PaintFlat(gui::TCanvas& canvas) {
    const gui::TRect client{0, 0, width_, height_};
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(gui::TRect{0, 0, width_ + 1, height_ + 1});
    const bool framed = enabled_ && (hot_ || Focused());
    if (framed) {
        DrawEdgeFrame(canvas, client, gui::clBtnShadow, gui::clBtnHighlight);
    }
    const gui::TRect content = gui::InflateRect(client, -2, -2);
    gui::TRect textRect{content.left, content.top, content.right - 13, content.bottom};
    gui::TRect button{textRect.right + 1, content.top, content.right - 1, content.bottom - 1};
    textRect.right += 1;
    canvas.brush.color = enabled_ ? gui::clWindow : gui::clBtnFace;
    canvas.FillRect(textRect);
    PaintContent(canvas, content, textRect);
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(gui::TRect{button.left, button.top, button.right + 1, button.bottom + 1});
    button.right += 1;
    button.bottom += 1;
    button.left += 1;
    if (framed) {
        DrawEdgeFrame(canvas, button, buttonPressed_ ? gui::clBtnShadow : gui::clBtnHighlight,
                      buttonPressed_ ? gui::clBtnHighlight : gui::clBtnShadow);
    }
    DrawButtonArrow(canvas, button, enabled_);
}

void TCustomFlatComboBox::PaintClassic(gui::TCanvas& canvas) {
    const gui::TRect client{0, 0, width_, height_};
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(gui::TRect{0, 0, width_ + 1, height_ + 1});
    // The sunken edge of the window.
    DrawEdgeFrame(canvas, client, gui::clBtnShadow, gui::clBtnHighlight);
    const gui::TRect content = gui::InflateRect(client, -kEdge, -kEdge);
    gui::TRect textRect{content.left, content.top, content.right - kScrollBarWidth - 2,
                        content.bottom};
    const gui::TRect button{textRect.right + 1, content.top, content.right, content.bottom};
    textRect.right += 1;
    canvas.brush.color = enabled_ ? gui::clWindow : gui::clBtnFace;
    canvas.FillRect(textRect);
    PaintContent(canvas, content, textRect);
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(button);
    DrawEdgeFrame(canvas, button, buttonPressed_ ? gui::clBtnShadow : gui::clBtnHighlight,
                  buttonPressed_ ? gui::clBtnHighlight : gui::clBtnShadow);
    DrawButtonArrow(canvas, button, enabled_);
}

}  // namespace toolkit
