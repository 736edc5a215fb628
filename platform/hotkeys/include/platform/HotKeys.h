// Global hot keys: keys that reach the program wherever the focus is on the desktop. Linux
// desktops offer them only through the desktop portal's global shortcuts on the session bus
// (and there the user confirms the binding); where no such portal answers, none is available.
// UI thread only: the pressed handlers run on the UI thread's event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Modifier bits of a hot key (the original platform's values).
enum : std::uint32_t { kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8 };

class IHotKeyEngine {
public:
    virtual ~IHotKeyEngine() = default;
    // Forgets every key.
    virtual void Clear() = 0;
    // Asks for a key (a virtual key code: letters and digits as their upper-case character);
    // false when it cannot be had, with the reason in LastError().
    virtual bool Add(std::int32_t id, std::uint32_t modifiers, std::uint32_t virtualKey,
                     std::function<void()> pressed) = 0;
    virtual std::string LastError() const = 0;
};

// The desktop's engine: the portal's global shortcuts when the session bus has them.
std::unique_ptr<IHotKeyEngine> CreateDesktopHotKeyEngine();

// The portal's trigger text of a key ("LOGO+C"); empty for a key it cannot name.
std::string PortalTriggerText(std::uint32_t modifiers, std::uint32_t virtualKey);

}  // namespace platform
