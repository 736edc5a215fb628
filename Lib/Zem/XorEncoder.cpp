/*
 * Applies a repeating-key XOR to streams and strings, and provides a stream that lives in a byte
 * buffer. Encoding and decoding share one routine, since XOR with the same key bytes undoes
 * itself. The string functions copy their text into a memory stream, rewind it and run an encoder
 * set up by CreateXorEncoder into a second memory stream. The buffer stream keeps its position
 * between zero and the data length, which its reads and writes rely on.
 */
#include "Zem/XorEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vcl/Exception.h"

namespace Zem {

bool TBaseEncoderStreamAdapter::Encode(vcl::TStream& source, vcl::TStream& target) {
    return Transform(source, target);
}

bool TBaseEncoderStreamAdapter::Decode(vcl::TStream& source, vcl::TStream& target) {
    return Transform(source, target);
}

// The key position runs on across blocks, so the result does not depend on how many bytes a read
// returns. A vcl exception from either stream gives false, and blocks already written stay in the
// target.
bool TBaseEncoderStreamAdapter::Transform(vcl::TStream& source, vcl::TStream& target) {
    try {
        const std::size_t block = std::max<std::size_t>(m_blockSize, 1);
        // The last key byte takes no part: with the key abcd the cycle is 3, so bytes 0, 1 and 2
        // meet a, b and c, and byte 3 meets a again. A key shorter than two bytes gives 0 and the
        // data passes unchanged.
        const std::size_t cycle = m_key.size() >= 2 ? m_key.size() - 1 : 0;
        std::vector<std::uint8_t> input(block);
        std::vector<std::uint8_t> output;
        output.reserve(block);
        std::size_t keyPosition = 0;
        std::int64_t written = 0;
        for (;;) {
            const std::int32_t got = source.Read(input.data(), static_cast<std::int32_t>(block));
            if (got <= 0) {
                break;
            }
            for (std::int32_t i = 0; i < got; ++i) {
                std::uint8_t byte = input[static_cast<std::size_t>(i)];
                if (cycle != 0) {
                    byte ^= static_cast<std::uint8_t>(m_key[keyPosition]);
                    keyPosition = keyPosition + 1 == cycle ? 0 : keyPosition + 1;
                }
                output.push_back(byte);
                if (output.size() == block) {
                    target.WriteBuffer(output.data(), static_cast<std::int32_t>(output.size()));
                    written += static_cast<std::int64_t>(output.size());
                    output.clear();
                }
            }
        }
        if (!output.empty()) {
            target.WriteBuffer(output.data(), static_cast<std::int32_t>(output.size()));
            written += static_cast<std::int64_t>(output.size());
        }
        // Cuts off older content behind the result. The count starts at zero, so the target should
        // be at its beginning when the call starts.
        target.SetSize(written);
        return true;
    } catch (const vcl::Exception&) {
        return false;
    }
}

std::unique_ptr<TBaseEncoderStreamAdapter> CreateXorEncoder(const std::string& key) {
    auto encoder = std::make_unique<TBaseEncoderStreamAdapter>();
    encoder->SetKey(key);
    // The block size follows the key length, capped at what 16 bits hold; an empty key gives 0,
    // which Transform raises to 1.
    encoder->SetBufferSize(static_cast<std::uint16_t>(std::min<std::size_t>(key.size(), 65535)));
    return encoder;
}

namespace {

std::string XorString(const std::string& text, const std::string& key, bool encode) {
    vcl::TMemoryStream source;
    if (!text.empty()) {
        source.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    }
    // Writing left the position at the end, where a read would find nothing.
    source.SetPosition(0);
    vcl::TMemoryStream target;
    auto encoder = CreateXorEncoder(key);
    if (encode) {
        encoder->Encode(source, target);
    } else {
        encoder->Decode(source, target);
    }
    return std::string(static_cast<const char*>(target.Memory()),
                       static_cast<std::size_t>(target.GetSize()));
}

}  // namespace

std::string XorEncodeString(const std::string& text, const std::string& key) {
    return XorString(text, key, true);
}

std::string XorDecodeString(const std::string& text, const std::string& key) {
    return XorString(text, key, false);
}

std::int32_t TZemStringStream::Read(void* buffer, std::int32_t count) {
    const auto length = static_cast<std::int64_t>(m_data.size());
    // With 10 bytes and position 8, a request for 5 gives 2; a negative count gives 0.
    const std::int64_t n =
        std::max<std::int64_t>(0, std::min<std::int64_t>(count, length - m_position));
    if (n > 0) {
        std::memcpy(buffer, m_data.data() + m_position, static_cast<std::size_t>(n));
        m_position += static_cast<std::int32_t>(n);
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t TZemStringStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    // The limit is tested in 64 bits before the data grows, so a refused write changes nothing.
    const std::int64_t end = static_cast<std::int64_t>(m_position) + count;
    if (end > INT32_MAX) {
        throw vcl::EWriteError(std::string("Stream write error"));
    }
    if (static_cast<std::int64_t>(m_data.size()) < end) {
        m_data.resize(static_cast<std::size_t>(end));
    }
    std::memcpy(m_data.data() + m_position, buffer, static_cast<std::size_t>(count));
    m_position = static_cast<std::int32_t>(end);
    return count;
}

std::int64_t TZemStringStream::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
    const auto length = static_cast<std::int64_t>(m_data.size());
    std::int64_t position = offset;
    if (origin == vcl::TSeekOrigin::soCurrent) {
        position += m_position;
    } else if (origin == vcl::TSeekOrigin::soEnd) {
        position += length;
    }
    // Positions outside the data are clamped: with 10 bytes, -4 from the end gives 6 and +4 gives
    // 10.
    m_position = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, length));
    return m_position;
}

void TZemStringStream::SetSize(std::int64_t newSize) {
    if (newSize < 0 || newSize > INT32_MAX) {
        throw vcl::EWriteError(std::string("Stream write error"));
    }
    m_data.resize(static_cast<std::size_t>(newSize));
    m_position = std::min<std::int32_t>(m_position, static_cast<std::int32_t>(newSize));
}

}  // namespace Zem
