// The program's window over the category frames of a test's index, as the category tests of
// the program use it (offscreen).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/CategoryFrames.h"
#include "app/MainWindow.h"
#include "app/SearchFrames.h"

namespace App::testing {

// The frames of the index and the window that hosts them, started but not shown.
inline void StartCategoryWindow(IndexEngine::TDesktopIndex& index,
                                std::unique_ptr<TCategoryFrames>& frames,
                                std::unique_ptr<TMainFrm>& frm) {
    frames = std::make_unique<TCategoryFrames>(index);
    frm = std::make_unique<TMainFrm>(TMainFrmServices{});
    frm->RegisterSearchFrames(SearchFramesInOrder());
    frm->Start(false);
}

// The window as it shows its active tab, saved to the build tree.
inline void SaveWindowImage(TMainFrm& frm, const std::string& name) {
    std::filesystem::create_directories(APP_ARTIFACT_DIR);
    EXPECT_TRUE(frm.Window().SaveImage(std::string(APP_ARTIFACT_DIR) + "/" + name));
}

}  // namespace App::testing
