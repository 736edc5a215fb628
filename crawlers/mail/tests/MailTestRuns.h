// What the mail crawler tests ask of the operations a run went through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crawlerstest/CrawlerTestSupport.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {

// How many operations of the class were executed.
inline std::int32_t Executed(const std::vector<TRun>& runs, const std::string& className) {
    std::int32_t count = 0;
    for (const TRun& run : runs) {
        count += run.className == className && run.executed ? 1 : 0;
    }
    return count;
}

// An operation written to a queue file and read back: the list owns what was read.
class TQueueRoundTrip {
public:
    // Takes the operation over; null when it did not come back.
    IndexEngine::TIndexingOperation* Run(IndexEngine::TIndexingOperation* operation) {
        IndexEngine::TActiveExecutionList active;
        IndexEngine::TPendingExecutionList pending;
        active.AddEntry({operation, 1});
        vcl::TMemoryStream stream;
        IndexEngine::WriteQueueStream(stream, active, pending);
        stream.SetPosition(0);
        IndexEngine::TPendingExecutionList readPending;
        std::string error;
        std::int32_t skipped = 0;
        if (!IndexEngine::ReadQueueStream(stream, m_read, readPending, error, skipped) ||
            m_read.Count() != 1) {
            return nullptr;
        }
        return m_read.Entry(0).operation;
    }

private:
    IndexEngine::TActiveExecutionList m_read;
};

}  // namespace Crawlers::testing
