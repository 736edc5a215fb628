// The main window's calls posted for later (its postLater hook), kept for a test to run by hand
// by their delay.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace App::testing {

class TPostedCalls {
public:
    void Post(std::function<void()> fn, std::int32_t delay) {
        m_calls.emplace_back(delay, std::move(fn));
    }
    // Runs, once each, the calls posted with that delay so far (those they post wait); how many.
    int Run(std::int32_t delay) {
        std::vector<std::function<void()>> due;
        for (auto it = m_calls.begin(); it != m_calls.end();) {
            if (it->first == delay) {
                due.push_back(std::move(it->second));
                it = m_calls.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& fn : due) {
            fn();
        }
        return static_cast<int>(due.size());
    }
    int Count(std::int32_t delay) const {
        int count = 0;
        for (const auto& entry : m_calls) {
            count += entry.first == delay ? 1 : 0;
        }
        return count;
    }
    void Clear() { m_calls.clear(); }

private:
    std::vector<std::pair<std::int32_t, std::function<void()>>> m_calls;
};

}  // namespace App::testing
