// The controls of option pages and wizard pages: the link label with hot tracking, the check
// box and radio button of the page family (word-wrapped captions), the group box with its
// header band, and the link hover colour.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Forms.h"

namespace toolkit {

// The system colour of a link under the pointer; ColorToRGB gives the hover colour.
constexpr std::uint32_t clHyperlinkHover = 0x80000084;
// The hover colour (0x00BBGGRR): blue unless the desktop gives one.
std::uint32_t HyperlinkHoverColor();
// The normal link colour (blue).
constexpr std::uint32_t kLinkColor = 0x00FF0000;

class THyperLink : public platform::forms::TLabel {
public:
    THyperLink(platform::forms::TContainer* parent, const std::string& caption);
    std::uint32_t LinkColor = kLinkColor;
    bool Hottrack = true;
    // While the pointer is over the link (tests read it).
    bool Hot() const { return m_hot; }

private:
    bool m_hot = false;
};

class TCheckBox95 : public platform::forms::TCheckBox {
public:
    TCheckBox95(platform::forms::TContainer* parent, const std::string& caption)
        : TCheckBox(parent, caption, false) {}
};

class TRadioButton95 : public platform::forms::TCheckBox {
public:
    TRadioButton95(platform::forms::TContainer* parent, const std::string& caption)
        : TCheckBox(parent, caption, true) {}
};

// A group box with a header band of HeaderGradientHeight pixels; its children lie below it.
class TZemGroupBox2004 : public platform::forms::TContainer {
public:
    TZemGroupBox2004(platform::forms::TContainer* parent, const std::string& caption);
    static constexpr std::int32_t HeaderGradientHeight = 20;
    // The first line below the header.
    std::int32_t ClientTop() const { return HeaderGradientHeight + 4; }

private:
    platform::forms::TContainer m_header;
    platform::forms::TLabel m_caption;
};

}  // namespace toolkit
