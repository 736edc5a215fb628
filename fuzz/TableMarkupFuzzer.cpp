// libFuzzer target: arbitrary text as table mark-up. It is parsed, laid out with automatic sizes
// answered from the cells' content, hit tested and measured; a malformed definition must be
// refused with a message and leave the table as it was, never crash or loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "toolkit/viewbase/TableMarkup.h"
#include "toolkit/viewbase/ZemTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Escaped text always decodes back to itself.
    if (toolkit::DecodeMarkupText(toolkit::EscapeMarkupText(text)) != text) {
        std::abort();
    }

    toolkit::TZemTable table;
    table.onGetCellWidth = [](toolkit::TZemTable&, toolkit::TZemTableCell& cell,
                              std::int32_t& width) {
        width = static_cast<std::int32_t>(cell.content.size() % 500) * 7;
    };
    table.onGetCellHeight = [](toolkit::TZemTable&, toolkit::TZemTableCell& cell,
                               std::int32_t& height, std::int32_t width) {
        height =
            static_cast<std::int32_t>(
                (cell.content.size() * 7) / static_cast<std::size_t>(width > 0 ? width : 1) + 1) *
            13;
    };
    const std::string before = table.TableDefinition();
    std::string error;
    if (!table.TrySetTableDefinition(text, error)) {
        if (error.empty() || table.TableDefinition() != before) {
            std::abort();
        }
        return 0;
    }
    for (std::int32_t width : {0, 1, 300, 2147483647}) {
        table.SetBounds(0, 0, width == 300 ? 200 : 0, width);
        toolkit::TZemTableHitRecord hit;
        for (std::int32_t x = -1; x < 400; x += 37) {
            hit.point = gui::TPoint{x, x / 2};
            table.HitTest(hit);
            if (hit.result == 2 && hit.cell == nullptr) {
                std::abort();
            }
        }
        gui::TRect extent;
        table.GetExtent(extent);
    }
    if (table.ColumnCount() > 1) {
        toolkit::TZemTableColumn& first = *table.Columns()[0];
        first.BeginResize(first.End());
        first.ResizeTo(first.End() + 25);
        first.EndResize(true);
    }
    return 0;
}
