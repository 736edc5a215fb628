/*
 * Drives the folder dialog without a user. Each test installs a hook that runs inside Execute's
 * event loop, acts on the open dialog and ends it by accepting or rejecting; without that ending
 * Execute would not return. The fixture supplies the headless GUI application, a scratch folder
 * with a "sub" folder in it, and the removal of the hook.
 */
#include "platform/FolderDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "gui/Screen.h"
#include "vreltest/TempFolder.h"

namespace {

class FolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application before any widget is made; if this fails, the test body is
        // skipped.
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        m_scratch = std::make_unique<vreltest::TempFolder>("vrel-dialog");
        folder_ = m_scratch->Path();
        std::filesystem::create_directory(folder_ + "/sub");
    }
    void TearDown() override {
        // The hook is global and may hold references to a finished test's locals, so it must not
        // reach the next dialog.
        platform::SetFolderDialogTestHook({});
        m_scratch.reset();
    }
    std::unique_ptr<vreltest::TempFolder> m_scratch;
    std::string folder_;
};

TEST_F(FolderDialogTest, TheChosenFolderIsReturned) {
    platform::FolderDialogOptions options;
    options.title = "Choose";
    options.startFolder = folder_;
    options.customButton = true;
    options.customButtonIsCheckBox = true;
    options.customButtonCaption = "Include sub-folders";
    platform::FolderDialog dialog(options);
    std::vector<std::string> seen;
    int initialized = 0;
    dialog.onInitialized = [&](platform::FolderDialog&) { ++initialized; };
    dialog.onSelectionChanged = [&](platform::FolderDialog&, const std::string& path) {
        seen.push_back(path);
    };
    // The steps run in this order while Execute blocks; accepting comes last because it closes the
    // dialog.
    platform::SetFolderDialogTestHook([&](platform::FolderDialog& open) {
        EXPECT_NE(open.NativeDialog(), nullptr);
        EXPECT_EQ(open.CustomButtonWidth(), 75);
        open.SetStatusText("status");
        // Turns the box from unchecked to checked, which the test reads back after the dialog has
        // closed.
        open.ClickCustomButtonForTesting();
        open.SelectForTesting(folder_ + "/sub");
        open.AcceptForTesting();
    });
    std::string chosen;
    ASSERT_TRUE(dialog.Execute(chosen));
    EXPECT_EQ(chosen, folder_ + "/sub");
    EXPECT_EQ(initialized, 1);
    // The widget is gone by now, so this checks the value saved on acceptance.
    EXPECT_TRUE(dialog.CustomButtonChecked());
    EXPECT_EQ(dialog.StatusText(), "status");
}

TEST_F(FolderDialogTest, ACancelledDialogChoosesNothing) {
    // Default options ask for no extra button, so the click in the hook has nothing to act on.
    platform::FolderDialog dialog(platform::FolderDialogOptions{});
    int clicks = 0;
    dialog.onCustomButtonClick = [&](platform::FolderDialog&) { ++clicks; };
    platform::SetFolderDialogTestHook([](platform::FolderDialog& open) {
        open.ClickCustomButtonForTesting();
        open.RejectForTesting();
    });
    std::string chosen = "unchanged";
    EXPECT_FALSE(dialog.Execute(chosen));
    EXPECT_EQ(chosen, "unchanged");
    EXPECT_EQ(clicks, 0);  // no extra button was asked for
}

}  // namespace
