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

namespace {

constexpr char kRelayObjectPath[] = "/org/talvoren/DesktopSearch/ToolbarNotices";
constexpr char kRelayMethod[] = "Relay";

std::string RelayBusName() {
    return AutomationBusName() + ".ToolbarNotices";
}

}  // namespace

std::unique_ptr<bus::TBusService> StartToolbarNoticeRelay() {
    const bus::TInterface relay{
        kToolbarNoticeInterface, {{kRelayMethod, {{"Code", bus::TArgType::kInt32}}, {}}}, {}, {}};
    bus::TClaim outcome = bus::TClaim::kNoBus;
    return bus::TBusService::Claim(
        RelayBusName(), kRelayObjectPath, relay,
        [](const std::string& method, const std::vector<bus::TValue>& args) {
            bus::TReply reply;
            const std::int32_t code = args.empty() ? 0 : std::get<std::int32_t>(args[0]);
            if (method != kRelayMethod ||
                (code != kNoticeHistoryChanged && code != kNoticeCategoriesChanged)) {
                reply.errorName = "org.freedesktop.DBus.Error.AccessDenied";
                reply.errorMessage = "Only the history and categories notices are relayed";
                return reply;
            }
            SendToolbarNotice(code, kNoticeBrowserToolbars);
            SendToolbarNotice(code, kNoticeTaskband);
            return reply;
        },
        outcome);
}

bool RelayToolbarNotice(std::int32_t code) {
    return bus::CallMethodNoReply(RelayBusName(), kRelayObjectPath, kToolbarNoticeInterface,
                                  kRelayMethod, {code});
}

std::string SearchBandBusName() {
    return AutomationBusName() + ".SearchBand";
}

bool SearchBandShown() {
    return bus::SessionBusConfigured() &&
           bus::NameHasOwner(SearchBandBusName(), kNameQueryTimeoutMs);
}

}  // namespace App
