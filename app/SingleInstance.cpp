#include "app/SingleInstance.h"

#include <cstdio>
#include <memory>

#include "app/AfterFirstCall.h"
#include "app/AutomationKernel.h"
#include "app/CommandWords.h"
#include "appconfig/ToolbarNotices.h"
#include "platform/SessionBus.h"

namespace App {

namespace bus = platform::bus;

namespace {

std::unique_ptr<bus::TBusService> g_service;
// The bands' own notices go out through the running program.
std::unique_ptr<bus::TBusService> g_noticeRelay;

}  // namespace

TInstanceCheck CheckSingleInstance(const std::vector<std::string>& parameters,
                                   TQuorDesktopSearchKernel& kernel) {
    if (!bus::SessionBusConfigured()) {
        std::fprintf(stderr,
                     "No session bus (DBUS_SESSION_BUS_ADDRESS is not set to a local bus): "
                     "running without automation and without handing over to a running "
                     "instance.\n");
        return TInstanceCheck::kNoBus;
    }
    bus::TClaim outcome = bus::TClaim::kNoBus;
    g_service = bus::TBusService::Claim(
        AutomationBusName(), kAutomationObjectPath, AutomationBusInterface(),
        [&kernel](const std::string& method, const std::vector<bus::TValue>& args) {
            bus::TReply reply = kernel.HandleBusCall(method, args);
            AutomationCallAnswered();
            return reply;
        },
        outcome);
    if (outcome == bus::TClaim::kOwned) {
        g_noticeRelay = StartToolbarNoticeRelay();
        return TInstanceCheck::kFirst;
    }
    if (outcome == bus::TClaim::kNoBus) {
        std::fprintf(stderr, "The session bus cannot be reached: running without automation.\n");
        return TInstanceCheck::kNoBus;
    }
    const bus::TReply reply =
        bus::CallMethod(AutomationBusName(), kAutomationObjectPath, kAutomationInterface,
                        "ExecuteCommandLine", {HandOverText(parameters)}, kHandOverTimeoutMs);
    if (reply.Failed()) {
        std::fprintf(stderr, "The running instance did not take the command line: %s %s\n",
                     reply.errorName.c_str(), reply.errorMessage.c_str());
        return TInstanceCheck::kNotReached;
    }
    return TInstanceCheck::kHandedOver;
}

bool IsInstanceRunning() {
    if (!bus::SessionBusConfigured()) {
        return false;
    }
    return bus::NameHasOwner(AutomationBusName(), 5000);
}

void FireAutomationEvent(const std::string& event, std::int32_t status) {
    if (!g_service) {
        return;
    }
    if (event == "OnQuit") {
        g_service->Emit(event, {});
    } else {
        g_service->Emit(event, {status});
    }
}

void ReleaseRunningInstance() {
    g_noticeRelay.reset();
    g_service.reset();
}

}  // namespace App
