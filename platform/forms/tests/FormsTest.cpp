// The dialog controls as a test's hand uses them: clicks, radio groups, the report list, tabs,
// and modal runs ended by the driver, the close query and Escape.
#include "platform/Forms.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "gui/Screen.h"

namespace platform::forms {
namespace {

class FormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "forms_tests";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) {
            // No display is needed (or used) by the tests.
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            new QApplication(argc, argv);
        }
    }
    void TearDown() override { SetModalDriver(nullptr); }
};

TEST_F(FormsTest, ClicksOfCheckBoxesAndRadioButtons) {
    TForm form;
    TCheckBox box(&form, "box");
    TCheckBox first(&form, "first", true);
    TCheckBox second(&form, "second", true);
    int clicks = 0;
    box.onClick = [&] { ++clicks; };
    box.Click();
    EXPECT_TRUE(box.Checked());
    box.Click();
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks, 2);
    // Setting the state is no click.
    box.SetChecked(true);
    EXPECT_EQ(clicks, 2);
    first.Click();
    second.Click();
    EXPECT_FALSE(first.Checked());
    EXPECT_TRUE(second.Checked());
    second.SetChecked(false);
    EXPECT_FALSE(second.Checked());
    box.SetEnabled(false);
    box.Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(box.Checked());
}

TEST_F(FormsTest, ReportListRowsAndSelection) {
    TForm form;
    TListView list(&form);
    list.SetColumns({{"Folder", 200}, {"Types", 100}});
    list.AddRow({"/a/", "all"});
    list.AddRow({"/b/", "none"});
    list.InsertRow(0, {"/0/", "music"});
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Row(0), (std::vector<std::string>{"/0/", "music"}));
    EXPECT_EQ(list.Selected(), -1);
    int selections = 0;
    list.onSelect = [&] { ++selections; };
    list.SetSelected(2);
    EXPECT_EQ(list.Selected(), 2);
    EXPECT_GE(selections, 1);
    list.DeleteRow(2);
    EXPECT_EQ(list.RowCount(), 2);
    list.SetRow(1, {"/c/", "videos"});
    EXPECT_EQ(list.Row(1)[0], "/c/");
}

TEST_F(FormsTest, ModalRunsEndByTheDriverTheCloseQueryAndEscape) {
    struct Case {
        const char* what;
        std::function<void(TForm&)> hand;
        bool allowClose;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"OK", [](TForm& f) { f.EndModal(mrOk); }, true, mrOk},
        {"nothing done", [](TForm&) {}, true, mrCancel},
        {"Escape", [](TForm& f) { f.PressKey(27); }, true, mrCancel},
        {"Escape refused, then yes",
         [](TForm& f) {
             f.PressKey(27);
             EXPECT_EQ(f.ModalResult(), mrNone);
             f.EndModal(mrYes);
         },
         false, mrYes},
    };
    for (const Case& c : cases) {
        TForm form;
        bool shown = false;
        form.onShow = [&] { shown = true; };
        form.onCloseQuery = [&] { return c.allowClose; };
        SetModalDriver(c.hand);
        EXPECT_EQ(form.ShowModal(), c.expected) << c.what;
        EXPECT_TRUE(shown) << c.what;
        EXPECT_FALSE(form.IsModal()) << c.what;
    }
}

// Nobody would close a form on a display that nobody sees: it is not shown and takes Cancel at
// once (without the mark, a modal run with no driver would wait for ever).
TEST_F(FormsTest, AModalFormOnAnUnseenDisplayTakesCancelAtOnce) {
    gui::SetDisplayUnseen(true);
    TForm form;
    form.SetCaption("Options");
    bool shown = false;
    form.onShow = [&] { shown = true; };
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.IsModal());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(DisplayAvailable());
    // A form that ends by itself (a progress window) needs nobody: it still runs there.
    TForm progress;
    progress.closesItself = true;
    progress.onShow = [&progress] { progress.EndModal(mrOk); };
    EXPECT_EQ(progress.ShowModal(), mrOk);
    gui::SetDisplayUnseen(false);
}

