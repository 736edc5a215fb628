#include "app/CategoryToolbar.h"

#include "Zem/ErrorLog.h"
#include "appconfig/BrandedResources.h"
#include "appconfig/Branding.h"
#include "platform/ShellIcons.h"
#include "toolkit/images/ShellIcons.h"

namespace App {

namespace shell = platform::shell;

shell::TPicture PictureOf(const gui::TIcon& icon) {
    shell::TPicture picture;
    if (icon.Empty()) {
        return picture;
    }
    picture.width = icon.Width();
    picture.height = icon.Height();
    picture.pixels = icon.Picture().Pixels();
    return picture;
}

shell::TPicture ApplicationPicture(std::int32_t iconIndex) {
    gui::TIcon icon;
    toolkit::LoadApplicationIcon(icon, iconIndex, kToolbarImageSize, kToolbarImageSize);
    return PictureOf(icon);
}

std::string WithoutAccelerator(std::string caption) {
    const std::size_t at = caption.find('&');
    if (at != std::string::npos) {
        caption.erase(at, 1);
    }
    return caption;
}

std::vector<shell::TCategoryButton> BuildCategoryButtons(
    const std::vector<std::unique_ptr<ISearchFrame>>& frames,
    const std::vector<std::int32_t>& positions) {
    std::vector<shell::TCategoryButton> buttons;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ISearchFrame& frame = *frames[i];
        shell::TCategoryButton button;
        button.caption = frame.Caption();
        button.hint = WithoutAccelerator(button.caption);
        gui::TIcon icon;
        frame.TabIcon(icon, kToolbarImageSize);
        button.icon = PictureOf(icon);
        button.checkable = frame.ListsResults();
        button.visible = !frame.Standard() || frame.TabVisible();
        button.separatorBefore = i > 0 && i < positions.size() && positions[i] != positions[i - 1];
        button.helpContext = frame.HelpContext();
        buttons.push_back(std::move(button));
    }
    return buttons;
}

shell::TPicture PictureOf(const platform::Image& image) {
    shell::TPicture picture;
    if (image.IsNull()) {
        return picture;
    }
    picture.width = image.Width();
    picture.height = image.Height();
    picture.pixels.reserve(static_cast<std::size_t>(image.Width()) *
                           static_cast<std::size_t>(image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            picture.pixels.push_back(image.Pixel(x, y));
        }
    }
    return picture;
}

shell::TPicture BrandedPicture(const std::string& name, const std::string& logContext) {
    platform::Image image;
    if (!LoadBrandedGraphic(image, name) || image.IsNull()) {
        Zem::LogError(logContext, "The picture \"" + name + "\" is missing; shown without it");
        return shell::TPicture();
    }
    return PictureOf(image);
}

shell::TPicture ToolbarLogo() {
    platform::Image image;
    if (LoadBrandedGraphic(image, "TOOLBARLOGO") && !image.IsNull()) {
        return PictureOf(image);
    }
    gui::TIcon drawn;
    platform::DrawCaptionPicture(GetBrandingConfigLine(kBrandingProductName, kProductName),
                                 kToolbarImageSize, drawn);
    return PictureOf(drawn);
}

}  // namespace App
