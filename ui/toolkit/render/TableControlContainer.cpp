#include "toolkit/render/TableControlContainer.h"

#include <algorithm>
#include <climits>

#include "toolkit/viewbase/TableMarkup.h"
#include "vcl/StringCompare.h"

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
    m_bounds = rect;
    if (onBounds) {
        onBounds(rect);
    }
}

void TControlSlot::SetVisible(bool visible) {
    m_visible = visible;
    if (onVisible) {
        onVisible(visible);
    }
}

std::int32_t& ScreenPixelsPerInch() {
    static std::int32_t ppi = 96;
    return ppi;
}

TZemTableControlContainer::TZemTableControlContainer() : m_control(this) {
    m_table.onGetCellWidth = [this](TZemTable&, TZemTableCell& cell, std::int32_t& width) {
        const TContainedControl* control = ControlOfCell(cell);
        width = control != nullptr ? control->MinWidth() : 0;
    };
    m_table.onGetCellHeight = [this](TZemTable&, TZemTableCell& cell, std::int32_t& height,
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
    for (TContainedControl* control : m_controls) {
        if (vcl::SameText(control->Name(), name)) {
            return control;
        }
    }
    return nullptr;
}

void TZemTableControlContainer::SetTableDefinition(const std::string& definition) {
    if (m_dragging) {
        EndDrag(true);
    }
    m_table.SetTableDefinition(definition);
    ShowNamedControls();
    AssignTabOrder();
    Realign();
}

void TZemTableControlContainer::SetTransparent(bool value) {
    if (value == m_transparent) {
        return;
    }
    m_transparent = value;
    m_control.Invalidate();
}

void TZemTableControlContainer::InsertControl(TContainedControl& control) {
    m_controls.push_back(&control);
    ShowNamedControls();
    AssignTabOrder();
}

void TZemTableControlContainer::RemoveControl(TContainedControl& control) {
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), &control), m_controls.end());
    ShowNamedControls();
    AssignTabOrder();
}

void TZemTableControlContainer::ShowNamedControls() {
    // A substring test over the whole mark-up, so that a name inside another word shows too.
    const std::string markup = vcl::AsciiLowerCase(m_table.TableDefinition());
    for (TContainedControl* control : m_controls) {
        const std::string name = vcl::AsciiLowerCase(control->Name());
        control->SetVisible(!name.empty() && markup.find(name) != std::string::npos);
    }
}

void TZemTableControlContainer::AssignTabOrder() {
    std::int32_t next = 0;
    for (const auto& row : m_table.Rows()) {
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
    m_table.LoadFromStream(stream);
    std::uint8_t header[12];
    if (stream.Read(header, 12) == 12 &&
        std::string(reinterpret_cast<char*>(header), 4) == "ZTCS") {
        const auto le32 = [](const std::uint8_t* b) {
            return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                             (static_cast<std::uint32_t>(b[3]) << 24));
        };
        const std::int32_t columns = le32(header + 4);
        const std::int32_t rows = le32(header + 8);
        if (columns == m_table.ColumnCount() && rows == m_table.RowCount()) {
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
                for (auto& column : m_table.Columns()) {
                    apply(*column);
                }
                for (auto& row : m_table.Rows()) {
                    apply(*row);
                }
                m_table.Layout();
            }
        }
    }
    Realign();
}

