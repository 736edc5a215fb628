#include "Zem/IntegerStream.h"

#include <algorithm>

namespace Zem {

std::int32_t TIntegerStream::Read(void* buffer, std::int32_t count) {
    std::int32_t n = std::max(0, std::min(count, 4 - m_position));
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::int32_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(m_value >> (8 * (m_position + i)));
    }
    m_position += n;
    return n;
}

std::int32_t TIntegerStream::Write(const void* buffer, std::int32_t count) {
    std::int32_t n = std::max(0, std::min(count, 4 - m_position));
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint32_t shift = 8u * static_cast<std::uint32_t>(m_position + i);
        m_value = (m_value & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(in[i]) << shift);
    }
    m_position += n;
    return n;
}

std::int64_t TIntegerStream::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
    std::int64_t base = origin == vcl::TSeekOrigin::soBeginning ? 0
                        : origin == vcl::TSeekOrigin::soCurrent ? m_position
                                                                : 4;
    m_position = static_cast<std::int32_t>(std::clamp<std::int64_t>(base + offset, 0, 4));
    return m_position;
}

void TIntegerStream::SetSize(std::int64_t newSize) {
    if (newSize != 4) {
        throw ECantResizeIntegerStream(std::string("Cannot resize a TIntegerStream"));
    }
}

}  // namespace Zem
