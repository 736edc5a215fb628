// A stream of exactly one 32-bit integer (little-endian bytes), through which inline
// Elias-delta lists are read back.
// Not thread-safe: one thread at a time.
#pragma once

#include <cstdint>

#include "Zem/ZemException.h"
#include "vcl/Stream.h"

namespace Zem {

class ECantResizeIntegerStream : public ZemExceptionT<ECantResizeIntegerStream, EZemException> {
public:
    static constexpr char kClassName[] = "ECantResizeIntegerStream";
    using ExceptionT::ExceptionT;
};

class TIntegerStream : public vcl::TStream {
public:
    explicit TIntegerStream(std::uint32_t value) : m_value(value) {}

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    // The result is limited to 0 ... 4.
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
    std::int64_t GetSize() override { return 4; }
    // Any size but 4 raises ECantResizeIntegerStream.
    void SetSize(std::int64_t newSize) override;
    std::uint32_t Value() const { return m_value; }

private:
    std::uint32_t m_value;
    std::int32_t m_position = 0;
};

}  // namespace Zem
