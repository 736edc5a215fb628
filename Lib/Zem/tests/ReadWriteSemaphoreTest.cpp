#include "Zem/ReadWriteSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Zem {
namespace {

// Counts the waits, so that a test knows when threads are blocked in the lock.
class TObservedSemaphore : public TReadWriteSemaphore {
public:
    void WaitUntilWaits(int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waits >= n; });
    }

protected:
    void WaitForChange() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_waits;
        }
        m_changed.notify_all();
        TReadWriteSemaphore::WaitForChange();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waits = 0;
};

template <typename F>
bool OnOtherThread(F f) {
    bool result = false;
    std::thread([&] { result = f(); }).join();
    return result;
}

TEST(ReadWriteSemaphoreTest, SoleReaderUpgradesAndKeepsItsReadHolds) {
    vcl::IPtr<TReadWriteSemaphore> lock(new TReadWriteSemaphore());
    lock->BeginRead();
    lock->BeginRead();
    EXPECT_TRUE(lock->BeginWrite());
    EXPECT_FALSE(OnOtherThread([&] { return lock->TryBeginRead(); }));
    lock->EndWrite();
    // The two read holds are still there: another writer is refused.
    EXPECT_FALSE(OnOtherThread([&] { return lock->TryBeginWrite(); }));
    lock->EndRead();
    EXPECT_FALSE(OnOtherThread([&] { return lock->TryBeginWrite(); }));
    lock->EndRead();
    EXPECT_TRUE(OnOtherThread([&] {
        bool ok = lock->TryBeginWrite();
        lock->EndWrite();
        return ok;
    }));
}

TEST(ReadWriteSemaphoreTest, WriterReadsAndNestsWrites) {
    vcl::IPtr<TReadWriteSemaphore> lock(new TReadWriteSemaphore());
    EXPECT_TRUE(lock->BeginWrite());
    EXPECT_TRUE(lock->TryBeginRead());
    EXPECT_TRUE(lock->BeginWrite());
    lock->EndWrite();
    lock->EndRead();
    EXPECT_FALSE(OnOtherThread([&] { return lock->TryBeginRead(); }));
    lock->EndWrite();
    EXPECT_TRUE(OnOtherThread([&] {
        bool ok = lock->TryBeginRead();
        lock->EndRead();
        return ok;
    }));
}

TEST(ReadWriteSemaphoreTest, TryBeginWriteIsRefusedWhileAnotherThreadReads) {
    vcl::IPtr<TReadWriteSemaphore> lock(new TReadWriteSemaphore());
    lock->BeginRead();
    EXPECT_FALSE(OnOtherThread([&] { return lock->TryBeginWrite(); }));
    lock->EndRead();
    lock->EndWrite();  // not the writer: ignored
    EXPECT_TRUE(lock->TryBeginWrite());
    lock->EndWrite();
}

TEST(ReadWriteSemaphoreTest, SecondWaitingWriterLearnsThatAWriteCameInBetween) {
    vcl::IPtr<TObservedSemaphore> lock(new TObservedSemaphore());
    lock->BeginRead();
    std::atomic<int> granted{0};
    std::atomic<int> untouched{0};
    auto writer = [&] {
        if (lock->BeginWrite()) {
            ++untouched;
        }
        ++granted;
        lock->EndWrite();
    };
    std::thread b(writer);
    std::thread c(writer);
    lock->WaitUntilWaits(2);  // both noted the generation and wait
    lock->EndRead();
    b.join();
    c.join();
    EXPECT_EQ(granted.load(), 2);
    EXPECT_EQ(untouched.load(), 1);
}

TEST(ReadWriteSemaphoreTest, ReadersAndWritersExcludeEachOtherUnderLoad) {
    vcl::IPtr<TReadWriteSemaphore> lock(new TReadWriteSemaphore());
    std::atomic<int> writers{0};
    std::atomic<int> readers{0};
    std::atomic<int> violations{0};
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if ((i + t) % 3 == 0) {
                    lock->BeginWrite();
                    if (++writers != 1 || readers.load() != 0) {
                        ++violations;
                    }
                    ++counter;
                    --writers;
                    lock->EndWrite();
                } else {
                    lock->BeginRead();
                    ++readers;
                    if (writers.load() != 0) {
                        ++violations;
                    }
                    --readers;
                    lock->EndRead();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(counter, 6 * 2000 / 3);
}

TEST(ZemSemaphoreTest, ReleaseTryWaitAndErrorMessages) {
    TZemSemaphore semaphore(0, 5, "");
    EXPECT_EQ(semaphore.Release(2), 2);
    EXPECT_TRUE(semaphore.TryWait());
    semaphore.Wait();
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_THROW(semaphore.Release(9), EZemSemaphoreReleaseFailed);

    TZemSimpleSemaphore simple(false);
    EXPECT_FALSE(simple.TryWait());
    simple.Release(1);
    EXPECT_TRUE(simple.TryWait());

    EZemSemaphoreWaitFailed failed(1u);
    const std::string message = failed.Message();
    EXPECT_EQ(message.rfind("EZemSemaphoreWaitFailed", 0), 0u) << message;
    EXPECT_EQ(message.substr(message.size() - 4), ": 1)") << message;
    EXPECT_EQ(failed.ErrorCode(), 1u);
    EXPECT_THROW(TZemSemaphore(3, 2, ""), EZemSemaphoreCantCreateSemaphore);
}

}  // namespace
}  // namespace Zem
