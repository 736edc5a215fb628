#include "toolkit/controls/OptionControls.h"

namespace toolkit {

std::uint32_t HyperlinkHoverColor() {
    // No desktop here keeps a hover colour of its own.
    return 0x00FF0000;
}

THyperLink::THyperLink(platform::forms::TContainer* parent, const std::string& caption)
    : TLabel(parent, caption) {
    SetTextColor(LinkColor);
    SetUnderline(true);
    SetHandCursor(true);
    onHover = [this](bool inside) {
        m_hot = inside && Hottrack;
        SetTextColor(m_hot ? HyperlinkHoverColor() : LinkColor);
        SetUnderline(true);
    };
}

TZemGroupBox2004::TZemGroupBox2004(platform::forms::TContainer* parent, const std::string& caption)
    : TContainer(parent), m_header(this), m_caption(&m_header, caption) {
    // The header band: a light band with the caption in bold.
    m_header.SetColor(0x00F0E0D0);
    m_caption.SetBold(true);
    // As wide as any page: the box clips it to its own width.
    m_header.SetBounds(0, 0, 4000, HeaderGradientHeight);
    m_caption.SetBounds(8, 3, 3990, HeaderGradientHeight - 4);
    SetCaption(caption);
}

}  // namespace toolkit
