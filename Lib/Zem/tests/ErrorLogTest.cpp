#include "Zem/ErrorLog.h"

#include <gtest/gtest.h>

#include <thread>

#include "Zem/ZemException.h"
#include "platform/ProcessInfo.h"
#include "platform/SystemError.h"

namespace Zem {
namespace {

TEST(ErrorLogTest, EntriesNameTheirThreadAndStay) {
    const std::int32_t before = GetErrorLogCount();
    LogError("Indexing", "disk full");
    std::uint32_t workerId = 0;
    std::thread worker([&] {
        workerId = platform::CurrentThreadId();
        platform::SetLastError(5);
        try {
            throw EZemException(std::string("boom"));
        } catch (...) {
            LogUnexpectedException("Queue", nullptr);
        }
    });
    worker.join();
    ASSERT_EQ(GetErrorLogCount(), before + 2);
    vcl::TStringList entries;
    entries.Add("replaced");
    EXPECT_EQ(GetErrorLog(entries), before + 2);
    ASSERT_EQ(entries.GetCount(), before + 2);
    const std::string first = entries.Get(before);
    EXPECT_EQ(first.rfind("Context:\tIndexing\r\nTime:\t", 0), 0u);
    EXPECT_NE(first.find("\r\nDescription:\tdisk full\r\nThread:\tMainThread\r\n"),
              std::string::npos);
    const std::string second = entries.Get(before + 1);
    EXPECT_NE(second.find("Unexpected exception\r\nClass Name:\tEZemException\r\nMessage:\tboom\r\n"
                          "Last Error:\t0x00000005"),
              std::string::npos);
    EXPECT_NE(second.find("Thread:\t" + std::to_string(workerId) + "\r\n"), std::string::npos);
    EXPECT_EQ(GetErrorLogCount(), before + 2);  // reading does not clear
}

}  // namespace
}  // namespace Zem
