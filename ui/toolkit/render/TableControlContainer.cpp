#include "render/TableControlContainer.h"

#include <algorithm>
#include <climits>

#include "vcl/StringCompare.h"
#include "viewbase/TableMarkup.h"

namespace toolkit {
namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::int32_t MulDiv(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    return static_cast<std::int32_t>(product >= 0 ? (product + half) / denominator
                                                  : (product - half) / denominator);
}

void ScaleMarked(TZemTableSizedItem& item, std::int32_t to, std::int32_t from) {
    if (item.sizeType == TZemTableSizeType::stFixed &&
        HasBareWord(item.attributeStrings, "scale")) {
        item.sizeValue = MulDiv(item.sizeValue, to, from);
    }
}

}  // namespace

void TControlSlot::SetBounds(const gui::TRect& rect) {
    bounds_ = rect;
    if (onBounds) {
        onBounds(rect);
    }
}

void TControlSlot::SetVisible(bool visible) {
    visible_ = visible;
    if (onVisible) {
        onVisible(visible);
    }
}

std::int32_t& ScreenPixelsPerInch() {
    static std::int32_t ppi = 96;
    return ppi;
}

TZemTableControlContainer::TZemTableControlContainer() : control_(this) {
    table_.onGetCellWidth = [this](TZemTable&, TZemTableCell& cell, std::int32_t& width) {
        const TContainedControl* control = ControlOfCell(cell);
        width = control != nullptr ? control->MinWidth() : 0;
    };
    table_.onGetCellHeight = [this](TZemTable&, TZemTableCell& cell, std::int32_t& height,
                                    std::int32_t) {
        const TContainedControl* control = ControlOfCell(cell);
        height = control != nullptr ? control->Height() : 0;
    };
}

TZemTableControlContainer::~TZemTableControlContainer() = default;

TContainedControl* TZemTableControlContainer::ControlOfCell(const TZemTableCell& cell) const {
    const std::string name = Trimmed(cell.content);
    if (name.empty()) {
        return nullptr;
    }
    for (TContainedControl* control : controls_) {
        if (vcl::SameText(control->Name(), name)) {
            return control;
        }
    }
    return nullptr;
}

void TZemTableControlContainer::SetTableDefinition(const std::string& definition) {
    if (dragging_) {
        EndDrag(true);
    }
    table_.SetTableDefinition(definition);
    ShowNamedControls();
    AssignTabOrder();
    Realign();
}

void TZemTableControlContainer::SetTransparent(bool value) {
    if (value == transparent_) {
        return;
    }
    transparent_ = value;
    control_.Invalidate();
}

void TZemTableControlContainer::InsertControl(TContainedControl& control) {
    controls_.push_back(&control);
    ShowNamedControls();
    AssignTabOrder();
}

void TZemTableControlContainer::RemoveControl(TContainedControl& control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
    ShowNamedControls();
    AssignTabOrder();
}

void TZemTableControlContainer::ShowNamedControls() {
    // A substring test over the whole mark-up, so that a name inside another word shows too.
    const std::string markup = vcl::AsciiLowerCase(table_.TableDefinition());
    for (TContainedControl* control : controls_) {
        const std::string name = vcl::AsciiLowerCase(control->Name());
        control->SetVisible(!name.empty() && markup.find(name) != std::string::npos);
    }
}

void TZemTableControlContainer::AssignTabOrder() {
    std::int32_t next = 0;
    for (const auto& row : table_.Rows()) {
        for (const auto& cell : row->cells) {
            TContainedControl* control = ControlOfCell(*cell);
            if (control != nullptr && control->Windowed()) {
                control->SetTabOrder(next++);
            }
        }
    }
}

