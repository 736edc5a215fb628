/*
 * Drives the save dialog through its test hook, which receives the open QFileDialog while
 * RunSaveFileDialog blocks. One test reads what the dialog shows, picks another name and accepts;
 * the other rejects. The fixture provides the headless application and scratch folder, and clears
 * the global hook after each test.
 */
#include "platform/SaveFileDialog.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMetaObject>
#include <filesystem>
#include <memory>

#include "gui/Screen.h"
#include "vreltest/TempFolder.h"

namespace {

class SaveFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        m_scratch = std::make_unique<vreltest::TempFolder>("vrel-save");
        folder_ = m_scratch->Path();
    }
    void TearDown() override {
        // The hook captures a test's locals by reference, so it must not outlive that test.
        platform::SetSaveFileDialogTestHook({});
        m_scratch.reset();
    }
    std::unique_ptr<vreltest::TempFolder> m_scratch;
    std::string folder_;
};

TEST_F(SaveFileDialogTest, TheProposedNameAndFiltersShowAndTheChosenPathComesBack) {
    platform::SaveFileDialogOptions options;
    options.title = "Save As";
    options.filters = {{"All Files", "*"}, {"Text Document", "*.txt"}};
    options.fileName = "tides.txt";
    options.startFolder = folder_;
    // Filled inside the hook, because the dialog no longer exists once RunSaveFileDialog returns.
    QStringList filters;
    QString proposed;
    platform::SetSaveFileDialogTestHook([&](void* native) {
        auto* dialog = static_cast<QFileDialog*>(native);
        filters = dialog->nameFilters();
        // value(0) gives an empty string for an empty list, so a missing proposal fails the
        // comparison below instead of crashing here.
        proposed = dialog->selectedFiles().value(0);
        // No such file exists in the scratch folder, so the overwrite question does not come up
        // and block the test.
        dialog->selectFile(QString::fromStdString(folder_ + "/kept.txt"));
        // As the user's click on the dialog's own button does.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::string path;
    ASSERT_TRUE(platform::RunSaveFileDialog(options, path));
    EXPECT_EQ(path, folder_ + "/kept.txt");
    // The bare name "tides.txt" comes back joined to the start folder.
    EXPECT_EQ(proposed.toStdString(), folder_ + "/tides.txt");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].toStdString(), "All Files (*)");
    EXPECT_EQ(filters[1].toStdString(), "Text Document (*.txt)");
}

TEST_F(SaveFileDialogTest, ACancelledDialogGivesNoPath) {
    platform::SetSaveFileDialogTestHook(
        [](void* native) { static_cast<QFileDialog*>(native)->reject(); });
    platform::SaveFileDialogOptions options;
    options.fileName = "x.bin";
    options.startFolder = folder_;
    std::string path = "unchanged";
    EXPECT_FALSE(platform::RunSaveFileDialog(options, path));
    // A cancel must leave the caller's string as it was.
    EXPECT_EQ(path, "unchanged");
}

}  // namespace
