// The base of the tests that make the main window: a configuration folder per test and one
// offscreen application for the test program.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ConfigTestFolder.h"
#include "platform/ShellWindow.h"

namespace App::testing {

class OffscreenWindowTest : public ConfigTest {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        platform::shell::InitApplication(argc, argv);
    }
};

}  // namespace App::testing
