/*
 * Checks the MD5 functions against known digests and checks the comparison of two digests. Each
 * input goes through MD5OfString in one call, and the padding test also feeds it byte by byte
 * through MD5Init, MD5Update and MD5Final, so both routes must agree. Digests are compared as
 * lowercase hex text, which keeps a failure readable.
 */
#include "Zem/MD5.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

// The high half of each byte comes first, so the byte 0xd4 gives "d4" and 16 bytes give 32
// characters.
std::string Hex(const TMD5Digest& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

std::string DigestOf(const std::string& s) {
    TMD5Digest digest;
    MD5OfString(s, digest);
    return Hex(digest);
}

TEST(MD5Test, Rfc1321Vectors) {
    const std::pair<std::string, std::string> rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : rows) {
        EXPECT_EQ(DigestOf(input), digest) << input;
    }
}

TEST(MD5Test, PaddingBoundariesAndPiecewiseUpdates) {
    // Digests of n bytes of 'a' from an independent implementation (coreutils md5sum).
    const std::pair<std::size_t, std::string> rows[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    // Padding takes one byte and an 8-byte length in a 64-byte block: 55 + 1 + 8 = 64 just fits,
    // while 56 needs a second block. 63, 64 and 65 lie around a full block.
    for (const auto& [length, digest] : rows) {
        const std::string input(length, 'a');
        EXPECT_EQ(DigestOf(input), digest) << length;
        TMD5Context context;
        MD5Init(context);
        // Single-byte updates make the context carry a partly filled block from call to call.
        for (char c : input) {
            MD5Update(context, &c, 1);
        }
        TMD5Digest piecewise;
        MD5Final(context, piecewise);
        EXPECT_EQ(Hex(piecewise), digest) << length;
    }
    TMD5Digest a;
    TMD5Digest b;
    MD5OfString("x", a);
    MD5OfString("x", b);
    EXPECT_TRUE(SameMD5Digest(a, b));
    MD5OfString("y", b);
    EXPECT_FALSE(SameMD5Digest(a, b));
}

}  // namespace
}  // namespace Zem
