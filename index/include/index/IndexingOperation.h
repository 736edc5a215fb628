// The base of every unit of background indexing work: topics, priority, the use count, the
// cancellation flag polled by the index, and the virtual contract with the execution queue.
// Threading: used on the queue thread; Cancel may be called from any thread (one atomic word).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "vcl/Persistent.h"

namespace IndexEngine {

enum TOperationTopic : std::uint8_t {
    otMusic = 0,
    otPictures = 1,
    otVideos = 2,
    otFiles = 3,
    otFavorites = 4,
    otHistory = 5,
    otEMails = 6,
    otContacts = 7,
    otSpecial = 8
};

// A set of topics: bit n stands for the topic of ordinal n.
using TOperationTopics = std::uint16_t;
constexpr TOperationTopics TopicBit(TOperationTopic topic) {
    return static_cast<TOperationTopics>(1u << topic);
}

enum TIndexingOperationPriority : std::uint8_t {
    iopLow = 0,
    iopBelowNormal = 1,
    iopNormal = 2,
    iopAboveNormal = 3,
    iopHigh = 4
};

// Polled by the index while it adds a document; not reference counted.
class IIndexingCancel {
public:
    virtual bool IsCancelled() const = 0;

protected:
    ~IIndexingCancel() = default;
};

class TIndexingOperation : public vcl::TPersistent, public IIndexingCancel {
public:
    // Priority iopNormal, no topics, not cancelled.
    TIndexingOperation() = default;
    TIndexingOperation(TOperationTopics topics, TIndexingOperationPriority priority)
        : m_topics(topics), m_priority(priority) {}

    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void Assign(vcl::TPersistent* source) override;
    virtual std::string GetStatusText() { return {}; }
    virtual std::string GetDoneText() { return {}; }
    // An empty key: never a duplicate.
    virtual std::string GetKey() { return {}; }
    virtual void AcquireResources() {}
    virtual void ReleaseResources() {}
    virtual std::int32_t Compare(TIndexingOperation& other);
    virtual void Cancel() { m_cancelState.store(-1); }
    virtual void RefreshTopics() {}
    // False refuses the run: set aside for delayMs when it is above 0, dropped with 0.
    virtual bool CanExecute(std::uint32_t& delayMs);
    // True when finished; false to run again after delayMs.
    virtual bool Execute(std::uint32_t& delayMs) = 0;

    void AddUse();
    void ReleaseUse();
    bool IsCancelled() const override { return m_cancelState.load() != 0; }
    void ResetCancel() { m_cancelState.store(0); }
    std::int32_t UseCount() const { return m_useCount; }

    // Published properties.
    std::uint32_t GetTopics() const { return m_topics; }
    void SetTopics(std::uint32_t topics) {
        m_topics = static_cast<TOperationTopics>(topics & 0x1FF);
    }
    TIndexingOperationPriority GetPriority() const { return m_priority; }
    void SetPriority(TIndexingOperationPriority priority) { m_priority = priority; }

private:
    TOperationTopics m_topics = 0;
    TIndexingOperationPriority m_priority = iopNormal;
    std::int32_t m_useCount = 0;
    std::atomic<std::int32_t> m_cancelState{0};
};

const vcl::TEnumInfo& OperationTopicInfo();
const vcl::TEnumInfo& IndexingOperationPriorityInfo();

}  // namespace IndexEngine
