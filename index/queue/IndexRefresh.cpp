#include "queue/IndexRefresh.h"

#include <atomic>
#include <cmath>

#include "Zem/ClassRepository.h"
#include "index/DesktopIndex.h"
#include "index/IndexErrors.h"

namespace IndexEngine {
namespace {

constexpr double kUnitsPerDay[] = {1.0, 24.0, 1440.0};
std::atomic<IShrinkableIndex*> g_index{nullptr};

std::int64_t WholeMs(double days) {
    return static_cast<std::int64_t>(std::trunc(days * 86400000.0));
}

}  // namespace

const char* RefreshCategoryName(int category) {
    static const char* const kNames[kRefreshCategoryCount] = {
        "Files",  "Outlook",  "OutlookExpress",  "Thunderbird",
        "Eudora", "Contacts", "FavoritesHistory"};
    return category >= 0 && category < kRefreshCategoryCount ? kNames[category] : "";
}

TIndexRefreshCtrl::TIndexRefreshCtrl(platform::TMainLoop& loop, IIndexingSettings& settings)
    : m_loop(loop), m_settings(settings) {}

TIndexRefreshCtrl::~TIndexRefreshCtrl() {
    Detach();
}

std::string TIndexRefreshCtrl::Key(int category, const char* key) const {
    return std::string("Autoupdates\\") + RefreshCategoryName(category) + "\\" + key;
}

void TIndexRefreshCtrl::Start() {
    m_started = true;
    Rearm();
}

void TIndexRefreshCtrl::Detach() {
    OnRefresh = nullptr;
    if (m_timer != 0) {
        m_loop.StopTimer(m_timer);
        m_timer = 0;
    }
    m_started = false;
}

std::uint32_t TIndexRefreshCtrl::TimerInterval() const {
    return m_timer != 0 ? m_loop.TimerInterval(m_timer) : 0;
}

void TIndexRefreshCtrl::Rearm() {
    if (!m_started) {
        return;
    }
    const double now = m_loop.Clock().NowDateTime();
    const double today = std::floor(now);
    if (m_timer != 0) {
        m_loop.StopTimer(m_timer);
        m_timer = 0;
    }
    m_due.clear();
    bool haveEarliest = false;
    double earliest = 0;
    for (int category = 0; category < kRefreshCategoryCount; ++category) {
        if (!m_settings.GetBoolean(Key(category, "Enabled"))) {
            continue;
        }
        const double last = m_settings.GetFloat(Key(category, "LastRefreshTime"));
        double next = last != 0 ? last : m_settings.GetFloat("DailyRefreshTime") + today;
        const std::int32_t interval = m_settings.GetInteger(Key(category, "Interval"));
        const std::int32_t unit = m_settings.GetInteger(Key(category, "IntervalUnit"));
        if (interval > 0 && unit >= 0 && unit <= 2) {
            const double step = interval / kUnitsPerDay[unit];
            if (last != 0) {
                // The refresh of that time was made: the next one is a step later, even when
                // the timer fired on the very millisecond it was due.
                next += step;
            }
            if (next < now) {
                // Whole steps past the present, in one go however long the program was off.
                next += std::ceil((now - next) / step) * step;
                while (next < now) {
                    next += step;
                }
            }
        }
        m_settings.SetFloat(Key(category, "NextRefreshTime"), next);
        if (!haveEarliest || next < earliest) {
            haveEarliest = true;
            earliest = next;
            m_due = {category};
        } else if (WholeMs(next - earliest) == 0) {
            m_due.insert(category);
        }
    }
    if (haveEarliest) {
        const std::int64_t ms = std::llabs(WholeMs(earliest - now));
        const auto interval = static_cast<std::uint32_t>(std::min<std::int64_t>(ms, 0xFFFFFFFEll));
        m_timer = m_loop.StartTimer(
            interval, [this] { Tick(); }, false);
    }
}

void TIndexRefreshCtrl::Tick() {
    m_timer = 0;
    const std::set<int> due = m_due;
    for (int category : due) {
        m_settings.SetFloat(Key(category, "LastRefreshTime"),
                            m_settings.GetFloat(Key(category, "NextRefreshTime")));
    }
    Rearm();
    if (OnRefresh) {
        OnRefresh(due);
    }
}

double TIndexRefreshCtrl::GetDailyRefreshTime() {
    return m_settings.GetFloat("DailyRefreshTime");
}

void TIndexRefreshCtrl::SetDailyRefreshTime(double time) {
    if (time != -1) {
        time -= std::floor(time);
    }
    m_settings.SetFloat("DailyRefreshTime", time);
    for (int category = 0; category < kRefreshCategoryCount; ++category) {
        m_settings.SetFloat(Key(category, "LastRefreshTime"), 0);
    }
    Rearm();
}

void TIndexRefreshCtrl::GetSchedule(int category, bool& enabled, std::int32_t& unit,
                                    std::int32_t& interval) {
    enabled = m_settings.GetBoolean(Key(category, "Enabled"));
    unit = m_settings.GetInteger(Key(category, "IntervalUnit"));
    interval = m_settings.GetInteger(Key(category, "Interval"));
}

void TIndexRefreshCtrl::SetSchedule(int category, bool enabled, std::int32_t unit,
                                    std::int32_t interval) {
    m_settings.SetBoolean(Key(category, "Enabled"), enabled);
    m_settings.SetInteger(Key(category, "IntervalUnit"), unit);
    m_settings.SetInteger(Key(category, "Interval"), interval);
    m_settings.SetFloat(Key(category, "LastRefreshTime"), 0);
    Rearm();
}

void TIndexRefreshCtrl::SetDefaultSchedule() {
    for (int category = 0; category < kRefreshCategoryCount; ++category) {
        // Files every 4 days (the NT line), Outlook every 4 days, the others daily.
        const std::int32_t days = category == 0 || category == 1 ? 4 : 1;
        m_settings.SetBoolean(Key(category, "Enabled"), true);
        m_settings.SetInteger(Key(category, "IntervalUnit"), 0);
        m_settings.SetInteger(Key(category, "Interval"), days);
        m_settings.SetFloat(Key(category, "LastRefreshTime"), 0);
    }
    Rearm();
}

bool TDesktopIndexShrinkTarget::TryGetCounts(std::int32_t& idCount, std::int32_t& liveCount) {
    std::int32_t keywords = 0;
    return m_index.TryGetCounts(idCount, liveCount, keywords);
}

bool TDesktopIndexShrinkTarget::Shrink(const IIndexingCancel* cancel) {
    return m_index.Shrink(cancel);
}

void SetShrinkableIndex(IShrinkableIndex* index) {
    g_index.store(index);
}

TIndexShrinkOperation::TIndexShrinkOperation() : TIndexingOperation(TopicBit(otSpecial), iopHigh) {}

vcl::TClass TIndexShrinkOperation::StaticClass() {
    static const vcl::TClassInfo info{"TIndexShrinkOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TIndexShrinkOperation>, nullptr};
    return &info;
}

void RegisterIndexRefreshOperations() {
    Zem::RegisterRepositoryClass(TIndexShrinkOperation::StaticClass());
}

bool TIndexShrinkOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    IShrinkableIndex* index = g_index.load();
    std::int32_t idCount = 0;
    std::int32_t live = 0;
    if (index == nullptr || !index->TryGetCounts(idCount, live)) {
        return false;  // busy: dropped until the next start
    }
    const std::int32_t deleted = idCount - live;
    return deleted >= kMinDeleted &&
           (live == 0 || static_cast<double>(deleted) / live >= kMinDeletedRatio);
}

bool TIndexShrinkOperation::Execute(std::uint32_t& delayMs) {
    IShrinkableIndex* index = g_index.load();
    if (index == nullptr) {
        return true;
    }
    try {
        if (index->Shrink(this)) {
            return true;
        }
        delayMs = kRetryMs;
        return false;
    } catch (const EDesktopIndexWriteErrorBase& e) {
        if (e.MaintainsIntegrity()) {
            return true;
        }
        throw;
    }
}

}  // namespace IndexEngine
