// What the mail crawler tests ask of the operations a run went through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CrawlerTestSupport.h"

namespace Crawlers::testing {

// How many operations of the class were executed.
inline std::int32_t Executed(const std::vector<TRun>& runs, const std::string& className) {
    std::int32_t count = 0;
    for (const TRun& run : runs) {
        count += run.className == className && run.executed ? 1 : 0;
    }
    return count;
}

}  // namespace Crawlers::testing
