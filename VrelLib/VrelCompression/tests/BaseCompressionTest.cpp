/*
 * Checks what the compression base class promises for its codecs, using ZLib over standard streams
 * and both ZLib and LZW over in-memory buffers. The cases cover empty input, byte totals and
 * ratio, a target that accepts too little, and blocks without storage.
 */
#include "VrelCompression/BaseCompression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "CompressionErrors.h"
#include "CompressionTestUtil.h"
#include "VrelCompression/LZW.h"
#include "VrelCompression/ZLib.h"

namespace {

using CompressionTest::Fixture;
using VrelCompression::BaseCompression;
using VrelCompression::LZW;
using VrelCompression::ZLib;
using VrelTest::VectorBuffer;

// Runs both directions, since a codec that started before checking its input could leave a header
// in the output.
TEST(BaseCompressionTest, DriversRefuseAnEmptyInputAndWriteNothing) {
    for (bool compress : {true, false}) {
        std::istringstream in;
        std::ostringstream out;
        ZLib zlib(in, out, 6, 8, 15);
        VectorBuffer source;
        VectorBuffer target;
        LZW lzw(source, target);
        BaseCompression* codecs[] = {&zlib, &lzw};
        for (BaseCompression* codec : codecs) {
            EXPECT_THROW(compress ? codec->Compress() : codec->Decompress(),
                         VrelCompression::CompressionEmptyInputStreamException);
        }
        EXPECT_TRUE(out.str().empty());
        EXPECT_TRUE(target.data.empty());
    }
}

TEST(BaseCompressionTest, CompressTotalsCountEveryByteOnBothSides) {
    const std::string plain = Fixture("text.bin");
    VectorBuffer source(plain);
    VectorBuffer target;
    LZW codec(source, target);
    codec.Compress();
    EXPECT_EQ(codec.GetUncompressedSize(), plain.size());
    EXPECT_EQ(codec.GetCompressedSize(), target.data.size());
    // The ratio is the share saved: 1000 bytes packed into 250 give 0.75.
    EXPECT_DOUBLE_EQ(codec.GetCompressionRatio(),
                     1.0 - static_cast<double>(target.data.size()) / plain.size());

    VectorBuffer again(target.Bytes());
    VectorBuffer decoded;
    LZW decoder(again, decoded);
    decoder.Decompress();
    EXPECT_EQ(decoded.Bytes(), plain);
    EXPECT_EQ(decoder.GetCompressedSize(), target.data.size());
    EXPECT_EQ(decoder.GetUncompressedSize(), plain.size());
}

TEST(BaseCompressionTest, ANewCodecHasNoRatio) {
    ZLib codec;
    // Nothing has been counted yet, so there is no size to divide by.
    EXPECT_TRUE(std::isnan(codec.GetCompressionRatio()));
}

// A target that takes fewer bytes than it is given must not lose output silently.
TEST(BaseCompressionTest, AShortWriteToTheOutputBufferFails) {
    VectorBuffer source(Fixture("noise.bin"));
    VectorBuffer target;
    // The fixture must compress to more than 100 bytes for this limit to matter.
    target.putLimit = 100;
    ZLib codec(source, target, 6, 8, 15);
    EXPECT_THROW(codec.Compress(), Vrel::BinaryStreamPutEOFException);
}

TEST(BaseCompressionTest, EmptyBlocksNeitherConsumeNorProduce) {
    BaseCompression::BuffersInfo empty;
    EXPECT_EQ(empty.input, nullptr);
    EXPECT_EQ(empty.output, nullptr);
    // A codec given them reports neither progress nor an end.
    BaseCompression::BuffersInfo start(64);
    const std::string data = Fixture("text.zlib");
    std::copy_n(data.begin(), 64, start.input);
    start.inputLength = 64;
    ZLib codec;
    codec.DecompressInit(start);
    // The codec is initialised, so this reaches its loop, which does not run without input or
    // output room and reports false.
    EXPECT_FALSE(codec.Decompress(empty));
    EXPECT_EQ(empty.outputLength, 0u);
}

}  // namespace
