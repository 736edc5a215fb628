#include "appconfig/ToolbarNotices.h"

#include <vector>

#include "appconfig/AutomationNames.h"

namespace App {

namespace bus = platform::bus;

const char kToolbarNoticeInterface[] = "org.talvoren.DesktopSearch.ToolbarNotices";
const char kToolbarNoticeSignal[] = "Notice";

namespace {

// The bus daemon answers a name query at once; the limit only guards a bus that hangs.
constexpr std::int32_t kNameQueryTimeoutMs = 2000;

}  // namespace

bool SendToolbarNotice(std::int32_t code, std::int32_t target) {
    return bus::EmitSignal(kAutomationObjectPath, kToolbarNoticeInterface, kToolbarNoticeSignal,
                           {code, target});
}

std::unique_ptr<bus::TSignalWatch> WatchToolbarNotices(TToolbarNoticeHandler handler) {
    return bus::TSignalWatch::Watch(
        AutomationBusName(), kAutomationObjectPath, kToolbarNoticeInterface, kToolbarNoticeSignal,
        [handler = std::move(handler)](const std::vector<bus::TValue>& args) {
            if (args.size() != 2 || !std::holds_alternative<std::int32_t>(args[0]) ||
                !std::holds_alternative<std::int32_t>(args[1]) || !handler) {
                return;
            }
            handler(std::get<std::int32_t>(args[0]), std::get<std::int32_t>(args[1]));
        });
}

std::string SearchBandBusName() {
    return AutomationBusName() + ".SearchBand";
}

bool SearchBandShown() {
    return bus::SessionBusConfigured() &&
           bus::NameHasOwner(SearchBandBusName(), kNameQueryTimeoutMs);
}

}  // namespace App
