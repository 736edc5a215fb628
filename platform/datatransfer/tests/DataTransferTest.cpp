/*
 * Checks the URI lists, the drag rule, lazy delivery of bytes and the clipboard, then the wait for
 * a drag over a real window. The first tests call the functions directly, and the drag itself goes
 * through a replacement loop. The window tests press a button first and queue the later mouse
 * events with a zero timer, because WaitForDragStart blocks and the events must arrive while its
 * loop runs.
 */
#include "platform/DataTransfer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "gui/Screen.h"

namespace {

// Counts the requests for bytes, so a test can tell offering the data from reading it.
class Offer : public platform::TransferData {
public:
    std::vector<std::string> MimeTypes() override { return {"text/plain", "text/uri-list"}; }
    bool GetBytes(const std::string& type, std::string& bytes) override {
        ++asked;
        bytes = type == "text/plain" ? "hello" : platform::FileUriList({"/tmp/a b.txt"});
        return true;
    }
    int asked = 0;
};

TEST(DataTransferTest, FileListsTravelAsPercentEncodedUris) {
    // The "#" must come out as %23, since a literal one would begin a URI fragment and cut the
    // path short. The two UTF-8 bytes C3 A9 are escaped one by one.
    const std::string list = platform::FileUriList({"/home/u/a b.txt", "/tmp/caf\xC3\xA9#1"});
    EXPECT_EQ(list, "file:///home/u/a%20b.txt\r\nfile:///tmp/caf%C3%A9%231\r\n");
    // The added comment and the http URI must both be skipped, leaving the two original paths.
    const auto paths = platform::FilesFromUriList(list + "# comment\r\nhttp://example.org/\r\n");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "/home/u/a b.txt");
    EXPECT_EQ(paths[1], "/tmp/caf\xC3\xA9#1");
}

TEST(DataTransferTest, APressBecomesADragOutsideTheSquareAfterTheMinimumTime) {
    struct Case {
        std::int32_t x, y;
        std::uint32_t elapsed;
        bool drag;
    };
    // With the press at (100, 100), distance 10 and minimum 200 ms, x = 111 is 11 away and counts
    // as outside, but fails at 199 ms and passes at 200. y = 89 is 11 away on the other axis.
    // (110, 90) is exactly 10 away on both, so it stays inside however long it lasts.
    const Case cases[] = {
        {105, 105, 500, false},                                                // inside the square
        {111, 100, 199, false},                                                // outside, too early
        {111, 100, 200, true},  {100, 89, 250, true}, {110, 90, 1000, false},  // on the edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MoveStartsDrag(100, 100, c.x, c.y, 10, c.elapsed, 200), c.drag)
            << c.x << "," << c.y << " after " << c.elapsed;
    }
}

TEST(DataTransferTest, TheDragLoopAsksForTheBytesOnlyWhenTheTargetReads) {
    auto offer = std::make_shared<Offer>();
    std::string got;
    platform::SetDragLoopForTesting([&](platform::TransferData& data, std::uint32_t allowed) {
        EXPECT_EQ(allowed, platform::kDropEffectCopy | platform::kDropEffectLink);
        // Nothing may have been read yet when the loop starts; the GetBytes call below is the
        // single request counted at the end.
        EXPECT_EQ(offer->asked, 0);
        data.GetBytes("text/plain", got);
        return platform::kDropEffectCopy;
    });
    EXPECT_EQ(platform::RunDrag(offer, platform::kDropEffectCopy | platform::kDropEffectLink),
              platform::kDropEffectCopy);
    EXPECT_EQ(got, "hello");
    EXPECT_EQ(offer->asked, 1);
    // The replacement loop is still installed and would answer copy, so a result of none shows
    // that RunDrag returned before reaching it.
    EXPECT_EQ(platform::RunDrag(offer, platform::kDropEffectNone), platform::kDropEffectNone);
    // The loop is process-wide and its lambda refers to locals of this test, so it must be removed
    // before they go out of scope.
    platform::SetDragLoopForTesting({});
}

TEST(DataTransferTest, TheClipboardServesTheOfferedTypes) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    auto offer = std::make_shared<Offer>();
    ASSERT_TRUE(platform::SetClipboardData(offer));
    std::string bytes;
    ASSERT_TRUE(platform::GetClipboardBytes("text/uri-list", bytes));
    EXPECT_EQ(bytes, "file:///tmp/a%20b.txt\r\n");
    EXPECT_FALSE(platform::GetClipboardBytes("image/png", bytes));
}

TEST(DataTransferTest, NoDragStartsWithoutAPressedButton) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    // The null widget makes the call return before it enters an event loop, so the test cannot
    // hang.
    EXPECT_FALSE(platform::WaitForDragStart(nullptr, 0, 0, 200));
}

}  // namespace

namespace {

// The wait for a drag over a real window: the presses, moves and releases come through the
// window system as the user's would (the minimum time is 0, so no clock is involved).
class DragStartWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        holder_ = std::make_unique<QWidget>();
        holder_->resize(200, 200);
        holder_->show();
        // The tests send their events to the native window, so they wait until it is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(holder_.get()));
    }
    // Qt's button state outlives a test. The drag test leaves the left button down, and this
    // release stops that from reaching the next test.
    void TearDown() override {
        if (holder_) {
            QTest::mouseRelease(holder_->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
        }
    }
    // Made after the application, which a widget needs.
    std::unique_ptr<QWidget> holder_;
};

TEST_F(DragStartWaitTest, AMoveOutOfTheSquareStartsADrag) {
    QWindow* window = holder_->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(50, 50));
    // The zero timer fires once the loop in WaitForDragStart runs. The first move is 2 pixels away
    // and must not end the wait; the second is 5 beyond the drag distance and must.
    QTimer::singleShot(0, [window] {
        QTest::mouseMove(window, QPoint(52, 52));
        QTest::mouseMove(window, QPoint(50 + platform::DragDistance() + 5, 50));
    });
    EXPECT_TRUE(platform::WaitForDragStart(holder_.get(), 50, 50, 0));
}

TEST_F(DragStartWaitTest, AReleaseInsideTheSquareStartsNone) {
    QWindow* window = holder_->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(50, 50));
    // The pointer moves just 3 and 1 pixels from the press, so it is the release that ends the
    // wait, with false.
    QTimer::singleShot(0, [window] {
        QTest::mouseMove(window, QPoint(53, 51));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(53, 51));
    });
    EXPECT_FALSE(platform::WaitForDragStart(holder_.get(), 50, 50, 0));
}

}  // namespace
