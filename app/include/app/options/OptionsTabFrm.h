// The options dialog: one tab per registered option page; a page loads the first time its tab
// is shown, every loaded page is checked (last to first) at OK and saved when the dialog closes
// with OK; the last tab chosen is remembered for the process. Also the confirmation dialog with
// its do-not-show-again box and the refresh notice.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "toolkit/controls/OptionManager.h"

namespace App {

class TOptionsTabFrm : public toolkit::TBaseOptionsFrm {
public:
    TOptionsTabFrm();
    ~TOptionsTabFrm() override;

    void ShowPage() override;
    // What the dialog holds once shown (tests).
    std::int32_t PageCount() const { return static_cast<std::int32_t>(m_pages.size()); }
    toolkit::IOptionPage& Page(std::int32_t index) {
        return *m_pages.at(static_cast<std::size_t>(index));
    }
    platform::forms::TTabBar& Tabs() { return m_tabs; }
    platform::forms::TButton& OkButton() { return m_ok; }
    platform::forms::TButton& CancelButton() { return m_cancel; }
    // The box the pages scroll in (null when they fit the screen).
    platform::forms::TScrollBox* ScrollBox() { return m_scrollBox.get(); }
    // Checks every loaded page (last to first; the first refusal stops and shows its page),
    // then saves them and closes the dialog with OK. False when a page refused.
    bool ApplyOptions();
    // The dialog being shown (null when none).
    static TOptionsTabFrm* Shown();
    // The tab chosen last in this process (-1 before the first dialog).
    static std::int32_t RememberedTab();
    static void ForgetRememberedTab();

protected:
    // The height of a header above the tabs (0: none), and its layout at the dialog's width.
    virtual std::int32_t HeaderHeight() const { return 0; }
    virtual void LayOutHeader(std::int32_t /*width*/) {}

private:
    void FormShow();
    void TabChange();
    void OkClick();
    void FormHide();

    platform::forms::TTabBar m_tabs;
    platform::forms::TContainer m_optionPanel;
    platform::forms::TButton m_ok;
    platform::forms::TButton m_cancel;
    std::vector<std::unique_ptr<toolkit::IOptionPage>> m_pages;
    // Holds the page panel when the pages are taller than the screen allows.
    std::unique_ptr<platform::forms::TScrollBox> m_scrollBox;
};

// The dialog as the main window opens it: a branded header above the tabs, the logo at its
// own size (at most 150 pixels high) and the background stretched over the rest.
class TActiveOptionsTabFrm : public TOptionsTabFrm {
public:
    // 0xAARRGGBB pixels, row after row.
    struct TPicture {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint32_t> pixels;
    };
    TActiveOptionsTabFrm();
    // An empty picture is ignored.
    void SetHeaderBackground(const TPicture& picture);
    void SetHeaderImage(const TPicture& picture);

    platform::forms::TContainer HeaderContainer;
    platform::forms::TImage HeaderImage;
    platform::forms::TImage HeaderBGImage;

protected:
    std::int32_t HeaderHeight() const override { return m_headerHeight; }
    void LayOutHeader(std::int32_t width) override;

private:
    std::vector<std::uint32_t> CroppedImage(std::int32_t width) const;

    TPicture m_image;
    TPicture m_background;
    std::int32_t m_headerHeight = 0;
};

// A picture of the brand's folder by name ("HEADER_LOGO_OPTIONS": a .png, .bmp or .jpg file of
// that name); empty when there is none.
TActiveOptionsTabFrm::TPicture LoadBrandedPicture(const std::string& name);

// The confirmation dialog's kinds and buttons.
enum class TDialogType { kWarning, kError, kInformation, kConfirmation, kCustom };
enum class TDialogButtons { kYesNo, kOk, kOther };
// The confirmation window: the icon of its type, the wrapped message, the do-not-show-again box
// (shown where the caller keeps its answer) and Yes and No, or OK.
class TConfirmationFrm : public platform::forms::TForm {
public:
    TConfirmationFrm(const std::string& message, TDialogType type, TDialogButtons buttons,
                     const std::string& caption, const std::string& checkBoxText, bool askAgainBox);
    platform::forms::TImage DlgIcon;
    platform::forms::TLabel MsgLbl;
    platform::forms::TCheckBox DontAskBox;
    platform::forms::TButton YesBtn;
    platform::forms::TButton NoBtn;
    platform::forms::TButton OkBtn;
};

// The modal result (mrYes, mrNo, mrOk; mrCancel when the buttons are not shown); the flag
// becomes the check box's state (false when no dialog was shown). Centred on the screen, above
// the other windows, with the icon of its type.
std::int32_t ShowConfirmationDlg(const std::string& message, TDialogType type,
                                 TDialogButtons buttons, const std::string& caption,
                                 const std::string& checkBoxText, bool& dontShowAgain);
// The same without the do-not-show-again box, for a question whose answer nothing keeps.
std::int32_t ShowConfirmationDlg(const std::string& message, TDialogType type,
                                 TDialogButtons buttons, const std::string& caption = {});
// While ShowRefreshNowWarning is on: says the results follow once the options close.
void ShowRefreshNowNotice();

}  // namespace App
