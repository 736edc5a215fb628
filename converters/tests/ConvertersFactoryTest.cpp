/*
 * Checks the factory's mapping from document types to converters, its default configuration and
 * its output devices, then runs the void converter end to end. Nothing is read from disk: input
 * and output are memory buffers.
 */
#include "ConvertersFactory.h"

#include <gtest/gtest.h>

#include "ConverterExceptions.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {
namespace {

TEST(ConvertersFactoryTest, DocumentTypesToConverters) {
    Vrel::SmartPtr<ConvertersFactory> factory(new ConvertersFactory("", {}));
    struct Case {
        VrelDetection::DocumentTypes type;
        CONVERTER_TYPE_ENUM expected;
        bool built;
    };
    // Each row covers two steps, the mapping to a converter type and the building of the
    // converter. Types without a converter must map to CONVERTER_NONE and build a null pointer
    // rather than throw.
    const Case cases[] = {
        {VrelDetection::DOCTYPE_MSWORD, CONVERTER_DOC, true},
        {VrelDetection::DOCTYPE_MSEXCEL, CONVERTER_XLS, true},
        {VrelDetection::DOCTYPE_MSPOWERPOINT, CONVERTER_PPT, true},
        {VrelDetection::DOCTYPE_PDF, CONVERTER_PDF, true},
        {VrelDetection::DOCTYPE_RTF, CONVERTER_RTF, true},
        {VrelDetection::DOCTYPE_WORDPERFECT, CONVERTER_WP, true},
        {VrelDetection::DOCTYPE_HTML, CONVERTER_NONE, false},
        {VrelDetection::DOCTYPE_MSWORD2, CONVERTER_NONE, false},
        {VrelDetection::DOCTYPE_UNKNOWN, CONVERTER_NONE, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertersFactory::DocumentTypeToConverterType(c.type), c.expected) << c.type;
        EXPECT_EQ(!factory->CreateConverter(c.type).IsNull(), c.built) << c.type;
    }
    const auto word = factory->CreateConverter(VrelDetection::DOCTYPE_MSWORD);
    EXPECT_EQ(word->FileType(), u"doc");
    EXPECT_EQ(word->ConverterType(), CONVERTER_DOC);
    // No document type in the table leads to the void converter, so it is requested by its
    // converter type.
    EXPECT_FALSE(factory->CreateConverter(CONVERTER_VOID).IsNull());
    // Numbers without a converter behind them must also give null, which is why they are forced
    // into the enum by a cast.
    for (unsigned type : {0u, 2u, 4u, 17u, 100u}) {
        EXPECT_TRUE(factory->CreateConverter(static_cast<CONVERTER_TYPE_ENUM>(type)).IsNull());
    }
}

TEST(ConvertersFactoryTest, DefaultsAndDevices) {
    Vrel::SmartPtr<ConvertersFactory> factory(new ConvertersFactory("", {}));
    const ConvertersFactoryConfig& config = *factory->Config();
    EXPECT_EQ(config.ExcelFloatingPointPrecision(), 6u);
    EXPECT_EQ(config.MaxTextOutputSize(), 0u);
    EXPECT_EQ(config.MaxHTMLOutputSize(), 0u);
    EXPECT_EQ(config.HTMLDocType(), "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd");
    EXPECT_TRUE(config.StyleSheet()->IsMerged());
    VrelFile::MemoryBuffer out(64);
    EXPECT_EQ(factory->CreateOutputDevice(OUTPUT_TEXT, 1, &out)->GetOutputTypes(), 1u);
    EXPECT_EQ(factory->CreateOutputDevice(OUTPUT_HTML, 0, &out)->GetOutputTypes(), 2u);
    // The devices above report 1 and 2; asking for 3, both bits at once, yields no device.
    EXPECT_TRUE(factory->CreateOutputDevice(3, 0, &out).IsNull());
}

TEST(VoidConverterTest, WritesTheSourceUriAndStopsWhenAsked) {
    Vrel::SmartPtr<ConvertersFactory> factory(new ConvertersFactory("", {}));
    const auto converter = factory->CreateConverter(CONVERTER_VOID);
    VrelFile::MemoryBuffer in(64), out(64);
    // The input has content of its own, so the size check below shows that only the URI is
    // written.
    in.Write("x", 1);
    Vrel::SmartPtr<OutputDevice> device(new TextOutputDevice(&out, "", 1, 0));
    const Vrel::WString uri = u"file:///a";
    bool stop = false;
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    converter->Convert(BaseConverter::ConvertParams(uri, in, false, 3, stop, *device, log));
    // Two bytes per UTF-16 unit: the nine characters of the URI make 18 bytes.
    EXPECT_EQ(out.Size(), 2 * uri.size());
    EXPECT_EQ(device->GetDocumentInfo()->URI(), uri);
    // The same converter and device are used again, so the raised flag is the only thing that
    // differs from the successful run.
    stop = true;
    EXPECT_THROW(
        converter->Convert(BaseConverter::ConvertParams(uri, in, false, 3, stop, *device, log)),
        StopException);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
