// The base of this folder's tests: one offscreen application for the test program.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/ShellWindow.h"

namespace platform::shell {

class OffscreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "shellwindow_tests";
        static char* argv[] = {name, nullptr};
        InitApplication(argc, argv);
    }
};

}  // namespace platform::shell
