#include "appconfig/BrandedResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Zem/ModuleResource.h"
#include "configtest/ConfigTestFolder.h"

namespace App {
namespace {

const std::string kData = VREL_BRANDING_TESTDATA "/";

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string StreamText(vcl::TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

class BrandedResourcesTest : public testing::ConfigTest {
protected:
    void Brand(const std::string& fixture, const std::string& name) {
        std::filesystem::copy_file(kData + fixture, m_branding + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string m_bitmap = ReadAll(kData + "logo.bmp");
    const std::string m_icon = ReadAll(kData + "half.ico");
};

TEST_F(BrandedResourcesTest, ABrandedBitmapReplacesTheResource) {
    Zem::TModuleResource resource("BITMAP", "Header", m_icon.data(), m_icon.size());
    platform::Image image;
    // The resource, without a branded file.
    ASSERT_TRUE(LoadBrandedGraphic(image, "Header"));
    EXPECT_EQ(image.Width(), 2);
    Brand("logo.bmp", "Header.bmp");
    ASSERT_TRUE(LoadBrandedGraphic(image, "Header"));
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Pixel(1, 0), 0xFF00FF00u);
    // A branded file that does not load: the resource, and false.
    Brand("broken.bmp", "Header.bmp");
    platform::Image fallback;
    EXPECT_FALSE(LoadBrandedGraphic(fallback, "Header"));
    EXPECT_EQ(fallback.Width(), 2);
    // Neither a file nor a resource.
    platform::Image none;
    EXPECT_FALSE(LoadBrandedGraphic(none, "Footer"));
    EXPECT_TRUE(none.IsNull());
}

TEST_F(BrandedResourcesTest, ABrandedBitmapIsDrawnOverTheBackground) {
    Zem::TModuleResource resource("BITMAP", "Logo", m_icon.data(), m_icon.size());
    platform::Image bitmap;
    LoadBrandedBitmap(bitmap, "Logo", 0x00FF0000);  // blue
    ASSERT_EQ(bitmap.Width(), 2);
    EXPECT_FALSE(bitmap.HasAlpha());
    EXPECT_EQ(bitmap.Pixel(1, 0), 0xFF0000FFu);  // the transparent pixel shows the background
    Brand("logo.bmp", "Logo.bmp");
    LoadBrandedBitmap(bitmap, "Logo", 0x00FF0000);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(BrandedResourcesTest, IconsFromTheFileTheDataResourceOrTheIconResource) {
    platform::Image icon;
    EXPECT_FALSE(LoadBrandedIcon(icon, "App"));
    Zem::TModuleResource iconResource("ICON", "App", m_bitmap.data(), m_bitmap.size());
    ASSERT_TRUE(LoadBrandedIcon(icon, "App"));
    EXPECT_EQ(icon.Width(), 4);
    {
        Zem::TModuleResource data("RC_DATA", "App", m_icon.data(), m_icon.size());
        ASSERT_TRUE(LoadBrandedIcon(icon, "App"));
        EXPECT_EQ(icon.Width(), 2);
    }
    Brand("half.ico", "App.ico");
    ASSERT_TRUE(LoadBrandedIcon(icon, "App"));
    EXPECT_TRUE(icon.HasAlpha());
    Brand("broken.bmp", "App.ico");
    ASSERT_TRUE(LoadBrandedIcon(icon, "App"));
    EXPECT_EQ(icon.Width(), 4);  // the icon resource again
}

TEST_F(BrandedResourcesTest, StreamsFromTheFileOrTheDataResource) {
    const std::string builtIn = "built-in";
    Zem::TModuleResource resource("RC_DATA", "Toolbar.ini", builtIn.data(), builtIn.size());
    vcl::TMemoryStream stream;
    stream.WriteBuffer("old content", 11);
    ASSERT_TRUE(LoadBrandedStream(stream, "Toolbar.ini"));
    EXPECT_EQ(StreamText(stream), builtIn);
    EXPECT_EQ(stream.GetPosition(), 0);
    WriteBrandingFile("Toolbar.ini", "[Quor]\nA=1\n");
    ASSERT_TRUE(LoadBrandedStream(stream, "Toolbar.ini"));
    EXPECT_EQ(StreamText(stream), "[Quor]\nA=1\n");
    EXPECT_EQ(stream.GetPosition(), 0);
    // Names that leave the branding folder read no file.
    WriteBrandingFile("../outside.ini", "secret");
    vcl::TMemoryStream other;
    EXPECT_FALSE(LoadBrandedStream(other, "../outside.ini"));
    EXPECT_EQ(other.GetSize(), 0);
    EXPECT_FALSE(LoadBrandedStream(other, "Missing.ini"));
}

}  // namespace
}  // namespace App
