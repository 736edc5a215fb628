// The base of the tests that make the main window: a configuration folder per test, one
// offscreen application for the test program, and the stand-in category frames (a test installs
// its own factory or the program's category frames over them).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "PlaceholderFrames.h"
#include "configtest/ConfigTestFolder.h"
#include "platform/ShellWindow.h"

namespace App::testing {

// The one offscreen application of the test program (made at the first call).
inline void StartOffscreenApplication() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    platform::shell::InitApplication(argc, argv);
}

class OffscreenWindowTest : public ConfigTest {
protected:
    static void SetUpTestSuite() { StartOffscreenApplication(); }
    void SetUp() override {
        ConfigTest::SetUp();
        InstallPlaceholderFrames();
    }
    void TearDown() override {
        SetSearchFrameFactory(nullptr);
        SetPlaceholderIndexSearch(nullptr);
        ConfigTest::TearDown();
    }
};

}  // namespace App::testing
