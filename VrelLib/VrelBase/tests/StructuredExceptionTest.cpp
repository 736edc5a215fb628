/*
 * Checks the text built for a structured exception, the handlers installed by SEHInit, and the
 * reports that reach the notification sink. Fault records are made by hand, so no real fault is
 * raised. The terminate handler and the sink are shared by the whole process; a test that changes
 * them in this process puts the old ones back, as later tests rely on them.
 */
#include "VrelBase/StructuredException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "VrelBase/GlobalNotifications.h"

namespace {

using Vrel::WString;

// The result points at the caller's record, which must therefore outlive it. The address is just
// stored as a number and never read through.
platform::EXCEPTION_POINTERS PointersAt(platform::EXCEPTION_RECORD& record, std::uintptr_t address,
                                        std::uint32_t code) {
    record = {};
    record.ExceptionCode = code;
    record.ExceptionAddress = reinterpret_cast<void*>(address);
    return platform::EXCEPTION_POINTERS{&record, nullptr};
}

TEST(StructuredException, TextOfATaggedFault) {
    platform::EXCEPTION_RECORD record;
    // The address is written as 16 upper-case hex digits, filled up with zeros on the left.
    platform::EXCEPTION_POINTERS pointers = PointersAt(record, 0x0040123A, 0xC0000005u);
    EXPECT_EQ(Vrel::StructuredExceptionText(0xC0000005u, &pointers),
              u"FATAL ERROR OCCURED! ERR01 Instruction Address: 000000000040123A");
}

TEST(StructuredException, EveryCodeOfTheTableHasItsTag) {
    struct Case {
        std::uint32_t code;
        const char* tag;
    };
    // Each tag ends in a blank, so the address part can follow without a separator.
    const Case cases[] = {
        {0xC0000005u, "ERR01 "}, {0x80000003u, "ERR02 "}, {0x80000002u, "ERR03 "},
        {0x80000004u, "ERR04 "}, {0xC000008Cu, "ERR05 "}, {0xC000008Du, "ERR06 "},
        {0xC000008Eu, "ERR07 "}, {0xC000008Fu, "ERR08 "}, {0xC0000090u, "ERR09 "},
        {0xC0000091u, "ERR10 "}, {0xC0000092u, "ERR11 "}, {0xC0000093u, "ERR12 "},
        {0xC0000094u, "ERR13 "}, {0xC0000095u, "ERR14 "}, {0xC0000096u, "ERR15 "},
        {0xC0000025u, "ERR16 "}, {0xC0000006u, "ERR17 "}, {0xC000001Du, "ERR18 "},
        {0xC00000FDu, "ERR19 "}, {0xC0000026u, "ERR20 "}, {0x80000001u, "ERR21 "},
        {0xC0000008u, "ERR22 "},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Vrel::StructuredExceptionTag(c.code), nullptr) << std::hex << c.code;
        EXPECT_STREQ(Vrel::StructuredExceptionTag(c.code), c.tag);
    }
}

TEST(StructuredException, UnknownCodeAndMissingRecord) {
    platform::EXCEPTION_RECORD record;
    // This code is not in the table above, so the tag is left out and the address remains.
    platform::EXCEPTION_POINTERS pointers = PointersAt(record, 0xABC, 0xE06D7363u);
    EXPECT_EQ(Vrel::StructuredExceptionText(0xE06D7363u, &pointers),
              u"FATAL ERROR OCCURED! Instruction Address: 0000000000000ABC");
    EXPECT_EQ(Vrel::StructuredExceptionText(0xC0000094u, nullptr), u"FATAL ERROR OCCURED! ERR13 ");
    // Without a record the whole address part disappears, label included. The tag is still found,
    // because the code is passed as an argument of its own.
    platform::EXCEPTION_POINTERS noRecord{nullptr, nullptr};
    EXPECT_EQ(Vrel::StructuredExceptionText(0xC0000094u, &noRecord),
              u"FATAL ERROR OCCURED! ERR13 ");
}

void ForeignTerminate() {
    std::abort();
}

TEST(SEHInit, InstallsTheLibraryHandlersAndRestoresThePreviousOnes) {
    // The library's handler is already in place from loading, so a different one is set first;
    // otherwise the restore at the end of the scope could not be told from doing nothing.
    platform::RuntimeHandler before = platform::SetTerminateHandler(&ForeignTerminate);
    {
        Vrel::SEHInit init;
        EXPECT_EQ(platform::GetTerminateHandler(), &Vrel::LibraryTerminateHandler);
        EXPECT_EQ(platform::GetUnexpectedHandler(), &Vrel::LibraryUnexpectedHandler);
    }
    EXPECT_EQ(platform::GetTerminateHandler(), &ForeignTerminate);
    // The next test expects the handler that was there before.
    platform::SetTerminateHandler(before);
}

TEST(SEHInit, TheLibraryInstalledItsHandlerWhenItWasLoaded) {
    EXPECT_EQ(platform::GetTerminateHandler(), &Vrel::LibraryTerminateHandler);
}

// The first two reports go to stderr, where a death test looks for its text; the third is recorded
// in fields, since its test goes on running. Terminate returns here, so ending the process is left
// to the library's handler.
class ReportingSink : public Vrel::GlobalNotifications {
public:
    void Terminate() override { std::fputs("sink saw terminate\n", stderr); }
    void UnexpectedException() override { std::fputs("sink saw unexpected\n", stderr); }
    void UnhandledExceptionInfo(const platform::EXCEPTION_POINTERS* pointers) override {
        ++calls;
        last = pointers;
    }
    int calls = 0;
    const platform::EXCEPTION_POINTERS* last = nullptr;
};

TEST(SEHInitDeathTest, TerminateReportsToTheSinkThenEnds) {
    // The statement runs in a child process, so the sink set there does not reach later tests.
    EXPECT_DEATH(
        {
            Vrel::GlobalNotifications::SetNotificationInterface(
                Vrel::SmartPtr<Vrel::GlobalNotifications>(new ReportingSink()));
            std::terminate();
        },
        "sink saw terminate");
}

TEST(SEHInitDeathTest, UnexpectedReportsToTheSinkThenEnds) {
    EXPECT_DEATH(
        {
            Vrel::GlobalNotifications::SetNotificationInterface(
                Vrel::SmartPtr<Vrel::GlobalNotifications>(new ReportingSink()));
            Vrel::LibraryUnexpectedHandler();
        },
        "sink saw unexpected");
}

TEST(SEHInitDeathTest, WithTheDefaultSinkTerminateAborts) {
    EXPECT_DEATH(std::terminate(), "");
}

TEST(HandleException, ReportsOnceAndGoesOnSearching) {
    // The raw pointer is kept to read the fields, while holder owns the object and keeps it alive.
    auto* sink = new ReportingSink();
    Vrel::SmartPtr<Vrel::GlobalNotifications> holder(sink);
    auto previous = Vrel::GlobalNotifications::SetNotificationInterface(holder);
    platform::EXCEPTION_RECORD record;
    platform::EXCEPTION_POINTERS pointers = PointersAt(record, 1, 0xC0000005u);
    // The result 0 tells the system to continue its search for a handler, so reporting does not
    // swallow the exception.
    EXPECT_EQ(Vrel::BaseException::HandleException(&pointers), 0u);
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(sink->last, &pointers);
    Vrel::GlobalNotifications::SetNotificationInterface(previous);
}

}  // namespace
