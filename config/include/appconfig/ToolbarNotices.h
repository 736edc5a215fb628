// The notices that tell the bands and toolbars running on this desktop's band host that the
// toolbar settings, the shared search history or the web-search categories changed, or that the
// taskbar band is to close: a signal on the session bus sent by the program under its own bus
// name. A host takes them from the current owner of that name only (any other sender on the bus
// is ignored), so they are sent by the running program alone; without a bus or a host nothing
// happens and nothing waits. The taskbar band's host owns a name of its own while it shows the
// band, which tells the program that the band is shown.
// UI thread (the program's or the band host's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/SessionBus.h"

namespace App {

// The codes, as the toolbars' window messages number them.
inline constexpr std::int32_t kNoticeHistoryChanged = 0x8001;
inline constexpr std::int32_t kNoticeCategoriesChanged = 0x8002;
inline constexpr std::int32_t kNoticeSettingsChanged = 0x8009;
inline constexpr std::int32_t kNoticeCloseBand = 0x8064;
// Who a notice is for: the browser toolbars, or the taskbar search band.
inline constexpr std::int32_t kNoticeBrowserToolbars = 7161;
inline constexpr std::int32_t kNoticeTaskband = 7162;

extern const char kToolbarNoticeInterface[];
extern const char kToolbarNoticeSignal[];

// Sends one notice from this process (which must own the program's bus name for any host to
// take it); false without a bus.
bool SendToolbarNotice(std::int32_t code, std::int32_t target);

// The notices of the program's bus name (the brand's), handed over with their code and target.
// Null without a bus.
using TToolbarNoticeHandler = std::function<void(std::int32_t code, std::int32_t target)>;
std::unique_ptr<platform::bus::TSignalWatch> WatchToolbarNotices(TToolbarNoticeHandler handler);

// The relay through which a band or toolbar has the program send the notices that it raises
// itself (a query added to the shared history, 0x8001; the web categories updated, 0x8002):
// the running program owns it beside its own name. A relayed notice goes to the browser
// toolbars and then to the taskbar band; any other code is refused, so that no caller can
// close a band or change what the program alone says.
std::unique_ptr<platform::bus::TBusService> StartToolbarNoticeRelay();
// Asks the running program's relay for the notice; never waits (false without a bus).
bool RelayToolbarNotice(std::int32_t code);

// The name that the taskbar band's host owns while it shows the band (one per brand), and
// whether it is owned now (false without a bus; the bus answers at once).
std::string SearchBandBusName();
bool SearchBandShown();

}  // namespace App
