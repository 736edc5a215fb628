#include "VrelBase/GlobalNotifications.h"

#include <gtest/gtest.h>

#include "VrelBase/BinaryStream.h"
#include "platform/ProcessInfo.h"
#include "platform/RuntimeHandlers.h"
#include "vrelbasetest/TestBuffers.h"

namespace {

using Vrel::GlobalNotifications;
using Vrel::NotificationContext;
using Vrel::SmartPtr;

TEST(GlobalNotifications, TheDefaultSinkIsCurrentAndNeverDeleted) {
    SmartPtr<GlobalNotifications> sink = GlobalNotifications::GetNotificationInterface();
    ASSERT_FALSE(sink.IsNull());
    const int held = sink->NbRef();
    sink->Release();  // a careless holder's extra release
    sink->AddRef();
    EXPECT_EQ(sink->NbRef(), held);
    // Its ordinary notifications return at once.
    NotificationContext context;
    sink->UnhandledException(context);
    sink->AvailableDiskSpaceIsGettingLow(context);
    sink->NoMoreAvailableDiskSpace(context);
    sink->NoMoreAvailableMemory(context);
    sink->ForceShutdown(u"reason");
    sink->UnhandledExceptionInfo(nullptr);
}

TEST(GlobalNotificationsDeathTest, TheDefaultSinkEndsTheProcessOnTerminate) {
    SmartPtr<GlobalNotifications> sink = GlobalNotifications::GetNotificationInterface();
    EXPECT_DEATH(sink->Terminate(), "");
    EXPECT_DEATH(sink->UnexpectedException(), "");
}

TEST(GlobalNotifications, SetReturnsThePreviousSink) {
    const SmartPtr<GlobalNotifications> original = GlobalNotifications::GetNotificationInterface();
    auto* replacement = new GlobalNotifications();
    {
        SmartPtr<GlobalNotifications> previous = GlobalNotifications::SetNotificationInterface(
            SmartPtr<GlobalNotifications>(replacement));
        EXPECT_EQ(previous.Get(), original.Get());
        EXPECT_EQ(GlobalNotifications::GetNotificationInterface().Get(), replacement);
    }
    SmartPtr<GlobalNotifications> back = GlobalNotifications::SetNotificationInterface(original);
    EXPECT_EQ(back.Get(), replacement);
    EXPECT_EQ(replacement->NbRef(), 1);  // the last reference is ours
}

TEST(NotificationContext, DefaultHasTheMachineAndTheIds) {
    NotificationContext context;
    EXPECT_EQ(context.MachineName(), platform::ComputerName());
    EXPECT_EQ(context.ProcessId(), platform::CurrentProcessId());
    EXPECT_EQ(context.ThreadId(), platform::CurrentThreadId());
    EXPECT_EQ(context.Exception(), nullptr);
    EXPECT_TRUE(context.Path().empty());

    NotificationContext named("worker", nullptr, nullptr, nullptr);
    EXPECT_TRUE(named.MachineName().empty());
    EXPECT_EQ(named.ThreadName(), "worker");
}

TEST(NotificationContext, RoundTripDropsThePointers) {
    std::runtime_error standard("x");
    platform::EXCEPTION_POINTERS pointers{nullptr, nullptr};
    NotificationContext written("indexer", nullptr, &standard, &pointers);
    written.MachineName(u"HOST");
    written.Path(std::string("/home/u/caf\xC3\xA9.txt"));
    EXPECT_EQ(written.Path(), u"/home/u/caf\u00E9.txt");

    VrelTest::VectorBuffer buffer;
    Vrel::BinaryStream stream(buffer);
    stream << written;
    NotificationContext read("other", nullptr, &standard, &pointers);
    stream >> read;
    EXPECT_EQ(read.MachineName(), u"HOST");
    EXPECT_EQ(read.ProcessId(), written.ProcessId());
    EXPECT_EQ(read.ThreadId(), written.ThreadId());
    EXPECT_EQ(read.ThreadName(), "indexer");
    EXPECT_EQ(read.Path(), written.Path());
    EXPECT_EQ(read.StdException(), nullptr);
    EXPECT_EQ(read.ExceptionPointers(), nullptr);
    // Machine name, two ids, thread name, path; no pointers.
    EXPECT_EQ(buffer.Size(), (2 + 8) + 4 + 4 + (2 + 7) + (2 + 2 * 16));
}

}  // namespace
