// The test's thread as the owner of downloads and installer threads: calls sent by other
// threads wait in a queue until the test pumps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "services/UrlMonikerDownloader.h"

namespace Services::testing {

// Built on the thread that will pump, as its construction fixes the owner. Send blocks the calling
// thread until PumpUntil has run the call, so somebody must be pumping or about to.
class TestOwner : public IOwnerThread {
public:
    bool IsOwnerThread() const override { return std::this_thread::get_id() == m_thread; }
    void Send(const std::function<void()>& fn) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool ran = false;
        // Capturing fn and ran by reference works because Send stays in its frame until ran is
        // true.
        m_queue.push_back([&] {
            fn();
            std::lock_guard<std::mutex> done(m_mutex);
            ran = true;
        });
        m_wake.notify_all();
        m_ran.wait(lock, [&] { return ran; });
    }
    void PumpUntil(const std::function<bool()>& done) override {
        ++pumps;
        for (;;) {
            if (done()) {
                return;
            }
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Wake ends the wait with an empty queue too, so that the loop goes back and asks
                // done() again.
                m_wake.wait(lock, [&] { return !m_queue.empty() || m_woken; });
                m_woken = false;
                if (m_queue.empty()) {
                    continue;
                }
                next = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Run with the mutex released: the queued closure locks it to set ran.
            next();
            m_ran.notify_all();
        }
    }
    void Wake() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag keeps a Wake that comes before the wait from being lost.
        m_woken = true;
        m_wake.notify_all();
    }

    std::atomic<int> pumps{0};  // how often PumpUntil was entered

private:
    std::thread::id m_thread = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ran;
    std::deque<std::function<void()>> m_queue;
    bool m_woken = false;
};

}  // namespace Services::testing