// After the table's own streaming, the sizes of its columns and rows, which a drag may have
// changed (the table's streaming keeps only its definition):
//   "ZTCS", column count (4), row count (4), then per column and per row its size type (1) and
//   size value (4), little-endian.
void TZemTableControlContainer::LoadTableFromStream(vcl::TStream& stream) {
    table_.LoadFromStream(stream);
    std::uint8_t header[12];
    if (stream.Read(header, 12) == 12 &&
        std::string(reinterpret_cast<char*>(header), 4) == "ZTCS") {
        const auto le32 = [](const std::uint8_t* b) {
            return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                             (static_cast<std::uint32_t>(b[3]) << 24));
        };
        const std::int32_t columns = le32(header + 4);
        const std::int32_t rows = le32(header + 8);
        if (columns == table_.ColumnCount() && rows == table_.RowCount()) {
            std::vector<std::uint8_t> sizes(static_cast<std::size_t>(columns + rows) * 5);
            if (stream.Read(sizes.data(), static_cast<std::int32_t>(sizes.size())) ==
                static_cast<std::int32_t>(sizes.size())) {
                std::size_t at = 0;
                const auto apply = [&](TZemTableSizedItem& item) {
                    if (sizes[at] <= static_cast<std::uint8_t>(TZemTableSizeType::stProportional)) {
                        item.sizeType = static_cast<TZemTableSizeType>(sizes[at]);
                        item.sizeValue = std::max(0, le32(&sizes[at + 1]));
                    }
                    at += 5;
                };
                for (auto& column : table_.Columns()) {
                    apply(*column);
                }
                for (auto& row : table_.Rows()) {
                    apply(*row);
                }
                table_.Layout();
            }
        }
    }
    Realign();
}

