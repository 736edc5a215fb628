// Helpers of the compression tests: fixtures, a bit writer for crafted LZW streams and drivers
// that run a codec's buffer-level steps with small blocks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelCompression/BaseCompression.h"
#include "vrelbasetest/TestBuffers.h"

namespace CompressionTest {

inline std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VREL_COMPRESSION_TESTDATA) + "/" + name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing fixture " + name);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Calls that must raise a standard exception with the given text.
using ErrorCases = std::vector<std::pair<std::function<void()>, std::string>>;

inline void ExpectErrorTexts(const ErrorCases& cases) {
    for (const auto& [call, text] : cases) {
        try {
            call();
            ADD_FAILURE() << "no exception: " << text;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
}

// Packs codes most significant bit first; the last byte is padded with zero bits.
class BitWriter {
public:
    void Put(unsigned code, unsigned width) {
        for (unsigned bit = width; bit > 0; --bit) {
            m_byte = static_cast<unsigned char>((m_byte << 1) | ((code >> (bit - 1)) & 1));
            if (++m_bits == 8) {
                m_bytes += static_cast<char>(m_byte);
                m_bits = 0;
                m_byte = 0;
            }
        }
    }
    std::string Bytes() const {
        std::string out = m_bytes;
        if (m_bits != 0) {
            out += static_cast<char>(m_byte << (8 - m_bits));
        }
        return out;
    }

private:
    std::string m_bytes;
    unsigned char m_byte = 0;
    unsigned m_bits = 0;
};

// Runs a codec's buffer-level steps as a caller with small blocks does: the input is fed
// `inputStep` bytes at a time and output drained from a block of `outputSize` bytes.
namespace detail {

inline void Feed(VrelCompression::BaseCompression::BuffersInfo& buffers, const std::string& data,
                 std::size_t& fed, unsigned step) {
    // Keep the pending bytes and append up to `step` more.
    const unsigned pending = buffers.inputLength - buffers.inputPosition;
    std::copy_n(buffers.input + buffers.inputPosition, pending, buffers.input);
    buffers.inputPosition = 0;
    buffers.inputLength = pending;
    const std::size_t room = buffers.inputSize - pending;
    const std::size_t n = std::min<std::size_t>({room, step, data.size() - fed});
    std::copy_n(data.data() + fed, n, buffers.input + pending);
    buffers.inputLength += static_cast<unsigned>(n);
    fed += n;
}

inline void Drain(VrelCompression::BaseCompression::BuffersInfo& buffers, std::string& out) {
    out.append(reinterpret_cast<const char*>(buffers.output), buffers.outputLength);
    buffers.outputLength = 0;
}

}  // namespace detail

inline std::string Decode(VrelCompression::BaseCompression& codec, const std::string& data,
                          unsigned inputStep, unsigned outputSize) {
    // The first step needs a whole first code, so it is given a few bytes more.
    constexpr unsigned kFirstStep = 16;
    VrelCompression::BaseCompression::BuffersInfo buffers(
        std::max({inputStep, outputSize, kFirstStep}));
    buffers.outputSize = outputSize;
    std::size_t fed = 0;
    std::string out;
    detail::Feed(buffers, data, fed, std::max(inputStep, kFirstStep));
    codec.DecompressInit(buffers);
    bool end = false;
    // Bounded, so that a decoder that stops making progress fails the test instead of hanging.
    for (std::size_t round = 0; !end && round < 100 * (data.size() + 10); ++round) {
        detail::Drain(buffers, out);
        if (buffers.inputPosition == buffers.inputLength) {
            if (fed == data.size()) {
                break;
            }
            detail::Feed(buffers, data, fed, inputStep);
        }
        end = codec.Decompress(buffers);
    }
    detail::Drain(buffers, out);
    for (int round = 0; round < 1000000; ++round) {
        const bool done = codec.DecompressEnd(buffers);
        detail::Drain(buffers, out);
        if (done) {
            break;
        }
    }
    return out;
}

inline std::string Encode(VrelCompression::BaseCompression& codec, const std::string& data,
                          unsigned inputStep, unsigned outputSize) {
    VrelCompression::BaseCompression::BuffersInfo buffers(std::max(inputStep, outputSize));
    buffers.outputSize = outputSize;
    std::size_t fed = 0;
    std::string out;
    detail::Feed(buffers, data, fed, inputStep);
    codec.CompressInit(buffers);
    while (fed < data.size() || buffers.inputPosition < buffers.inputLength) {
        if (buffers.inputPosition == buffers.inputLength) {
            detail::Feed(buffers, data, fed, inputStep);
        }
        codec.Compress(buffers);
        detail::Drain(buffers, out);
    }
    for (int round = 0; round < 1000000; ++round) {
        const bool done = codec.CompressEnd(buffers);
        detail::Drain(buffers, out);
        if (done) {
            break;
        }
    }
    return out;
}

}  // namespace CompressionTest
