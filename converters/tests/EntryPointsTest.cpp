// The flat exports, reached through the shared library loaded by name as the program loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "TestStreams.h"
#include "converters/DocFilters.h"

namespace DudovOduvuzaruvNS::testing {
namespace {

class EntryPointsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_library = dlopen(DOCFILTERS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
        s_convert = reinterpret_cast<docfilters::ConvertDocumentFunction>(
            dlsym(s_library, "ConvertDocument"));
        s_set = reinterpret_cast<docfilters::SetConversionParameterFunction>(
            dlsym(s_library, "SetConversionParameter"));
        ASSERT_NE(s_convert, nullptr);
        ASSERT_NE(s_set, nullptr);
    }

    static void* s_library;
    static docfilters::ConvertDocumentFunction s_convert;
    static docfilters::SetConversionParameterFunction s_set;
};

void* EntryPointsTest::s_library = nullptr;
docfilters::ConvertDocumentFunction EntryPointsTest::s_convert = nullptr;
docfilters::SetConversionParameterFunction EntryPointsTest::s_set = nullptr;

TEST_F(EntryPointsTest, SmokeConvertsAWordDocument) {
    MemoryStream input(ReadFile(DOCFILTERS_TESTDATA "/office/properties.doc"));
    MemoryStream text;
    MemoryStream html;
    std::uint32_t textPage = 0;
    std::uint32_t htmlPage = 0;
    platform::SAFEARRAY* fields = nullptr;
    const platform::HRESULT result = s_convert(u"application/msword", &input, nullptr, &text,
                                               &textPage, &html, &htmlPage, &fields);
    ASSERT_EQ(result, platform::S_OK);
    EXPECT_EQ(textPage, 1201u);
    EXPECT_EQ(htmlPage, 65001u);
    std::printf("%s\n---\n%s\n", Ascii(Utf16Le(text.Data())).c_str(), html.Data().c_str());
    platform::SafeArrayDestroy(fields);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS::testing
