// The system's colour-change event: the desktop's colour scheme or theme switched, which Qt
// reports as a change of the application palette. Listeners are told once per change.
// UI thread only (the palette and its events belong to it).
#pragma once

#include <cstdint>
#include <functional>

#include "gui/Colors.h"

namespace gui {

// Calls its handler each time the system colours change, until it is destroyed. A handler may
// create or destroy listeners, itself included.
class TSystemColorsListener {
public:
    explicit TSystemColorsListener(std::function<void()> onChange);
    ~TSystemColorsListener();
    TSystemColorsListener(const TSystemColorsListener&) = delete;
    TSystemColorsListener& operator=(const TSystemColorsListener&) = delete;

private:
    std::uint64_t id_;
};

// Gives a system colour index (clWindow's 5, clGradientActiveCaption's 27...) another colour in
// the application palette, as a switch of the colour scheme does; the change event follows when
// the palette changed. False when no application runs or the index has no palette colour.
bool SetPaletteSystemColor(int index, TColor rgb);

namespace detail {
// Watches the application's palette changes (once an application exists).
void InstallSystemColorsWatch();
}  // namespace detail

}  // namespace gui