TEST_F(FormsTest, TabsEditsAndButtons) {
    TForm form;
    TTabBar tabs(&form);
    tabs.AddTab("one");
    tabs.AddTab("two");
    int changes = 0;
    tabs.onChange = [&] { ++changes; };
    tabs.SetIndex(1);
    EXPECT_EQ(changes, 0);
    tabs.Choose(0);
    EXPECT_EQ(tabs.Index(), 0);
    EXPECT_EQ(changes, 1);
    TEdit edit(&form);
    std::string seen;
    edit.onChange = [&] { seen = edit.Text(); };
    edit.Type("caf\xc3\xa9");
    EXPECT_EQ(seen, "caf\xc3\xa9");
    TButton button(&form, "Go");
    int pressed = 0;
    button.onClick = [&] { ++pressed; };
    button.Click();
    button.SetVisible(false);
    button.Click();
    EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace platform::forms

namespace platform::forms {
namespace {

TEST_F(FormsTest, ATimerTicksOnlyWhileEnabledAndAForeignWindowSitsInItsContainer) {
    TTimer timer(100);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    timer.Fire();
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(ticks, 1);

    TForm form;
    TContainer host(&form);
    host.SetBounds(10, 10, 200, 100);
    // A window of another module: it keeps owning it and frees it before the host goes.
    auto* foreign = new QWidget();
    PlaceNativeWidget(foreign, &host, 5, 6, 50, 40);
    EXPECT_EQ(foreign->parentWidget(), static_cast<QWidget*>(host.NativeWidget()));
    EXPECT_EQ(foreign->geometry(), QRect(5, 6, 50, 40));
    EXPECT_FALSE(foreign->isHidden());
    delete foreign;
}

}  // namespace
}  // namespace platform::forms

namespace platform::forms {
namespace {

// A coloured label (a link) kept its colour when disabled and still looked clickable.
TEST_F(FormsTest, ADisabledColouredLabelIsDrawnInTheDisabledGrey) {
    TForm form;
    TLabel link(&form, "link");
    link.SetTextColor(0x00FF0000);
    EXPECT_EQ(link.DrawnTextColor(), 0x00FF0000u);
    link.SetEnabled(false);
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_EQ(link.DrawnTextColor(), static_cast<std::uint32_t>(grey.red()) |
                                         (static_cast<std::uint32_t>(grey.green()) << 8) |
                                         (static_cast<std::uint32_t>(grey.blue()) << 16));
    EXPECT_NE(link.DrawnTextColor(), 0x00FF0000u);
    EXPECT_EQ(link.TextColor(), 0x00FF0000u);
}

}  // namespace
}  // namespace platform::forms

namespace platform::forms {
namespace {

TEST_F(FormsTest, APanelTakesABevelAGroupBoxKeepsItsFrame) {
    TForm form;
    TContainer panel(&form);
    TContainer group(&form, true);
    EXPECT_FALSE(panel.Bevel());
    panel.SetBounds(0, 0, 100, 50);
    const std::int32_t plainWidth = panel.ClientWidth();
    panel.SetBevel(true);
    EXPECT_TRUE(panel.Bevel());
    EXPECT_LT(panel.ClientWidth(), plainWidth);
    group.SetBevel(true);
    EXPECT_FALSE(group.Bevel());
    panel.SetBevel(false);
    EXPECT_FALSE(panel.Bevel());
}

TEST_F(FormsTest, AColourSampleDrawsItsFrameAndFillAndReportsClicksAndTheSpaceBar) {
    TForm form;
    form.SetClientSize(60, 40);
    TColorSample sample(&form);
    sample.SetBounds(10, 10, 16, 16);
    sample.SetColor(0x00FF0000);      // blue
    sample.SetLineColor(0x000000FF);  // red
    int activated = 0;
    sample.onActivate = [&] { ++activated; };
    sample.Click();
    sample.PressSpace();
    EXPECT_EQ(activated, 2);
    sample.SetEnabled(false);
    sample.Click();
    sample.PressSpace();
    EXPECT_EQ(activated, 2);
    sample.SetEnabled(true);
    const QImage image = static_cast<QWidget*>(sample.NativeWidget())->grab().toImage();
    ASSERT_EQ(image.width(), 16);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(8, 8), QColor(0, 0, 255));
    EXPECT_EQ(sample.Color(), 0x00FF0000u);
}

TEST_F(FormsTest, TheColourDialogDriverAnswersAndKeepsAtMostSixteenCustomColours) {
    SetColorDialogDriver([](std::uint32_t& color, std::vector<std::uint32_t>& custom) {
        EXPECT_EQ(custom.size(), 16u);
        color = 0xFF00FF00;  // the high byte is no colour
        custom.assign(20, 0x00010203);
        return true;
    });
    std::uint32_t color = 0x00112233;
    std::vector<std::uint32_t> custom(18, 0x00445566);
    EXPECT_TRUE(ChooseColor(color, custom));
    EXPECT_EQ(color, 0x0000FF00u);
    EXPECT_EQ(custom, std::vector<std::uint32_t>(16, 0x00010203));
    SetColorDialogDriver([](std::uint32_t& color, std::vector<std::uint32_t>& custom) {
        color = 1;
        custom.clear();
        return false;
    });
    color = 0x00112233;
    EXPECT_FALSE(ChooseColor(color, custom));
    EXPECT_EQ(color, 0x00112233u);
    EXPECT_EQ(custom.size(), 16u);
    SetColorDialogDriver(nullptr);
}

// A form that sizes itself when it shows is placed at its final size: centred on its owner
// (or the screen), and moved back inside the work area where the centre would push it out.
TEST_F(FormsTest, AFormIsCentredOnItsOwnerAtItsFinalSizeInsideTheWorkArea) {
    SetWorkAreaForTests(0, 0, 1024, 768);
    struct Case {
        const char* what;
        TForm::TPosition position;
        QRect owner;  // empty: none
        int centreX;  // where the frame's centre would go, before the work area has its say
        int centreY;
    };
    const Case cases[] = {
        {"on the owner", TForm::TPosition::kOwnerCenter, QRect(100, 100, 600, 400), 400, 300},
        {"owner at the right edge", TForm::TPosition::kOwnerCenter, QRect(800, 500, 200, 200), 900,
         600},
        {"owner off the top left", TForm::TPosition::kOwnerCenter, QRect(-400, -300, 300, 200),
         -250, -200},
        {"no owner: the screen", TForm::TPosition::kOwnerCenter, QRect(), 512, 384},
        {"on the screen", TForm::TPosition::kScreenCenter, QRect(100, 100, 600, 400), 512, 384},
    };
    for (const Case& c : cases) {
        QWidget owner;
        owner.setGeometry(c.owner);
        TForm form;
        // Small until it shows, as the dialogs are.
        form.SetClientSize(100, 50);
        form.SetPosition(c.position);
        form.SetOwnerWindow(c.owner.isEmpty() ? nullptr : &owner);
        form.onShow = [&form] { form.SetClientSize(300, 200); };
        std::int32_t left = -1;
        std::int32_t top = -1;
        std::int32_t width = 0;
        std::int32_t height = 0;
        SetModalDriver([&](TForm& shown) {
            shown.FrameRect(left, top, width, height);
            shown.EndModal(mrOk);
        });
        form.ShowModal();
        // The frame around the 300 x 200 client area.
        const std::int32_t frameX = width - 300;
        const std::int32_t frameY = height - 200;
        EXPECT_GE(frameX, 0) << c.what;
        EXPECT_GE(frameY, 0) << c.what;
        EXPECT_NEAR(left, std::clamp(c.centreX - width / 2, 0, 1024 - width), 1) << c.what;
        EXPECT_NEAR(top, std::clamp(c.centreY - height / 2, 0, 768 - height), 1) << c.what;
    }
    SetWorkAreaForTests(0, 0, 0, 0);
}

// A form that ends while it makes itself ready never runs.
TEST_F(FormsTest, AFormEndedInItsShowHandlerReturnsAtOnce) {
    TForm form;
    form.onShow = [&form] { form.EndModal(mrYes); };
    EXPECT_EQ(form.ShowModal(), mrYes);
    EXPECT_FALSE(form.IsModal());
}

// Tabs wider than the bar take more rows; the selected tab's row is the one next to the page,
// and every tab keeps its whole caption.
TEST_F(FormsTest, TabsTakeAsManyRowsAsTheWidthNeedsWithTheSelectedRowLast) {
    TForm form;
    TTabBar tabs(&form);
    const char* captions[] = {
        "General",      "E-mails and contacts", "Files",   "Favorites and history",
        "Integrations", "Index update",         "Advanced"};
    for (const char* caption : captions) {
        tabs.AddTab(caption);
    }
    tabs.SetBounds(0, 0, 2000, 10);
    EXPECT_EQ(tabs.RowCount(), 1);
    const std::int32_t rowHeight = tabs.TabHeight();
    tabs.SetBounds(0, 0, 360, 10);
    ASSERT_GE(tabs.RowCount(), 2);
    EXPECT_EQ(tabs.TabHeight(), tabs.RowCount() * rowHeight);
    QFontMetrics metrics(static_cast<QWidget*>(tabs.NativeWidget())->font());
    for (std::int32_t selected : {0, 6}) {
        tabs.SetIndex(selected);
        std::int32_t l = 0, t = 0, w = 0, h = 0;
        tabs.TabRect(selected, l, t, w, h);
        EXPECT_EQ(t, tabs.TabHeight() - rowHeight) << selected;
        for (std::int32_t i = 0; i < tabs.Count(); ++i) {
            tabs.TabRect(i, l, t, w, h);
            EXPECT_GE(l, 0);
            EXPECT_LE(l + w, 360) << captions[i];
            EXPECT_GT(w, metrics.horizontalAdvance(QString::fromUtf8(captions[i]))) << captions[i];
        }
    }
    // A click on a tab of another row selects it.
    int changes = 0;
    tabs.onChange = [&] { ++changes; };
    std::int32_t l = 0, t = 0, w = 0, h = 0;
    tabs.TabRect(0, l, t, w, h);
    const QPointF inside(l + w / 2.0, t + h / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(static_cast<QWidget*>(tabs.NativeWidget()), &press);
    EXPECT_EQ(tabs.Index(), 0);
    EXPECT_EQ(changes, 1);
}

// A label too narrow for its text ends it in an ellipsis (or loses its middle), the text kept.
TEST_F(FormsTest, ALabelTooNarrowEndsInAnEllipsis) {
    TForm form;
    const std::string path = "/home/someone/a/rather/long/folder/name/ZoderizEderer/";
    TLabel label(&form, path);
    label.SetBounds(0, 0, 2000, 20);
    label.SetEllipsis(TLabel::TEllipsis::kPath);
    EXPECT_EQ(label.ShownText(), path);
    label.SetBounds(0, 0, 120, 20);
    EXPECT_NE(label.ShownText(), path);
    EXPECT_NE(label.ShownText().find("\xe2\x80\xa6"), std::string::npos);
    EXPECT_EQ(label.ShownText().substr(0, 1), "/");
    EXPECT_EQ(label.Text(), path);
    label.SetEllipsis(TLabel::TEllipsis::kNone);
    EXPECT_EQ(label.ShownText(), path);
}

// A scroll box holds what is put in it and scrolls it.
TEST_F(FormsTest, AScrollBoxHoldsItsChildren) {
    TForm form;
    TScrollBox box(&form);
    box.SetBounds(0, 0, 200, 100);
    box.SetContentSize(400, 600);
    TContainer inner(&form);
    inner.SetParent(&box);
    inner.SetBounds(10, 10, 380, 580);
    auto* area = static_cast<QWidget*>(box.NativeWidget());
    EXPECT_TRUE(area->isAncestorOf(static_cast<QWidget*>(inner.NativeWidget())));
    EXPECT_GT(TScrollBox::ScrollBarWidth(), 0);
    inner.SetParent(&form);
}

}  // namespace
}  // namespace platform::forms
