#include "app/options/OptionsTabFrm.h"

#include <algorithm>

#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "platform/Image.h"

namespace App {

namespace forms = platform::forms;

namespace {

std::int32_t g_rememberedTab = -1;

constexpr std::int32_t kMargin = 8;
constexpr std::int32_t kButtonWidth = 80;
constexpr std::int32_t kButtonHeight = 26;
constexpr std::int32_t kMinPage = 300;

}  // namespace

namespace {
// The dialog being shown (one at a time: the dialog is modal).
TOptionsTabFrm* g_shown = nullptr;
}  // namespace

TOptionsTabFrm::TOptionsTabFrm()
    : m_tabs(this), m_optionPanel(this), m_ok(this, "OK"), m_cancel(this, "Cancel") {
    SetCaption("Options");
    SetPosition(TPosition::kOwnerCenter);
    m_ok.SetDefault(true);
    m_ok.onClick = [this] { OkClick(); };
    m_cancel.onClick = [this] { EndModal(forms::mrCancel); };
    onShow = [this] { FormShow(); };
    m_tabs.onChange = [this] { TabChange(); };
    // Ctrl+Tab and Ctrl+Shift+Tab walk the tabs round.
    onKey = [this](std::int32_t key, bool ctrl, bool shift) {
        if (key != 9 || !ctrl || m_tabs.Count() == 0) {
            return false;
        }
        const std::int32_t count = m_tabs.Count();
        m_tabs.SetIndex((m_tabs.Index() + (shift ? count - 1 : 1)) % count);
        TabChange();
        return true;
    };
}

TOptionsTabFrm::~TOptionsTabFrm() {
    if (g_shown == this) {
        g_shown = nullptr;
    }
    // The pages' panels live in the page panel: they go first, and the page panel leaves a
    // scroll box before the box goes.
    m_pages.clear();
    if (m_scrollBox != nullptr) {
        m_optionPanel.SetParent(this);
    }
}

std::int32_t TOptionsTabFrm::RememberedTab() {
    return g_rememberedTab;
}

void TOptionsTabFrm::ForgetRememberedTab() {
    g_rememberedTab = -1;
}

void TOptionsTabFrm::FormShow() {
    g_shown = this;
    if (OptionManager == nullptr) {
        return;
    }
    forms::TBusyCursor busy;
    std::int32_t width = kMinPage;
    std::int32_t height = kMinPage;
    m_pages.clear();
    for (std::int32_t i = 0; i < OptionManager->Count(); ++i) {
        const toolkit::TOptionPageClass& pageClass = OptionManager->GetFrameClass(i);
        if (pageClass.name.empty() || !pageClass.create) {
            continue;
        }
        m_tabs.AddTab(OptionManager->GetCaption(i));
        std::unique_ptr<toolkit::IOptionPage> page = pageClass.create(&m_optionPanel);
        width = std::max(width, page->DesignWidth());
        height = std::max(height, page->DesignHeight());
        page->Panel().SetVisible(false);
        page->Panel().SetEnabled(false);
        m_pages.push_back(std::move(page));
    }
    // Below a header, the tabs start 5 pixels under it; as many rows of tabs as the width needs.
    const std::int32_t header = HeaderHeight();
    const std::int32_t tabsTop = header > 0 ? header + 5 : kMargin;
    m_tabs.SetBounds(kMargin, tabsTop, width, 1);
    const std::int32_t tabHeight = m_tabs.TabHeight();
    m_tabs.SetBounds(kMargin, tabsTop, width, tabHeight);
    for (auto& page : m_pages) {
        page->Panel().SetBounds(0, 0, width, height);
    }
    // Taller than the work area: the pages scroll in a box as high as the screen allows.
    const std::int32_t chrome = tabsTop + tabHeight + 2 * kMargin + kButtonHeight + kMargin;
    std::int32_t clientWidth = width + 2 * kMargin;
    std::int32_t panelHeight = height;
    if (chrome + height > MaxClientHeight()) {
        panelHeight = std::max<std::int32_t>(100, MaxClientHeight() - chrome);
        const std::int32_t boxWidth = width + 20 + forms::TScrollBox::ScrollBarWidth();
        m_scrollBox = std::make_unique<forms::TScrollBox>(this);
        m_scrollBox->SetBounds(kMargin, tabsTop + tabHeight, boxWidth, panelHeight);
        m_scrollBox->SetContentSize(width + 20, height + 20);
        m_optionPanel.SetParent(m_scrollBox.get());
        m_optionPanel.SetBounds(10, 10, width, height);
        clientWidth = boxWidth + 2 * kMargin;
    } else {
        m_optionPanel.SetBounds(kMargin, tabsTop + tabHeight, width, height);
    }
    LayOutHeader(clientWidth);
    const std::int32_t right = clientWidth - kMargin;
    const std::int32_t buttonsTop = tabsTop + tabHeight + panelHeight + kMargin;
    m_ok.SetBounds(right - 2 * kButtonWidth - kMargin, buttonsTop, kButtonWidth, kButtonHeight);
    m_cancel.SetBounds(right - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
    SetClientSize(clientWidth, buttonsTop + kButtonHeight + kMargin);
    if (m_tabs.Count() == 0) {
        return;
    }
    std::int32_t selected = -1;
    if (!ActivePageClass.name.empty()) {
        std::int32_t tab = 0;
        for (std::int32_t i = 0; i < OptionManager->Count(); ++i) {
            const toolkit::TOptionPageClass& pageClass = OptionManager->GetFrameClass(i);
            if (pageClass.name.empty() || !pageClass.create) {
                continue;
            }
            if (pageClass == ActivePageClass) {
                selected = tab;
                break;
            }
            ++tab;
        }
    } else if (g_rememberedTab >= 0 && g_rememberedTab < m_tabs.Count()) {
        selected = g_rememberedTab;
    }
    m_tabs.SetIndex(selected < 0 ? 0 : selected);
    TabChange();
}

void TOptionsTabFrm::TabChange() {
    const std::int32_t index = m_tabs.Index();
    if (index < 0 || index >= PageCount()) {
        return;
    }
    toolkit::IOptionPage& page = Page(index);
    if (!page.GetLoaded()) {
        page.LoadOptions();
        page.SetLoaded(true);
    }
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        if (i != index) {
            Page(i).Panel().SetVisible(false);
            Page(i).Panel().SetEnabled(false);
        }
    }
    page.Panel().SetVisible(true);
    page.Panel().SetEnabled(true);
    page.Panel().BringToFront();
    g_rememberedTab = index;
}

void TOptionsTabFrm::ShowPage() {
    if (PageIndex >= 0 && PageIndex < m_tabs.Count()) {
        m_tabs.SetIndex(PageIndex);
        TabChange();
    }
}

void TOptionsTabFrm::OkClick() {
    ApplyOptions();
}

bool TOptionsTabFrm::ApplyOptions() {
    for (std::int32_t i = PageCount() - 1; i >= 0; --i) {
        PageIndex = i;
        if (Page(i).GetLoaded() && !Page(i).ValidateOptions()) {
            ShowPage();
            PageIndex = -1;
            return false;
        }
    }
    PageIndex = -1;
    FormHide();
    EndModal(forms::mrOk);
    return true;
}

TOptionsTabFrm* TOptionsTabFrm::Shown() {
    return g_shown;
}

void TOptionsTabFrm::FormHide() {
    m_ok.SetEnabled(false);
    m_cancel.SetEnabled(false);
    forms::TBusyCursor busy;
    for (std::int32_t i = PageCount() - 1; i >= 0; --i) {
        Page(i).SaveOptions();
    }
}

TConfirmationFrm::TConfirmationFrm(const std::string& message, TDialogType type,
                                   TDialogButtons buttons, const std::string& caption,
                                   const std::string& checkBoxText, bool askAgainBox)
    : DlgIcon(this),
      MsgLbl(this, message),
      DontAskBox(this, checkBoxText.empty() ? "Do not show this message again" : checkBoxText),
      YesBtn(this, "&Yes"),
      NoBtn(this, "&No"),
      OkBtn(this, "OK") {
    SetPosition(TPosition::kScreenCenter);
    SetStayOnTop(true);
    // The standard caption and icon of each type (the custom type: the application's title,
    // no icon).
    using TIcon = forms::TImage::TStandardIcon;
    struct TLook {
        TDialogType type;
        const char* title;
        TIcon icon;
    };
    static constexpr TLook kLooks[] = {
        {TDialogType::kWarning, "Warning", TIcon::kWarning},
        {TDialogType::kError, "Error", TIcon::kError},
        {TDialogType::kInformation, "Information", TIcon::kInformation},
        {TDialogType::kConfirmation, "Confirm", TIcon::kQuestion},
    };
    std::string title =
        caption.empty() ? GetBrandingConfigLine(kBrandingAppTitle, kProductName) : caption;
    TIcon icon = TIcon::kNone;
    for (const TLook& look : kLooks) {
        if (look.type == type) {
            title = caption.empty() ? look.title : caption;
            icon = look.icon;
        }
    }
    SetCaption(title);
    DlgIcon.SetBounds(16, 16, 32, 32);
    DlgIcon.SetStandardIcon(icon);
    DlgIcon.SetVisible(icon != forms::TImage::TStandardIcon::kNone);
    const std::int32_t textLeft = icon != forms::TImage::TStandardIcon::kNone ? 60 : 16;
    const std::int32_t textWidth = 376 - textLeft;
    MsgLbl.SetWordWrap(true);
    MsgLbl.SetBounds(textLeft, 16, textWidth, 40);
    const std::int32_t textHeight = std::max<std::int32_t>(40, MsgLbl.TextHeight() + 3);
    MsgLbl.SetBounds(textLeft, 16, textWidth, textHeight);
    std::int32_t bottom = 16 + textHeight + 10;
    // The box shows only where the caller keeps its answer, on a line of its own.
    DontAskBox.SetBounds(16, bottom, 360, 24);
    DontAskBox.SetVisible(askAgainBox);
    if (askAgainBox) {
        bottom += 30;
    }
    YesBtn.SetBounds(216, bottom, 76, 26);
    NoBtn.SetBounds(300, bottom, 76, 26);
    OkBtn.SetBounds(300, bottom, 76, 26);
    YesBtn.onClick = [this] { EndModal(forms::mrYes); };
    NoBtn.onClick = [this] { EndModal(forms::mrNo); };
    OkBtn.onClick = [this] { EndModal(forms::mrOk); };
    const bool yesNo = buttons == TDialogButtons::kYesNo;
    YesBtn.SetVisible(yesNo);
    NoBtn.SetVisible(yesNo);
    OkBtn.SetVisible(!yesNo);
    (yesNo ? YesBtn : OkBtn).SetDefault(true);
    onShow = [this, yesNo] { (yesNo ? YesBtn : OkBtn).SetFocus(); };
    SetClientSize(392, bottom + 26 + 10);
}

namespace {

std::int32_t RunConfirmation(const std::string& message, TDialogType type, TDialogButtons buttons,
                             const std::string& caption, const std::string& checkBoxText,
                             bool* dontShowAgain) {
    if (buttons == TDialogButtons::kOther) {
        if (dontShowAgain != nullptr) {
            *dontShowAgain = false;
        }
        return forms::mrCancel;
    }
    TConfirmationFrm form(message, type, buttons, caption, checkBoxText, dontShowAgain != nullptr);
    form.DontAskBox.SetChecked(dontShowAgain != nullptr && *dontShowAgain);
    const std::int32_t result = form.ShowModal();
    if (dontShowAgain != nullptr) {
        *dontShowAgain = form.DontAskBox.Checked();
    }
    return result;
}

}  // namespace

std::int32_t ShowConfirmationDlg(const std::string& message, TDialogType type,
                                 TDialogButtons buttons, const std::string& caption,
                                 const std::string& checkBoxText, bool& dontShowAgain) {
    return RunConfirmation(message, type, buttons, caption, checkBoxText, &dontShowAgain);
}

std::int32_t ShowConfirmationDlg(const std::string& message, TDialogType type,
                                 TDialogButtons buttons, const std::string& caption) {
    return RunConfirmation(message, type, buttons, caption, std::string(), nullptr);
}

void ShowRefreshNowNotice() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    if (!user.GetBoolean(UserKeys::ShowRefreshNowWarning)) {
        return;
    }
    bool dontShow = false;
    ShowConfirmationDlg("The results are updated once you close the options window.",
                        TDialogType::kInformation, TDialogButtons::kOk, std::string(),
                        std::string(), dontShow);
    user.SetBoolean(UserKeys::ShowRefreshNowWarning, !dontShow);
}

}  // namespace App

