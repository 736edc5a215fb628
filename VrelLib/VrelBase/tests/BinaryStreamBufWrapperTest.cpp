#include "VrelBase/BinaryStreamBufWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "vrelbasetest/TestBuffers.h"

namespace {

using VrelTest::OneWaySource;
using VrelTest::VectorBuffer;
using Buf = Vrel::BinaryStreamBuf;

class PlainWrapper : public Vrel::BinaryStreamBufWrapper {
public:
    explicit PlainWrapper(Buf& inner) : BinaryStreamBufWrapper(inner) {}
};

TEST(BinaryStreamBufWrapper, ForwardsAndTakesOverTheFlags) {
    VectorBuffer inner("abcdef");
    PlainWrapper wrapper(inner);
    EXPECT_EQ(wrapper.Flags(), inner.Flags());
    char bytes[3];
    EXPECT_EQ(wrapper.Peek(bytes, 3), 3u);  // seekable: the inner buffer is sought back
    EXPECT_EQ(inner.TellG(), 0u);
    EXPECT_EQ(wrapper.Get(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_EQ(inner.TellG(), 3u);
    EXPECT_EQ(wrapper.Size(), 6u);
    wrapper.SeekP(0, Buf::End, Buf::Forward);
    wrapper.Write("gh", 2);
    EXPECT_EQ(inner.Bytes(), "abcdefgh");
    std::string rest;
    EXPECT_EQ(wrapper.Copy(rest, 10), 5u);
    EXPECT_EQ(rest, "defgh");
    EXPECT_TRUE(wrapper.EndOfFile());
}

TEST(BinaryStreamBufWrapper, OneWayInnerBufferKeepsTheWrappersOwnLookAhead) {
    OneWaySource inner("abcdef");
    PlainWrapper wrapper(inner);
    EXPECT_EQ(wrapper.Flags(), 0);
    char bytes[4];
    wrapper.Peek(bytes, 4);
    EXPECT_EQ(inner.TellG(), 4u);
    EXPECT_EQ(wrapper.TellG(), 0u);
    EXPECT_EQ(wrapper.Get(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "abcd");
}

TEST(BinaryStreamBufWrapper, ClearMemoryClearsButKeepsTheInnerMemory) {
    VectorBuffer inner("abc");
    PlainWrapper wrapper(inner);
    wrapper.ClearMemory();
    EXPECT_EQ(inner.Size(), 0u);
    EXPECT_FALSE(inner.clearedMemory);
}

TEST(BinaryStreamInterruptableBuf, ASetFlagStopsReadsBeforeTheyTouchTheInnerBuffer) {
    VectorBuffer inner("abcdef");
    bool stop = true;
    Vrel::BinaryStreamInterruptableBuf buffer(inner, stop);
    char bytes[2];
    EXPECT_THROW(buffer.Get(bytes, 2), Vrel::BinaryStreamOperationStopped);
    EXPECT_EQ(inner.TellG(), 0u);
    EXPECT_THROW(buffer.Write("x", 1), Vrel::BinaryStreamOperationStopped);
    EXPECT_THROW(buffer.SeekG(1, Buf::Begin, Buf::Forward), Vrel::BinaryStreamOperationStopped);
    EXPECT_THROW(buffer.TellP(), Vrel::BinaryStreamOperationStopped);
    // The unchecked operations still work.
    EXPECT_EQ(buffer.Size(), 6u);
    buffer.Flush();
    buffer.Clear();
    EXPECT_EQ(inner.Size(), 0u);
}

TEST(BinaryStreamInterruptableBuf, AFlagSetBetweenReadsStopsTheNextOne) {
    VectorBuffer inner("abcdef");
    bool stop = false;
    Vrel::BinaryStreamInterruptableBuf buffer(inner, stop);
    char bytes[2];
    EXPECT_EQ(buffer.Get(bytes, 2), 2u);
    stop = true;
    EXPECT_THROW(buffer.Get(bytes, 2), Vrel::BinaryStreamOperationStopped);
    EXPECT_EQ(inner.TellG(), 2u);
}

TEST(BinaryStreamInterruptableBuf, AFlagSetByAnotherThreadIsSeen) {
    VectorBuffer inner(std::string(1 << 20, 'x'));
    bool stop = false;
    Vrel::BinaryStreamInterruptableBuf buffer(inner, stop);
    std::mutex mutex;
    std::condition_variable cv;
    bool readOnce = false;
    std::thread stopper([&] {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return readOnce; });
        __atomic_store_n(&stop, true, __ATOMIC_RELEASE);
    });
    char bytes[1];
    bool stopped = false;
    try {
        for (int i = 0; i < (1 << 20); ++i) {
            buffer.Get(bytes, 1);
            if (i == 0) {
                std::lock_guard<std::mutex> lock(mutex);
                readOnce = true;
                cv.notify_one();
            }
            if (i == 1) {
                stopper.join();
            }
        }
    } catch (const Vrel::BinaryStreamOperationStopped&) {
        stopped = true;
    }
    if (stopper.joinable()) {
        stopper.join();
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
