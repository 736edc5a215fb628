#include "PositionsCodec.h"

#include "index/KeywordsDB.h"

namespace IndexEngine {

std::int32_t CodePositionList(const TDesktopIndexPositionsList& positions,
                              std::vector<std::uint8_t>& bytes) {
    // The count, the first position + 1, then the gaps to each following position.
    TDeltaCodeWriter writer(bytes);
    writer.Code(static_cast<std::uint32_t>(positions.size()));
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::uint32_t p = static_cast<std::uint32_t>(positions[i]);
        writer.Code(i == 0 ? p + 1 : p - previous);
        previous = p;
    }
    return writer.Bits();
}

}  // namespace IndexEngine
