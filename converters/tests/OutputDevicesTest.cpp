/*
 * Runs text output devices over in-memory buffers and compares the exact bytes they leave there,
 * first alone and then joined under one combined device. Runs go in through WriteString between
 * StartDocument and EndDocument, and the combined device passes those calls on to its members. The
 * tests also cover what the devices share or refuse: the document info object, a replacement
 * buffer, and writing past a size limit.
 */
#include <gtest/gtest.h>

#include "ConverterExceptions.h"
#include "HTMLOutputDevice.h"
#include "MultipleOutputDevice.h"
#include "TestStreams.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {
namespace {

using testing::Contents;

TEST(TextOutputDeviceTest, WritesUtf16LittleEndianWithoutAByteOrderMark) {
    // Declared before the device, which gets a pointer to it, so that it is destroyed after the
    // device.
    VrelFile::MemoryBuffer out(1024);
    Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", 1, 0));
    device->StartDocument(OutputDevice::StartDocumentParams());
    ConverterString run(u"A\u20ac\x01");
    device->WriteString(run, u"", u"");
    device->EndDocument();
    // The euro sign comes out low byte first, as AC 20, and the control character 1 becomes a
    // space. The explicit length 6 keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(Contents(out), std::string("A\0\xAC\x20 \0", 6));
    EXPECT_EQ(device->GetOutputFileFormat(), VrelDetection::DOCTYPE_UNICODE_TEXT);
}

TEST(TextOutputDeviceTest, PositionedTextIsWrittenInReadingOrderAtThePageEnd) {
    VrelFile::MemoryBuffer out(1024);
    Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", 1, 0));
    OutputDevice::StartDocumentParams start;
    start.positionedText = true;
    device->StartDocument(start);
    device->StartPage(OutputDevice::StartPageParams());
    ConverterString right(u"R", 0, 300, 100, 10, 50);
    ConverterString left(u"L", 0, 0, 100, 10, 50);
    device->WriteString(right, u"", u"");
    device->WriteString(left, u"", u"");
    // With positionedText set, runs are held back until EndPage, since a later run may belong
    // before an earlier one: L at 0 precedes R at 300 though it was written second.
    EXPECT_EQ(out.Size(), 0u);
    device->EndPage();
    device->EndDocument();
    EXPECT_EQ(testing::Ascii(testing::Utf16Le(Contents(out))), "L\r\nR\r\n");
}

TEST(OutputDeviceTest, DocumentInfoIsMadeOnceAndSharedByTheCombinedDevice) {
    VrelFile::MemoryBuffer a(64), b(64);
    Vrel::SmartPtr<OutputDevice> text(new TextOutputDevice(&a, "", 1, 0));
    EXPECT_EQ(text->GetDocumentInfo().Get(), text->GetDocumentInfo().Get());
    Vrel::SmartPtr<MultipleOutputDevice> all(new MultipleOutputDevice(""));
    Vrel::SmartPtr<OutputDevice> second(new TextOutputDevice(&b, "", 1, 0));
    all->AddOutputDevice(text);
    all->AddOutputDevice(second);
    EXPECT_EQ(text->GetDocumentInfo().Get(), all->GetDocumentInfo().Get());
    EXPECT_EQ(second->GetDocumentInfo().Get(), all->GetDocumentInfo().Get());
}

TEST(OutputDeviceTest, OverrideTakesOnlyTheDevicesOwnFormat) {
    VrelFile::MemoryBuffer out(64);
    out.Write("old", 3);
    Vrel::SmartPtr<OutputDevice> text(new TextOutputDevice(&out, "", 1, 0));
    VrelFile::MemoryBuffer source(64);
    source.Write("new!", 4);
    EXPECT_FALSE(text->OverrideOutputBuffer(source, VrelDetection::DOCTYPE_HTML));
    EXPECT_EQ(Contents(out), "old");
    // Rewinds the read position, so the accepted call copies from the first byte.
    source.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    EXPECT_TRUE(text->OverrideOutputBuffer(source, VrelDetection::DOCTYPE_UNICODE_TEXT));
    EXPECT_EQ(Contents(out), "new!");
    ConverterString run(u"ignored");
    text->WriteString(run, u"", u"");
    // The override replaced the old content instead of appending to it, and a run written
    // afterwards adds nothing.
    EXPECT_EQ(Contents(out), "new!");
}

// A device that reaches its limit ends its own document; the other goes on to the end.
TEST(MultipleOutputDeviceTest, AnOverflowingMemberStopsWhileTheOtherGoesOn) {
    VrelFile::MemoryBuffer small(64), large(64);
    Vrel::SmartPtr<OutputDevice> limited(new TextOutputDevice(&small, "", 1, 8));
    Vrel::SmartPtr<OutputDevice> unlimited(new TextOutputDevice(&large, "", 1, 0));
    Vrel::SmartPtr<MultipleOutputDevice> all(new MultipleOutputDevice(""));
    all->AddOutputDevice(limited);
    all->AddOutputDevice(unlimited);
    all->StartDocument(OutputDevice::StartDocumentParams());
    for (int i = 0; i < 5; ++i) {
        ConverterString run(u"abc");
        all->WriteString(run, u"", u"");
    }
    EXPECT_TRUE(limited->IsFull());
    EXPECT_TRUE(limited->IsDocumentEnded());
    // The limit counts bytes: each run takes 6, so the first leaves 6 of 8 and the second makes
    // 12, after which the remaining three are dropped.
    EXPECT_EQ(small.Size(), 12u);  // the run that passed the limit is kept
    EXPECT_EQ(large.Size(), 30u);
    all->EndDocument();
    Vrel::SmartPtr<MultipleOutputDevice> onlyLimited(new MultipleOutputDevice(""));
    VrelFile::MemoryBuffer tiny(64);
    onlyLimited->AddOutputDevice(
        Vrel::SmartPtr<OutputDevice>(new TextOutputDevice(&tiny, "", 1, 2)));
    onlyLimited->StartDocument(OutputDevice::StartDocumentParams());
    ConverterString run(u"abc");
    // The only member passes its limit of 2 with this 6-byte run, and with no member left to go on
    // the combined device throws.
    EXPECT_THROW(onlyLimited->WriteString(run, u"", u""), OverflowException);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