void TZemTableControlContainer::SaveTableToStream(vcl::TStream& stream) {
    table_.SaveToStream(stream);
    std::string sizes = "ZTCS";
    const auto put = [&](std::int32_t value) {
        for (int i = 0; i < 4; ++i) {
            sizes.push_back(
                static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
        }
    };
    put(table_.ColumnCount());
    put(table_.RowCount());
    for (auto& column : table_.Columns()) {
        sizes.push_back(static_cast<char>(column->sizeType));
        put(column->sizeValue);
    }
    for (auto& row : table_.Rows()) {
        sizes.push_back(static_cast<char>(row->sizeType));
        put(row->sizeValue);
    }
    stream.WriteBuffer(sizes.data(), static_cast<std::int32_t>(sizes.size()));
}

void TZemTableControlContainer::Loaded() {
    ShowNamedControls();
    AssignTabOrder();
    table_.Layout();
    Realign();
}

bool TZemTableControlContainer::CanAutoSize(std::int32_t& newWidth, std::int32_t& newHeight) {
    table_.SetBounds(0, 0, INT_MAX / 4, newWidth);
    gui::TRect extent;
    table_.GetExtent(extent);
    newHeight = extent.Height();
    table_.SetBounds(0, 0, newHeight, newWidth);
    return true;
}

void TZemTableControlContainer::AlignControls(TContainedControl* asking) {
    if (asking != nullptr) {
        table_.Layout();
    }
    const std::int32_t screen = ScreenPixelsPerInch();
    if (screen != pixelsPerInch_ && screen > 0 && pixelsPerInch_ > 0) {
        for (auto& row : table_.Rows()) {
            ScaleMarked(*row, screen, pixelsPerInch_);
        }
        for (auto& column : table_.Columns()) {
            ScaleMarked(*column, screen, pixelsPerInch_);
        }
        table_.Layout();
        pixelsPerInch_ = screen;
    }
    for (const auto& row : table_.Rows()) {
        for (const auto& cell : row->cells) {
            TContainedControl* control = ControlOfCell(*cell);
            if (control != nullptr) {
                control->SetBounds(gui::OffsetRect(cell->rect, -scrollX_, -scrollY_));
            }
        }
    }
}

void TZemTableControlContainer::Realign() {
    AlignControls(nullptr);
    control_.Invalidate();
}

void TZemTableControlContainer::SetClientSize(std::int32_t width, std::int32_t height) {
    clientWidth_ = width;
    clientHeight_ = height;
    table_.SetBounds(0, 0, height, width);
    Realign();
}

void TZemTableControlContainer::Resized() {
    SetClientSize(control_.ClientWidth(), control_.ClientHeight());
}

void TZemTableControlContainer::SetScrollPosition(std::int32_t x, std::int32_t y) {
    scrollX_ = x;
    scrollY_ = y;
    Realign();
}

void TZemTableControlContainer::MouseMove(gui::TShiftState, std::int32_t x, std::int32_t y) {
    if (dragging_) {
        if (dragColumn_ != nullptr) {
            dragColumn_->ResizeTo(x + scrollX_);
        }
        if (dragRow_ != nullptr) {
            dragRow_->ResizeTo(y + scrollY_);
        }
        Realign();
        return;
    }
    TZemTableHitRecord hit;
    hit.point = gui::TPoint{x + scrollX_, y + scrollY_};
    table_.HitTest(hit);
    const bool we =
        hit.result == 1 && hit.columnDivider && hit.column != nullptr && !hit.column->noResize;
    const bool ns = hit.result == 1 && hit.rowDivider && hit.row != nullptr && !hit.row->noResize;
    cursor_ = we && ns ? TContainerCursor::crSizeAll
              : we     ? TContainerCursor::crSizeWE
              : ns     ? TContainerCursor::crSizeNS
                       : TContainerCursor::crDefault;
}

void TZemTableControlContainer::MouseDown(gui::TMouseButton button, gui::TShiftState,
                                          std::int32_t x, std::int32_t y) {
    if (button != gui::TMouseButton::mbLeft || dragging_) {
        return;
    }
    TZemTableHitRecord hit;
    hit.point = gui::TPoint{x + scrollX_, y + scrollY_};
    table_.HitTest(hit);
    if (hit.result != 1) {
        return;
    }
    if (hit.columnDivider && hit.column != nullptr && !hit.column->noResize) {
        dragColumn_ = hit.column;
        dragColumn_->BeginResize(x + scrollX_);
    }
    if (hit.rowDivider && hit.row != nullptr && !hit.row->noResize) {
        dragRow_ = hit.row;
        dragRow_->BeginResize(y + scrollY_);
    }
    if (dragColumn_ != nullptr || dragRow_ != nullptr) {
        dragging_ = true;
        screenCursor_ = cursor_;
        cursor_ = TContainerCursor::crDefault;
    }
}

void TZemTableControlContainer::MouseUp(gui::TMouseButton, gui::TShiftState, std::int32_t,
                                        std::int32_t) {
    EndDrag(false);
}

void TZemTableControlContainer::MouseLeave() {
    if (!dragging_) {
        cursor_ = TContainerCursor::crDefault;
    }
}

bool TZemTableControlContainer::WantSpecialKey(std::uint16_t key) {
    if (key == gui::VK_ESCAPE && dragging_) {
        EndDrag(true);
        return true;
    }
    return false;
}

void TZemTableControlContainer::CancelMode() {
    EndDrag(true);
}

void TZemTableControlContainer::EndDrag(bool restore) {
    if (dragColumn_ == nullptr && dragRow_ == nullptr) {
        return;
    }
    if (dragColumn_ != nullptr) {
        dragColumn_->EndResize(restore);
    }
    if (dragRow_ != nullptr) {
        dragRow_->EndResize(restore);
    }
    dragColumn_ = nullptr;
    dragRow_ = nullptr;
    dragging_ = false;
    screenCursor_ = TContainerCursor::crDefault;
    if (restore) {
        table_.Layout();
        Realign();
    }
}

void TZemTableControlContainer::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    if (transparent_ && paintParentBackground) {
        paintParentBackground(canvas, update);
        return;
    }
    canvas.brush.color = color;
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    canvas.FillRect(update);
}

}  // namespace toolkit