void TZemTableControlContainer::SaveTableToStream(vcl::TStream& stream) {
    m_table.SaveToStream(stream);
    std::string sizes = "ZTCS";
    const auto put = [&](std::int32_t value) {
        for (int i = 0; i < 4; ++i) {
            sizes.push_back(
                static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
        }
    };
    put(m_table.ColumnCount());
    put(m_table.RowCount());
    for (auto& column : m_table.Columns()) {
        sizes.push_back(static_cast<char>(column->sizeType));
        put(column->sizeValue);
    }
    for (auto& row : m_table.Rows()) {
        sizes.push_back(static_cast<char>(row->sizeType));
        put(row->sizeValue);
    }
    stream.WriteBuffer(sizes.data(), static_cast<std::int32_t>(sizes.size()));
}

void TZemTableControlContainer::Loaded() {
    ShowNamedControls();
    AssignTabOrder();
    m_table.Layout();
    Realign();
}

bool TZemTableControlContainer::CanAutoSize(std::int32_t& newWidth, std::int32_t& newHeight) {
    m_table.SetBounds(0, 0, INT_MAX / 4, newWidth);
    gui::TRect extent;
    m_table.GetExtent(extent);
    newHeight = extent.Height();
    m_table.SetBounds(0, 0, newHeight, newWidth);
    return true;
}

void TZemTableControlContainer::AlignControls(TContainedControl* asking) {
    if (asking != nullptr) {
        m_table.Layout();
    }
    const std::int32_t screen = ScreenPixelsPerInch();
    if (screen != m_pixelsPerInch && screen > 0 && m_pixelsPerInch > 0) {
        for (auto& row : m_table.Rows()) {
            ScaleMarked(*row, screen, m_pixelsPerInch);
        }
        for (auto& column : m_table.Columns()) {
            ScaleMarked(*column, screen, m_pixelsPerInch);
        }
        m_table.Layout();
        m_pixelsPerInch = screen;
    }
    for (const auto& row : m_table.Rows()) {
        for (const auto& cell : row->cells) {
            TContainedControl* control = ControlOfCell(*cell);
            if (control != nullptr) {
                control->SetBounds(gui::OffsetRect(cell->rect, -m_scrollX, -m_scrollY));
            }
        }
    }
}

void TZemTableControlContainer::Realign() {
    AlignControls(nullptr);
    m_control.Invalidate();
}

void TZemTableControlContainer::SetClientSize(std::int32_t width, std::int32_t height) {
    m_clientWidth = width;
    m_clientHeight = height;
    m_table.SetBounds(0, 0, height, width);
    Realign();
}

void TZemTableControlContainer::Resized() {
    SetClientSize(m_control.ClientWidth(), m_control.ClientHeight());
}

void TZemTableControlContainer::SetScrollPosition(std::int32_t x, std::int32_t y) {
    m_scrollX = x;
    m_scrollY = y;
    Realign();
}

void TZemTableControlContainer::MouseMove(gui::TShiftState, std::int32_t x, std::int32_t y) {
    if (m_dragging) {
        if (m_dragColumn != nullptr) {
            m_dragColumn->ResizeTo(x + m_scrollX);
        }
        if (m_dragRow != nullptr) {
            m_dragRow->ResizeTo(y + m_scrollY);
        }
        Realign();
        return;
    }
    TZemTableHitRecord hit;
    hit.point = gui::TPoint{x + m_scrollX, y + m_scrollY};
    m_table.HitTest(hit);
    const bool we =
        hit.result == 1 && hit.columnDivider && hit.column != nullptr && !hit.column->noResize;
    const bool ns = hit.result == 1 && hit.rowDivider && hit.row != nullptr && !hit.row->noResize;
    m_cursor = we && ns ? TContainerCursor::crSizeAll
               : we     ? TContainerCursor::crSizeWE
               : ns     ? TContainerCursor::crSizeNS
                        : TContainerCursor::crDefault;
}

void TZemTableControlContainer::MouseDown(gui::TMouseButton button, gui::TShiftState,
                                          std::int32_t x, std::int32_t y) {
    if (button != gui::TMouseButton::mbLeft || m_dragging) {
        return;
    }
    TZemTableHitRecord hit;
    hit.point = gui::TPoint{x + m_scrollX, y + m_scrollY};
    m_table.HitTest(hit);
    if (hit.result != 1) {
        return;
    }
    if (hit.columnDivider && hit.column != nullptr && !hit.column->noResize) {
        m_dragColumn = hit.column;
        m_dragColumn->BeginResize(x + m_scrollX);
    }
    if (hit.rowDivider && hit.row != nullptr && !hit.row->noResize) {
        m_dragRow = hit.row;
        m_dragRow->BeginResize(y + m_scrollY);
    }
    if (m_dragColumn != nullptr || m_dragRow != nullptr) {
        m_dragging = true;
        m_screenCursor = m_cursor;
        m_cursor = TContainerCursor::crDefault;
    }
}

void TZemTableControlContainer::MouseUp(gui::TMouseButton, gui::TShiftState, std::int32_t,
                                        std::int32_t) {
    EndDrag(false);
}

void TZemTableControlContainer::MouseLeave() {
    if (!m_dragging) {
        m_cursor = TContainerCursor::crDefault;
    }
}

bool TZemTableControlContainer::WantSpecialKey(std::uint16_t key) {
    if (key == gui::VK_ESCAPE && m_dragging) {
        EndDrag(true);
        return true;
    }
    return false;
}

void TZemTableControlContainer::CancelMode() {
    EndDrag(true);
}

void TZemTableControlContainer::EndDrag(bool restore) {
    if (m_dragColumn == nullptr && m_dragRow == nullptr) {
        return;
    }
    if (m_dragColumn != nullptr) {
        m_dragColumn->EndResize(restore);
    }
    if (m_dragRow != nullptr) {
        m_dragRow->EndResize(restore);
    }
    m_dragColumn = nullptr;
    m_dragRow = nullptr;
    m_dragging = false;
    m_screenCursor = TContainerCursor::crDefault;
    if (restore) {
        m_table.Layout();
        Realign();
    }
}

void TZemTableControlContainer::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    if (m_transparent && paintParentBackground) {
        paintParentBackground(canvas, update);
        return;
    }
    canvas.brush.color = color;
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    canvas.FillRect(update);
}

}  // namespace toolkit
