/*
 * Drives onTimer from an owned QTimer, whose timeouts and direct calls both pass through Fire.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TTimer::TTimer(std::int32_t intervalMs) : m_timer(new QTimer()) {
    auto* timer = static_cast<QTimer*>(m_timer);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, [this] { Fire(); });
}

TTimer::~TTimer() {
    // Also drops the connection, so no timeout reaches a destroyed object.
    delete static_cast<QTimer*>(m_timer);
}

void TTimer::SetEnabled(bool enabled) {
    auto* timer = static_cast<QTimer*>(m_timer);
    if (enabled) {
        // On a running timer this restarts the interval from zero.
        timer->start();
    } else {
        timer->stop();
    }
}

bool TTimer::Enabled() const {
    return static_cast<QTimer*>(m_timer)->isActive();
}

void TTimer::Fire() {
    if (onTimer) {
        onTimer();
    }
}

}  // namespace platform::forms
