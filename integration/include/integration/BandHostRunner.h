// Runs a band on the band host of this desktop (no taskbar or browser hosts bands here): the
// taskbar search band as a small search window, or the browser toolbar as a strip beside the
// user's browser, until the user closes it.
// UI thread only: it runs the band's event loop on the calling thread.
#pragma once

#include <string>

namespace Integration {

enum class THostedBand { SearchBand, BrowserToolbar };

// false when there is no display to show the band on.
bool RunBandOnHost(THostedBand which);

}  // namespace Integration
