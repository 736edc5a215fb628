/*
 * Converts whole streams to Base64 text and back, with string variants that go through a memory
 * stream. Encoding turns three bytes into four characters, decoding turns four characters into up
 * to three bytes. Both rewind the source first, and the decoder skips the line breaks that the
 * encoder may insert.
 */
#include "Zem/Base64Encoder.h"

namespace Zem {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int32_t kLineLength = 76;

std::int32_t CharValue(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

bool TBase64Encoder::Encode(vcl::TStream& source, vcl::TStream& target) {
    source.SetPosition(0);
    target.SetPosition(0);
    std::int32_t sinceBreak = 0;
    std::uint8_t in[3];
    while (true) {
        const std::int32_t n = source.Read(in, 3);
        if (n <= 0) {
            break;
        }
        // The break is written just before the next group, so the text never ends with one. 76
        // characters are 19 whole groups, so the decoder meets these breaks only at the start of a
        // group.
        if (m_lineBreaks && sinceBreak >= kLineLength) {
            target.WriteBuffer("\r\n", 2);
            sinceBreak = 0;
        }
        const std::uint32_t b0 = in[0];
        const std::uint32_t b1 = n > 1 ? in[1] : 0;
        const std::uint32_t b2 = n > 2 ? in[2] : 0;
        // A short last group is padded: the single byte 'M' (77) gives indexes 19 and 16, so the
        // text is TQ==.
        char out[4] = {kAlphabet[b0 >> 2], kAlphabet[((b0 & 3) << 4) | (b1 >> 4)],
                       n > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=',
                       n > 2 ? kAlphabet[b2 & 63] : '='};
        target.WriteBuffer(out, 4);
        sinceBreak += 4;
        if (n < 3) {
            break;
        }
    }
    return true;
}

bool TBase64Encoder::Decode(vcl::TStream& source, vcl::TStream& target) {
    source.SetPosition(0);
    const std::int64_t sourceSize = source.GetSize();
    std::uint8_t group[4];
    while (true) {
        std::int32_t n = source.Read(group, 4);
        if (n <= 0) {
            break;
        }
        // The break used up half of the group, so the two characters after it move to the front
        // and two more are read.
        if (n == 4 && group[0] == '\r' && group[1] == '\n') {
            group[0] = group[2];
            group[1] = group[3];
            n = 2 + source.Read(group + 2, 2);
        }
        std::int32_t values[4] = {0, 0, 0, 0};
        std::int32_t mapped = 0;
        std::int32_t padding = 0;
        bool broken = false;
        for (; mapped < n; ++mapped) {
            if (group[mapped] == '=') {
                ++padding;
                continue;
            }
            const std::int32_t v = CharValue(group[mapped]);
            if (v < 0) {
                broken = true;
                break;
            }
            values[mapped] = v;
        }
        const bool atEnd = source.GetPosition() >= sourceSize;
        // Before the end, a group that is short or holds a foreign character is dropped whole; at
        // the end, the characters ahead of the foreign one still count.
        if ((broken || n < 4) && !atEnd) {
            continue;
        }
        // A group carries one byte less than its characters: TQ== has four mapped and two of
        // padding, giving 1, and an unpadded TWE at the end gives 2.
        const std::int32_t bytes = mapped - 1 - padding;
        if (bytes > 0) {
            const std::uint8_t out[3] = {static_cast<std::uint8_t>(values[0] << 2 | values[1] >> 4),
                                         static_cast<std::uint8_t>(values[1] << 4 | values[2] >> 2),
                                         static_cast<std::uint8_t>(values[2] << 6 | values[3])};
            target.WriteBuffer(out, bytes > 3 ? 3 : bytes);
        }
    }
    target.SetSize(target.GetPosition());
    return true;
}

bool TBase64Encoder::DecodeString(const std::string& text, vcl::TStream& target) {
    vcl::TMemoryStream source;
    source.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    return Decode(source, target);
}

bool TBase64Encoder::EncodeToString(vcl::TStream& source, std::string& text) {
    vcl::TMemoryStream target;
    const bool ok = Encode(source, target);
    text.clear();
    if (target.GetSize() > 0) {
        text.assign(static_cast<const char*>(target.Memory()),
                    static_cast<std::size_t>(target.GetSize()));
    }
    return ok;
}

}  // namespace Zem