namespace App {

namespace {

constexpr std::int32_t kMaxHeaderHeight = 150;

// The picture scaled to width x height (nearest pixel), as a stretched picture shows it.
std::vector<std::uint32_t> Stretched(const TActiveOptionsTabFrm::TPicture& picture,
                                     std::int32_t width, std::int32_t height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t sx = x * picture.width / width;
            const std::int32_t sy = y * picture.height / height;
            pixels[static_cast<std::size_t>(y) * width + x] =
                picture.pixels[static_cast<std::size_t>(sy) * picture.width + sx];
        }
    }
    return pixels;
}

bool Valid(const TActiveOptionsTabFrm::TPicture& picture) {
    return picture.width > 0 && picture.height > 0 &&
           picture.pixels.size() ==
               static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

}  // namespace

TActiveOptionsTabFrm::TActiveOptionsTabFrm()
    : HeaderContainer(this), HeaderImage(&HeaderContainer), HeaderBGImage(&HeaderContainer) {
    HeaderContainer.SetVisible(false);
}

void TActiveOptionsTabFrm::SetHeaderBackground(const TPicture& picture) {
    if (Valid(picture)) {
        m_background = picture;
    }
}

void TActiveOptionsTabFrm::SetHeaderImage(const TPicture& picture) {
    if (!Valid(picture)) {
        return;
    }
    m_image = picture;
    m_headerHeight = std::min(picture.height, kMaxHeaderHeight);
    HeaderContainer.SetVisible(true);
}

