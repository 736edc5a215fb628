// The XOR stream scrambler with a repeating text key (encoding and decoding are one operation),
// its string helpers, and a stream over a byte string.
// Not thread-safe: an encoder or stream instance belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Zem/Base64Encoder.h"
#include "vcl/Stream.h"

namespace Zem {

class TBaseEncoderStreamAdapter : public TBaseEncoder {
public:
    TBaseEncoderStreamAdapter() = default;

    void SetKey(const std::string& key) { m_key = key; }
    void SetBufferSize(std::uint16_t size) { m_blockSize = size; }
    const std::string& GetKey() const { return m_key; }
    std::uint16_t GetBufferSize() const { return m_blockSize; }

    // Both run Transform from the source's position into the target, which must be empty and
    // at 0: it then holds exactly the output. False when the pass failed.
    bool Encode(vcl::TStream& source, vcl::TStream& target) override;
    bool Decode(vcl::TStream& source, vcl::TStream& target) override;

private:
    bool Transform(vcl::TStream& source, vcl::TStream& target);

    // Byte n of the data is combined with key character n mod (length - 1): the key's last
    // character takes no part. A key shorter than two characters leaves the data unchanged.
    std::string m_key;
    std::uint16_t m_blockSize = 2048;
};

// An encoder with this key and a block size equal to the key's length.
std::unique_ptr<TBaseEncoderStreamAdapter> CreateXorEncoder(const std::string& key);
std::string XorEncodeString(const std::string& text, const std::string& key);
std::string XorDecodeString(const std::string& text, const std::string& key);

// A stream over a byte string: writes lengthen it and never shorten it.
class TZemStringStream : public vcl::TStream {
public:
    explicit TZemStringStream(std::string initial = {}) : m_data(std::move(initial)) {}

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    // The new position, clamped to 0 .. length.
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
    std::int64_t GetSize() override { return static_cast<std::int64_t>(m_data.size()); }
    void SetSize(std::int64_t newSize) override;

    const std::string& DataString() const { return m_data; }

private:
    std::string m_data;
    std::int32_t m_position = 0;
};

}  // namespace Zem
