// A criterion shown by a control of its own: it stands among the drop-down lists, keeps their
// numbering, and outlives the row when the screen is set again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "OffscreenTest.h"
#include "platform/ShellNotices.h"
#include "platform/ShellWindow.h"

namespace platform::shell {
namespace {

class TNoEvents : public TMainWindowEvents {
public:
    void CategoryChanged(std::int32_t) override {}
    void SearchRequested(std::int32_t, const std::string&) override {}
    void CloseRequested() override {}
};

class ShellWindowCriteriaTest : public OffscreenTest {};

TEST_F(ShellWindowCriteriaTest, AControlCriterionKeepsTheNumberingAndOutlivesItsRow) {
    TNoEvents events;
    TShellMainWindow window(events);
    const std::int32_t mail = window.AddCategory("E-mails");
    auto* picker = new QWidget();
    picker->resize(220, 22);
    const QPointer<QWidget> alive(picker);
    std::string pickerText = "Any folder";
    std::vector<std::int32_t> chosen;
    TCategoryScreen screen;
    TCriterion first;
    first.caption = "Importance";
    first.choices = {"Any", "Low", "High"};
    TCriterion folder;
    folder.caption = "Folder";
    folder.control = picker;
    folder.controlText = [&] { return pickerText; };
    TCriterion last;
    last.caption = "Attachments";
    last.choices = {"Messages and attachments", "Messages only"};
    last.changed = [&](std::int32_t choice, const std::string&) { chosen.push_back(choice); };
    screen.criteria = {first, folder, last};
    window.SetCategoryScreen(mail, screen);
    using TShown = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(window.Criteria(mail), (TShown{{"Importance", "Any"},
                                             {"Folder", "Any folder"},
                                             {"Attachments", "Messages and attachments"}}));
    // The control has no choices to pick; the list after it keeps its number.
    window.ChooseCriterion(mail, 1, 1);
    window.ChooseCriterion(mail, 2, 1);
    EXPECT_EQ(chosen, std::vector<std::int32_t>{1});
    pickerText = "Local Folders\\Inbox";
    EXPECT_EQ(window.Criteria(mail)[1].second, "Local Folders\\Inbox");
    EXPECT_NE(picker->parentWidget(), nullptr);
    // Set again, the row goes and the control is hosted in the new one.
    window.SetCategoryScreen(mail, screen);
    ASSERT_FALSE(alive.isNull());
    EXPECT_NE(picker->parentWidget(), nullptr);
    EXPECT_EQ(window.Criteria(mail).size(), 3u);
    // A screen without it gives it back with no parent, still alive.
    screen.criteria = {first};
    window.SetCategoryScreen(mail, screen);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(picker->parentWidget(), nullptr);
    delete picker;
}

TEST_F(ShellWindowCriteriaTest, AnEditableCriterionShowsItsTextAndTellsEveryNewOneEmptiedToo) {
    TNoEvents events;
    TShellMainWindow window(events);
    const std::int32_t mail = window.AddCategory("E-mails");
    std::vector<std::string> told;
    TCriterion from;
    from.caption = "From";
    from.editable = true;
    from.choices = {"", "alice@example.org"};
    from.text = "ann@example.org";
    from.changed = [&told](std::int32_t, const std::string& text) { told.push_back(text); };
    TCategoryScreen screen;
    screen.criteria = {from};
    window.SetCategoryScreen(mail, screen);
    using TShown = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(window.Criteria(mail), (TShown{{"From", "ann@example.org"}}));
    // Showing the text is not the user's change.
    EXPECT_TRUE(told.empty());
    QComboBox* box = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* candidate = qobject_cast<QComboBox*>(widget);
        if (candidate != nullptr && candidate->isEditable() &&
            candidate->currentText() == QStringLiteral("ann@example.org")) {
            box = candidate;
        }
    }
    ASSERT_NE(box, nullptr);
    // Emptied by the user (the empty text is also the first choice's): told, so that the
    // criterion stops filtering.
    box->setEditText(QString());
    box->setEditText(QStringLiteral("bob"));
    box->setEditText(QStringLiteral("bob"));
    // A text that is also a choice's, typed.
    box->setEditText(QStringLiteral("alice@example.org"));
    EXPECT_EQ(told, (std::vector<std::string>{"", "bob", "alice@example.org"}));
}

// The music tab's criteria in a window of the first start's size (911 x 608): four editable
// boxes and a date list are wider than the window, so they wrap onto a second line; each box
// is whole inside the window, none behind a scroll bar (the row used to scroll, Genre cut).
TEST_F(ShellWindowCriteriaTest, CriteriaWiderThanTheWindowWrapOntoMoreLines) {
    TNoEvents events;
    TShellMainWindow window(events);
    const std::int32_t music = window.AddCategory("Music");
    TCategoryScreen screen;
    for (const char* caption : {"Title", "Artist", "Album", "Genre"}) {
        TCriterion box;
        box.caption = caption;
        box.editable = true;
        box.choices = {""};
        screen.criteria.push_back(box);
    }
    TCriterion date;
    date.caption = "Date";
    date.choices = {"Any date", "Today"};
    screen.criteria.push_back(date);
    window.SetCategoryScreen(music, screen);
    window.ActivateCategory(music);
    window.SetPlacement(TWindowPlacement{0, 0, 911, 608, 0});
    window.Show();
    window.SetPlacement(TWindowPlacement{0, 0, 911, 608, 0});
    QWidget* top = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->width() == 911) {
            top = widget;
        }
    }
    ASSERT_NE(top, nullptr);
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    std::vector<int> lines;
    for (QComboBox* box : top->findChildren<QComboBox*>()) {
        if (!box->isVisible()) {
            continue;
        }
        const QRect at(box->mapTo(top, QPoint(0, 0)), box->size());
        EXPECT_GE(at.left(), 0);
        EXPECT_LE(at.right(), top->width() - 1) << box->currentText().toStdString();
        if (std::find(lines.begin(), lines.end(), at.top()) == lines.end()) {
            lines.push_back(at.top());
        }
    }
    EXPECT_EQ(lines.size(), 2u);
    for (QScrollBar* bar : top->findChildren<QScrollBar*>()) {
        EXPECT_FALSE(bar->isVisible() && bar->orientation() == Qt::Horizontal);
    }
    EXPECT_EQ(window.Criteria(music).size(), 5u);
}

}  // namespace
}  // namespace platform::shell
