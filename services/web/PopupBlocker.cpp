/*
 * Decides whether a page may open a window or navigate, and keeps a list and a count of what was
 * blocked. NewWindow and BeforeNavigate check the address against the exceptions loaded from the
 * settings, then either call the owner's callbacks or go to BlockPopupUrl. The blocked list lives
 * in memory and is written back to the settings after each block and on destruction.
 */
#include "services/PopupBlocker.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Zem/HtmlEscapes.h"
#include "vcl/StringCompare.h"

namespace Services {

namespace {

// Limits what is saved; the list in memory may grow beyond it.
constexpr std::size_t kKeptSites = 26;

std::vector<std::string> SplitBlanks(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (stream >> item) {
        items.push_back(item);
    }
    return items;
}

std::string PercentDecoded(const std::string& url) {
    return Zem::TEscapeString::Convert<Zem::TEscapeStringURLToIso>(url);
}

}  // namespace

// The destructor writes to the settings once more, so they must outlive this object.
TPopupBlocker::TPopupBlocker(TPopupSettings& settings) : m_settings(settings) {
    m_blockedSites = SplitBlanks(settings.BlockedSites);
    LoadPopupExceptions();
}

TPopupBlocker::~TPopupBlocker() {
    SaveBlockedSites();
}

// The text holds pairs of address text and kind: "demo 0 sample 1" gives two exceptions. An odd
// number of items means the pairing is lost, so the whole list is cleared.
void TPopupBlocker::LoadPopupExceptions() {
    m_exceptions.clear();
    const std::vector<std::string> items = SplitBlanks(m_settings.Exceptions);
    if (items.size() % 2 != 0) {
        m_settings.Exceptions.clear();  // a damaged list is dropped
        return;
    }
    for (std::size_t i = 0; i < items.size(); i += 2) {
        char* end = nullptr;
        const long kind = std::strtol(items[i + 1].c_str(), &end, 10);
        // A kind with anything after the digits counts as 0: for "1x" the parse stops at the x.
        m_exceptions.push_back({items[i], static_cast<std::uint8_t>(*end == 0 ? kind : 0)});
    }
}

// Kind 0 matches the start of the decoded address without regard to case; kind 1 needs the exact
// address or its extracted domain. Other kinds match nothing. The try sits inside the loop so that
// an address one entry cannot handle is still compared with the next.
bool TPopupBlocker::IsException(const std::string& url) const {
    for (const TPopupException& exception : m_exceptions) {
        try {
            if (exception.Kind == 0) {
                if (vcl::AsciiLowerCase(PercentDecoded(url))
                        .rfind(vcl::AsciiLowerCase(exception.Text), 0) == 0) {
                    return true;
                }
            } else if (exception.Kind == 1 && url != "about:blank") {
                if (exception.Text == url ||
                    exception.Text == Zem::TDomainExtractor().Extract(url)) {
                    return true;
                }
            }
        } catch (const Zem::EInvalidAddress&) {
            // this exception does not apply to such an address
        }
    }
    return false;
}

// The opener's location, not the new url, is matched with the exceptions. A user gesture or an
// empty location also passes. The result is false on every path, since an allowed window is opened
// by the OnOpenNewWindow handler.
bool TPopupBlocker::NewWindow(const std::string& url, const std::string& location,
                              bool userGesture) {
    const std::string decodedLocation = PercentDecoded(location);
    if (!userGesture && !IsException(decodedLocation) && !decodedLocation.empty()) {
        if (BlockPopups) {
            BlockPopupUrl(location);
        }
        return false;
    }
    if (!userGesture && OnPopupAllowed) {
        OnPopupAllowed(decodedLocation);
    }
    bool handled = false;
    if (OnOpenNewWindow) {
        OnOpenNewWindow(url, handled);
    }
    return false;  // the frame never opens windows of its own
}

// Returns whether the frame may navigate. The first navigation passes, as it loads the frame's own
// page; later ones depend on linkClicked.
bool TPopupBlocker::BeforeNavigate(const std::string& url, bool linkClicked) {
    const std::string decoded = PercentDecoded(url);
    if (IsException(decoded)) {
        if (OnPopupAllowed) {
            OnPopupAllowed(decoded);
        }
        m_firstNavigationDone = true;
        return true;
    }
    bool proceed = true;
    if (linkClicked && m_firstNavigationDone) {
        // 1 stays in force when no handler is set and passes the address to OnOpenNewWindow; 2
        // blocks it. Any other value just cancels the navigation.
        std::uint8_t action = 1;
        if (OnQueryNewWindow) {
            OnQueryNewWindow(url, action);
        }
        if (action == 1) {
            bool handled = false;
            if (OnOpenNewWindow) {
                OnOpenNewWindow(url, handled);
            }
        } else if (action == 2) {
            BlockPopupUrl(decoded);
        }
        proceed = false;
    } else if (!linkClicked && m_firstNavigationDone && !AllowOtherNavigation) {
        BlockPopupUrl(decoded);
        proceed = false;
    }
    m_firstNavigationDone = true;
    return proceed;
}

void TPopupBlocker::BlockPopupUrl(const std::string& url) {
    const std::string lowered = vcl::AsciiLowerCase(url);
    const bool known =
        std::any_of(m_blockedSites.begin(), m_blockedSites.end(),
                    [&](const std::string& s) { return vcl::AsciiLowerCase(s) == lowered; });
    // Blanks part the saved list, so an address containing one would come back as two. It is still
    // counted and reported.
    if (!known && url.find_first_of(" \t") == std::string::npos) {
        m_blockedSites.push_back(url);
    }
    ++m_settings.BlockedUrls;
    // Saved before the callback, so a handler that reads the settings sees the new list and count.
    SaveBlockedSites();
    if (OnPopupBlocked) {
        OnPopupBlocked(url, m_settings.BlockedUrls);
    }
}

void TPopupBlocker::SaveBlockedSites() {
    // Keeps the newest entries: with 30 sites, from is 4 and the last 26 are written.
    const std::size_t from =
        m_blockedSites.size() > kKeptSites ? m_blockedSites.size() - kKeptSites : 0;
    std::string joined;
    for (std::size_t i = from; i < m_blockedSites.size(); ++i) {
        if (!m_blockedSites[i].empty()) {
            joined += (joined.empty() ? "" : " ") + m_blockedSites[i];
        }
    }
    m_settings.BlockedSites = joined;
}

}  // namespace Services
