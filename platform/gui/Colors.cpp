/*
 * Turns colour values into plain RGB and converts colours to and from text. A system colour
 * carries an index in its low byte; ResolveSystemColor looks it up first among the overrides, then
 * in the application's palette, and uses a fixed colour when no GUI application exists. The
 * palette and the overrides can be changed at run time, so callers should resolve a colour when
 * they need it and not keep the result. In the text direction names are tried before numbers, and
 * a colour without a name is written as hexadecimal.
 */
#include "gui/Colors.h"

#include "gui/SystemColorEvents.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>

namespace gui {
namespace {

struct SystemEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    TColor fallback;  // the classic scheme, used when no application runs
};

// Returns null for an index the table lacks, such as 25. The table is static and never changed, so
// the pointer stays valid. Several indexes share a palette role and differ only in their fallback:
// 4, 10 and 11 all read the active Window colour.
const SystemEntry* SystemEntryOf(int index) {
    using P = QPalette;
    static const std::map<int, SystemEntry> table = {
        {0, {P::Active, P::Button, RGB(212, 208, 200)}},
        {1, {P::Active, P::Window, RGB(58, 110, 165)}},
        {2, {P::Active, P::Highlight, RGB(10, 36, 106)}},
        {3, {P::Active, P::Mid, RGB(128, 128, 128)}},
        {4, {P::Active, P::Window, RGB(212, 208, 200)}},
        {5, {P::Active, P::Base, RGB(255, 255, 255)}},
        {6, {P::Active, P::Shadow, RGB(0, 0, 0)}},
        {7, {P::Active, P::WindowText, RGB(0, 0, 0)}},
        {8, {P::Active, P::Text, RGB(0, 0, 0)}},
        {9, {P::Active, P::HighlightedText, RGB(255, 255, 255)}},
        {10, {P::Active, P::Window, RGB(212, 208, 200)}},
        {11, {P::Active, P::Window, RGB(212, 208, 200)}},
        {12, {P::Active, P::Mid, RGB(128, 128, 128)}},
        {13, {P::Active, P::Highlight, RGB(10, 36, 106)}},
        {14, {P::Active, P::HighlightedText, RGB(255, 255, 255)}},
        {15, {P::Active, P::Button, RGB(212, 208, 200)}},
        {16, {P::Active, P::Dark, RGB(128, 128, 128)}},
        {17, {P::Disabled, P::Text, RGB(128, 128, 128)}},
        {18, {P::Active, P::ButtonText, RGB(0, 0, 0)}},
        {19, {P::Active, P::Text, RGB(212, 208, 200)}},
        {20, {P::Active, P::Light, RGB(255, 255, 255)}},
        {21, {P::Active, P::Shadow, RGB(64, 64, 64)}},
        {22, {P::Active, P::Midlight, RGB(212, 208, 200)}},
        {23, {P::Active, P::ToolTipText, RGB(0, 0, 0)}},
        {24, {P::Active, P::ToolTipBase, RGB(255, 255, 225)}},
        {26, {P::Active, P::Link, RGB(0, 0, 128)}},
        {27, {P::Active, P::Highlight, RGB(166, 202, 240)}},
        {28, {P::Active, P::Mid, RGB(192, 192, 192)}},
        {29, {P::Active, P::Highlight, RGB(49, 106, 197)}},
        {30, {P::Active, P::Window, RGB(212, 208, 200)}},
        {0x82, {P::Active, P::Link, RGB(0, 0, 255)}},
        {0x83, {P::Active, P::LinkVisited, RGB(128, 0, 128)}},
        {0x84, {P::Active, P::Link, RGB(0, 0, 255)}},
    };
    auto it = table.find(index);
    return it == table.end() ? nullptr : &it->second;
}

// The map is created on first use, so it is ready even when a colour is resolved during static
// initialisation elsewhere.
std::map<int, TColor>& Overrides() {
    static std::map<int, TColor> overrides;
    return overrides;
}

struct NamedColor {
    TColor color;
    const char* name;
};

// The array size must match the number of entries. If it were larger, the rest would have null
// names, and IdentToColor would build a string_view from null. Order counts as well: ColorToIdent
// returns the first entry with an equal value.
constexpr std::array<NamedColor, 52> kColorNames = {{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

// The link colours have names of their own in this program's table.
constexpr std::array<NamedColor, 3> kLinkColorNames = {{
    {clHyperlink, "clHyperlink"},
    {clVisitedLink, "clVisitedLink"},
    {clHoverLink, "clHoverLink"},
}};

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Plain colours lose whatever lies above their low 24 bits. For a system colour the override comes
// first, even for an index that is not in the table; an index known to neither gives black.
TColor ResolveSystemColor(TColor color) {
    if (!IsSystemColor(color)) {
        return color & 0xFFFFFF;
    }
    const int index = color & 0xFF;
    auto ov = Overrides().find(index);
    if (ov != Overrides().end()) {
        return ov->second;
    }
    const SystemEntry* entry = SystemEntryOf(index);
    if (entry == nullptr) {
        return clBlack;
    }
    // The palette needs a QGuiApplication. A missing application, or a bare QCoreApplication,
    // leads to the fallback colour.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return entry->fallback;
    }
    const QColor c = QGuiApplication::palette().color(entry->group, entry->role);
    return RGB(c.red(), c.green(), c.blue());
}

// Changes the application palette, so other indexes with the same group and role change too:
// setting index 4 also changes 10 and 11. An override for the index still wins in
// ResolveSystemColor. Returns false for an unknown index or without a GUI application, and then
// changes nothing.
bool SetPaletteSystemColor(int index, TColor rgb) {
    const SystemEntry* entry = SystemEntryOf(index);
    if (entry == nullptr ||
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    // This comes before setPalette, so that whatever it installs is in place when the palette
    // changes.
    detail::InstallSystemColorsWatch();
    QPalette palette = QGuiApplication::palette();
    palette.setColor(entry->group, entry->role,
                     QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    QGuiApplication::setPalette(palette);
    return true;
}

// A negative value removes the override, after which the palette or the fallback applies again.
// The index is not checked against the table; lookups use one byte, so only 0 to 255 can ever be
// found.
void SetSystemColorOverride(int index, TColor rgb) {
    if (rgb < 0) {
        Overrides().erase(index);
    } else {
        Overrides()[index] = rgb;
    }
}

// The whole name must match, but case does not matter: "CLRED" finds clRed, "red" finds nothing.
std::optional<TColor> IdentToColor(std::string_view name) {
    for (const NamedColor& entry : kColorNames) {
        if (EqualsNoCase(entry.name, name)) {
            return entry.color;
        }
    }
    for (const NamedColor& entry : kLinkColorNames) {
        if (EqualsNoCase(entry.name, name)) {
            return entry.color;
        }
    }
    return std::nullopt;
}

// Compares the value as it stands and does not resolve it, so a system colour gets its own name
// and not that of the colour it currently shows.
std::optional<std::string> ColorToIdent(TColor color) {
    for (const NamedColor& entry : kColorNames) {
        if (entry.color == color) {
            return std::string(entry.name);
        }
    }
    for (const NamedColor& entry : kLinkColorNames) {
        if (entry.color == color) {
            return std::string(entry.name);
        }
    }
    return std::nullopt;
}

std::optional<TColor> StringToColor(std::string_view text) {
    if (auto named = IdentToColor(text)) {
        return named;
    }
    // A number as the run-time's integer conversion reads it: optional sign, then decimal,
    // "$" or "0x" hexadecimal; the whole text must be used and fit 32 bits.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // No digits are left after the sign or prefix, which covers an empty text, "-", "$" and "0x".
    if (i >= text.size()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (base == 16 && ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else if (base == 16 && ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        // For "$1F" it goes 1, then 1 * 16 + 15 = 31.
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    // Decimal numbers must fit a signed 32-bit integer: 2147483647 is accepted, 2147483648 only
    // with a minus sign. Hexadecimal may use all 32 bits, so "$FFFFFFFF" is read as -1.
    if (base == 10 && !negative && value > 0x7FFFFFFFull) {
        return std::nullopt;
    }
    if (base == 10 && negative && value > 0x80000000ull) {
        return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    // The negation is done unsigned, where wrapping is defined: "-5" becomes 0xFFFFFFFB, which is
    // -5 as a TColor.
    return static_cast<TColor>(negative ? 0u - bits : bits);
}

std::string ColorToString(TColor color) {
    if (auto name = ColorToIdent(color)) {
        return *name;
    }
    static const char* const digits = "0123456789ABCDEF";
    std::string out = "$";
    // Writes all eight digits from the highest down, so 255 without a name would be "$000000FF".
    // The unsigned cast gives negative values their bit pattern, and StringToColor reads the
    // result back to the same value.
    for (int shift = 28; shift >= 0; shift -= 4) {
        out += digits[(static_cast<std::uint32_t>(color) >> shift) & 0xF];
    }
    return out;
}

}  // namespace gui