void TActiveOptionsTabFrm::LayOutHeader(std::int32_t width) {
    if (m_headerHeight == 0) {
        return;
    }
    HeaderContainer.SetBounds(0, 0, width, m_headerHeight);
    const std::int32_t imageWidth = std::min(m_image.width, width);
    HeaderImage.SetBounds(0, 0, imageWidth, m_headerHeight);
    HeaderImage.SetPicture(imageWidth, m_headerHeight, CroppedImage(imageWidth));
    const std::int32_t rest = width - imageWidth;
    HeaderBGImage.SetVisible(rest > 0 && Valid(m_background));
    if (rest > 0 && Valid(m_background)) {
        HeaderBGImage.SetBounds(imageWidth, 0, rest, m_headerHeight);
        HeaderBGImage.SetPicture(rest, m_headerHeight,
                                 Stretched(m_background, rest, m_headerHeight));
    }
}

std::vector<std::uint32_t> TActiveOptionsTabFrm::CroppedImage(std::int32_t width) const {
    // The logo at its own size, its top rows when it is higher than the header.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(m_headerHeight));
    for (std::int32_t y = 0; y < m_headerHeight; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            pixels[static_cast<std::size_t>(y) * width + x] =
                m_image.pixels[static_cast<std::size_t>(y) * m_image.width + x];
        }
    }
    return pixels;
}

TActiveOptionsTabFrm::TPicture LoadBrandedPicture(const std::string& name) {
    TActiveOptionsTabFrm::TPicture picture;
    platform::Image image;
    for (const char* extension : {".png", ".bmp", ".jpg"}) {
        if (image.LoadFile(GetBrandingFolder() + name + extension)) {
            break;
        }
    }
    if (image.IsNull()) {
        return picture;
    }
    picture.width = image.Width();
    picture.height = image.Height();
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) *
                           static_cast<std::size_t>(picture.height));
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            picture.pixels.push_back(image.Pixel(x, y));
        }
    }
    return picture;
}

}  // namespace App
