/*
 * Pins the message text and class relations of the index exceptions. A write error's message
 * combines its own class name, the exception being handled when it is constructed and the
 * integrity flag, so the place of construction matters as much as the arguments.
 */
#include "index/IndexErrors.h"

#include <gtest/gtest.h>

namespace IndexEngine {
namespace {

TEST(IndexErrorsTest, WriteErrorNamesTheWrappedExceptionAndIntegrity) {
    try {
        try {
            throw vcl::EReadError(std::string("Stream read error"));
        } catch (...) {
            // Must be constructed inside the handler: the EReadError is not passed in, yet its
            // class and text have to appear in the message.
            throw EDesktopIndexDiskWriteError(std::string("Error: cannot load"), true);
        }
    } catch (const EDesktopIndexWriteError& e) {
        EXPECT_EQ(e.Message(),
                  "Desktop index write error of class EDesktopIndexDiskWriteError, wrapping "
                  "exception of class EReadError (\"Stream read error\"), that maintains index "
                  "data integrity\r\nError: cannot load");
        EXPECT_TRUE(e.MaintainsIntegrity());
        EXPECT_TRUE(e.Wrapped());
    }
}

TEST(IndexErrorsTest, WriteErrorOutsideAHandlerWrapsNothing) {
    EDesktopIndexMemoryWriteError e(std::string("text"), false);
    EXPECT_FALSE(e.Wrapped());
    EXPECT_NE(e.Message().find("wrapping exception of class <nil> (\"\"), that does not maintain"),
              std::string::npos);
    // Message() has to follow a flag changed after construction, not keep the earlier wording.
    e.SetMaintainsIntegrity(true);
    EXPECT_NE(e.Message().find("that maintains index"), std::string::npos);
}

TEST(IndexErrorsTest, WindowsErrorAppendsTheCode) {
    EDesktopIndexWindowsError e(std::string("Error: cannot write"), 112u);
    EXPECT_EQ(e.Message(), "Error: cannot write\r\n(Windows error code: 112)");
    EXPECT_EQ(e.ErrorCode(), 112u);
    EXPECT_STREQ(e.ClassName(), "EDesktopIndexWindowsError");
}

TEST(IndexErrorsTest, LoadErrorIsALexiconError) {
    try {
        throw EDesktopIndexLexiconDLLLoadError(std::string("Cannot load lexicon DLL"));
    } catch (const EDesktopIndexLexiconDLLError& e) {
        // Even through the base class reference, the name is that of the class thrown.
        EXPECT_STREQ(e.ClassName(), "EDesktopIndexLexiconDLLLoadError");
    }
}

}  // namespace
}  // namespace IndexEngine
