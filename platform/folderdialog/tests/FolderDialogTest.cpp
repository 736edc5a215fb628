#include "platform/FolderDialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "gui/Screen.h"

namespace {

class FolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vrel-dialog-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directory(folder_ + "/sub");
    }
    void TearDown() override {
        platform::SetFolderDialogTestHook({});
        std::filesystem::remove_all(folder_);
    }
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
    platform::SetFolderDialogTestHook([&](platform::FolderDialog& open) {
        EXPECT_NE(open.NativeDialog(), nullptr);
        EXPECT_EQ(open.CustomButtonWidth(), 75);
        open.SetStatusText("status");
        open.ClickCustomButtonForTesting();
        open.SelectForTesting(folder_ + "/sub");
        open.AcceptForTesting();
    });
    std::string chosen;
    ASSERT_TRUE(dialog.Execute(chosen));
    EXPECT_EQ(chosen, folder_ + "/sub");
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(dialog.CustomButtonChecked());
    EXPECT_EQ(dialog.StatusText(), "status");
}

TEST_F(FolderDialogTest, ACancelledDialogChoosesNothing) {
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
