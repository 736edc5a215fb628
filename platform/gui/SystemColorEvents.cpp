#include "gui/SystemColorEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <map>
#include <vector>

namespace gui {
namespace {

std::map<std::uint64_t, std::function<void()>>& Listeners() {
    static std::map<std::uint64_t, std::function<void()>> listeners;
    return listeners;
}

std::uint64_t& NextListenerId() {
    static std::uint64_t next = 1;
    return next;
}

void NotifyListeners() {
    std::vector<std::uint64_t> ids;
    ids.reserve(Listeners().size());
    for (const auto& entry : Listeners()) {
        ids.push_back(entry.first);
    }
    for (std::uint64_t id : ids) {
        // A handler may have removed a later listener.
        auto it = Listeners().find(id);
        if (it == Listeners().end()) {
            continue;
        }
        std::function<void()> handler = it->second;
        if (handler) {
            handler();
        }
    }
}

// The application object is told of a palette change once (its windows are told as well).
class TPaletteWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange &&
            watched == QCoreApplication::instance()) {
            NotifyListeners();
        }
        return false;
    }
};

}  // namespace

namespace detail {

void InstallSystemColorsWatch() {
    static TPaletteWatch* watch = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (watch != nullptr || app == nullptr) {
        return;
    }
    // Owned by the application: it goes when the application does.
    watch = new TPaletteWatch();
    watch->setParent(app);
    app->installEventFilter(watch);
}

}  // namespace detail

TSystemColorsListener::TSystemColorsListener(std::function<void()> onChange)
    : id_(NextListenerId()++) {
    Listeners().emplace(id_, std::move(onChange));
    detail::InstallSystemColorsWatch();
}

TSystemColorsListener::~TSystemColorsListener() {
    Listeners().erase(id_);
}

}  // namespace gui
