// Routine upkeep: the refresh schedule of the seven source categories (one timer armed for the
// earliest due refresh; when it fires the main window queues the due categories' crawls) and
// the shrink operation that compacts the index once enough documents were deleted.
// Schedules live in the settings sections "Autoupdates\<category>" (Enabled, Interval,
// IntervalUnit 0 days / 1 hours / 2 minutes, LastRefreshTime, NextRefreshTime) and the shared
// DailyRefreshTime, whose time of day starts every schedule that has no LastRefreshTime.
// Threading: the controller lives on the main loop's thread; the operation on the queue's.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "index/IndexingOperation.h"
#include "platform/MainLoop.h"
#include "queue/IndexingSettings.h"

namespace IndexEngine {

constexpr int kRefreshCategoryCount = 7;
const char* RefreshCategoryName(int category);

class TIndexRefreshCtrl {
public:
    using TRefreshHandler = std::function<void(const std::set<int>& categories)>;

    TIndexRefreshCtrl(platform::TMainLoop& loop, IIndexingSettings& settings);
    ~TIndexRefreshCtrl();

    TRefreshHandler OnRefresh;
    void Start();
    void Rearm();
    void Detach();
    double GetDailyRefreshTime();
    void SetDailyRefreshTime(double time);
    void GetSchedule(int category, bool& enabled, std::int32_t& unit, std::int32_t& interval);
    void SetSchedule(int category, bool enabled, std::int32_t unit, std::int32_t interval);
    void SetDefaultSchedule();

    const std::set<int>& DueCategories() const { return m_due; }
    // Milliseconds the armed timer waits, 0 when none is armed.
    std::uint32_t TimerInterval() const;

private:
    std::string Key(int category, const char* key) const;
    void Tick();

    platform::TMainLoop& m_loop;
    IIndexingSettings& m_settings;
    std::set<int> m_due;
    bool m_started = false;
    platform::TMainLoop::TimerId m_timer = 0;
};

// What the shrink operation asks of the index.
class IShrinkableIndex {
public:
    virtual ~IShrinkableIndex() = default;
    // Never waits: false when the index is busy.
    virtual bool TryGetCounts(std::int32_t& idCount, std::int32_t& liveCount) = 0;
    // False when cancelled.
    virtual bool Shrink(const IIndexingCancel* cancel) = 0;
};
// Installed once at start-up (not owned).
void SetShrinkableIndex(IShrinkableIndex* index);

class TDesktopIndex;
class TDesktopIndexShrinkTarget : public IShrinkableIndex {
public:
    explicit TDesktopIndexShrinkTarget(TDesktopIndex& index) : m_index(index) {}
    bool TryGetCounts(std::int32_t& idCount, std::int32_t& liveCount) override;
    bool Shrink(const IIndexingCancel* cancel) override;

private:
    TDesktopIndex& m_index;
};

class TIndexShrinkOperation : public TIndexingOperation {
public:
    static constexpr std::int32_t kMinDeleted = 2000;
    static constexpr double kMinDeletedRatio = 0.35;
    static constexpr std::uint32_t kRetryMs = 300000;

    TIndexShrinkOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetKey() override { return ClassName(); }
    std::string GetStatusText() override { return "Compacting the index..."; }
    std::string GetDoneText() override { return "Indexing done"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
};
void RegisterIndexRefreshOperations();

}  // namespace IndexEngine
