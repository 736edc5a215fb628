// Runs a band on the band host of this desktop (no taskbar or browser hosts bands here): the
// taskbar search band as a small search window, or the browser toolbar as a strip beside the
// user's browser, until the user closes it (or the program closes the search band). While it
// shows, the program's notices reach it: changed toolbar settings, search history or web
// categories are read again.
// UI thread only: it runs the band's event loop on the calling thread.
#pragma once

#include <memory>
#include <string>

#include "integration/BandFramework.h"
#include "platform/SessionBus.h"

namespace Integration {

enum class THostedBand { SearchBand, BrowserToolbar };

// The program's notices for a shown band, taken from the program's bus name only (see
// appconfig/ToolbarNotices.h): the search band takes those for the taskbar band, the browser
// toolbar those for the browser toolbars, each as a command of its toolbar; the search band's
// close notice ends the band's event loop. For the search band it also owns the band's bus
// name while it lives. Without a bus it does nothing.
class TBandNoticeListener {
public:
    TBandNoticeListener(TBaseExplorerBand& band, THostedBand which);
    ~TBandNoticeListener();
    TBandNoticeListener(const TBandNoticeListener&) = delete;
    TBandNoticeListener& operator=(const TBandNoticeListener&) = delete;

private:
    std::unique_ptr<platform::bus::TSignalWatch> m_watch;
    std::unique_ptr<platform::bus::TBusService> m_name;
};

// false when there is no display to show the band on.
bool RunBandOnHost(THostedBand which);

}  // namespace Integration
