// Windows over a parent buffer: bounds of reads and seeks, unbounded writes.
#include "VrelFile/SubBinaryStreamBuf.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "VrelFile/FileException.h"
#include "VrelFile/MemoryBuffer.h"

namespace {

using Buf = Vrel::BinaryStreamBuf;

class SubBinaryStreamBufTest : public ::testing::Test {
protected:
    SubBinaryStreamBufTest() : m_text(1000, '\0'), m_parent(1024) {
        for (unsigned i = 0; i < 1000; ++i) {
            m_text[i] = static_cast<char>(i % 256);
        }
        m_parent.Write(m_text.data(), 1000);
    }

    std::string m_text;
    VrelFile::MemoryBuffer m_parent;
};

TEST_F(SubBinaryStreamBufTest, ReadsStopAtTheWindowsEnd) {
    VrelFile::SubBinaryStreamBuf window(100, 200, m_parent);
    EXPECT_EQ(window.Size(), 100u);
    EXPECT_EQ(window.TellG(), 0u);
    std::string got(150, '\0');
    EXPECT_EQ(window.Get(got.data(), 150), 100u);
    EXPECT_EQ(got.substr(0, 100), m_text.substr(100, 100));
    EXPECT_TRUE(window.EndOfFile());
    EXPECT_EQ(window.Get(got.data(), 1), 0u);
}

TEST_F(SubBinaryStreamBufTest, SeeksAreBoundByTheWindow) {
    VrelFile::SubBinaryStreamBuf window(100, 200, m_parent);
    window.SeekG(50, Buf::Begin, Buf::Forward);
    EXPECT_EQ(window.SeekG(0, Buf::Begin, Buf::Forward), 0u);
    EXPECT_EQ(m_parent.TellG(), 100u);
    EXPECT_EQ(window.SeekG(100, Buf::Begin, Buf::Forward), 100u);
    EXPECT_EQ(window.SeekG(30, Buf::End, Buf::Backward), 70u);
    EXPECT_EQ(window.SeekG(10, Buf::Current, Buf::Forward), 80u);
    EXPECT_EQ(window.SeekG(80, Buf::Current, Buf::Backward), 0u);

    const struct {
        unsigned offset;
        Buf::Origin origin;
        Buf::Direction direction;
    } refused[] = {
        {101, Buf::Begin, Buf::Forward},  {1, Buf::Begin, Buf::Backward},
        {1, Buf::End, Buf::Forward},      {101, Buf::End, Buf::Backward},
        {1, Buf::Current, Buf::Backward}, {101, Buf::Current, Buf::Forward},
    };
    for (const auto& seek : refused) {
        EXPECT_THROW(window.SeekG(seek.offset, seek.origin, seek.direction),
                     VrelFile::SeekOutOfRangeException)
            << seek.offset << " " << seek.origin;
        EXPECT_EQ(window.TellG(), 0u);
    }
}

TEST_F(SubBinaryStreamBufTest, WritesAreNotBoundByTheWindow) {
    VrelFile::SubBinaryStreamBuf window(100, 200, m_parent);
    m_parent.SeekP(150, Buf::Begin, Buf::Forward);
    EXPECT_EQ(window.TellP(), 50u);
    const std::string text(200, 'w');
    EXPECT_EQ(window.Put(text.data(), 200), 200u);
    EXPECT_EQ(m_parent.TellP(), 350u);
    EXPECT_EQ(window.TellP(), 250u);
}

TEST_F(SubBinaryStreamBufTest, ClearingIsNotSupported) {
    VrelFile::SubBinaryStreamBuf window(0, 10, m_parent);
    EXPECT_THROW(window.Clear(), std::runtime_error);
    EXPECT_THROW(window.ClearEnd(), std::runtime_error);
    try {
        window.ClearMemory();
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "SubBinaryStreamBuf::Clear: Not implemented!");
    }
}

}  // namespace
