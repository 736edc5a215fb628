// The main window's category toolbar: one large button per registered category in
// registration order (checked style for the categories that search the index, plain buttons
// for the web categories), a separator where the tab position changes, the categories'
// pictures at 24 x 24, captions and visibility as the settings say; the pictures of the menu
// buttons and the logo. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/SearchFrames.h"
#include "gui/Bitmap.h"
#include "platform/Image.h"
#include "platform/ShellWindow.h"

namespace App {

constexpr std::int32_t kToolbarImageSize = 24;

// A toolkit picture as the window takes it (empty for an empty icon).
platform::shell::TPicture PictureOf(const gui::TIcon& icon);
// An image as the window takes it (empty for a null image).
platform::shell::TPicture PictureOf(const platform::Image& image);
// The brand's picture of that name (LoadBrandedGraphic); empty, logged under logContext, when
// it is missing or no image.
platform::shell::TPicture BrandedPicture(const std::string& name, const std::string& logContext);
// An application icon at the toolbar's size.
platform::shell::TPicture ApplicationPicture(std::int32_t iconIndex);

// The caption without its first "&" (the button's hint).
std::string WithoutAccelerator(std::string caption);

// The buttons of the categories; positions[i] is the tab position of frames[i].
std::vector<platform::shell::TCategoryButton> BuildCategoryButtons(
    const std::vector<std::unique_ptr<ISearchFrame>>& frames,
    const std::vector<std::int32_t>& positions);

// The logo at the end of the toolbar: the brand's "TOOLBARLOGO" picture, else the product name
// drawn.
platform::shell::TPicture ToolbarLogo();

}  // namespace App
