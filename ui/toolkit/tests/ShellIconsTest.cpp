/*
 * Checks how icons and type names are looked up, cached and counted, for files by name and for
 * application icons by index. Lookups go through caches shared by all callers, and the counters of
 * ShellIconStats tell whether a call reached the source or was served from a cache. The tests
 * compare these counters with absolute numbers, so the fixture clears the caches around each test,
 * and the order of calls inside a test decides which of them counts.
 */
#include "toolkit/images/ShellIcons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RendererTestSupport.h"
#include "Zem/ModuleResource.h"

namespace toolkit {
namespace {

class ShellIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in the helper returns from the helper only, so the clearing below still
        // runs; googletest then skips the test body.
        testing::RequireHeadless();
        ClearShellIconCaches();
    }
    // Leaves no cached icon behind for other tests in the same process, such as one loaded from a
    // resource that is gone by then.
    void TearDown() override { ClearShellIconCaches(); }
};

TEST_F(ShellIconsTest, FileIconKeysShareAnEntryPerExtensionExceptForOwnIconFiles) {
    struct Case {
        const char* name;
        bool large;
        const char* key;
    };
    // The key is the lower-case extension plus a size suffix, so all .doc files share one entry
    // per size. Links and .ico files may each look different and use their whole lower-case path
    // instead. In the last case the dot belongs to the folder, so the extension part is empty.
    const Case cases[] = {
        {"/home/u/report.DOC", false, ".doc_SMALL"},
        {".doc", false, ".doc_SMALL"},
        {"/home/u/report.doc", true, ".doc_LARGE"},
        {"/home/u/My Tool.LNK", false, "/home/u/my tool.lnk_SMALL"},
        {"/home/u/other.lnk", false, "/home/u/other.lnk_SMALL"},
        {"/home/u/app.Ico", true, "/home/u/app.ico_LARGE"},
        {"/home/u.d/README", false, "_SMALL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileIconKey(c.name, c.large), c.key) << c.name;
    }
    std::string ext;
    // The extension comes back as it was spelled; lower case is a matter of the key alone.
    EXPECT_TRUE(IsOwnIconFile("a/b.URL", ext));
    EXPECT_EQ(ext, ".URL");
    // ext still holds ".URL" here, so this also shows that it is reset when a name has no
    // extension.
    EXPECT_FALSE(IsOwnIconFile("a.b/c", ext));
    EXPECT_EQ(ext, "");
}

TEST_F(ShellIconsTest, AFileAndItsBareExtensionAskTheDesktopOnce) {
    gui::TIcon first;
    // The path need not exist, since the extension is enough. Its key .txt_SMALL is the one the
    // bare extension gives below, which is why the second call adds no lookup.
    GetFileIcon("/nowhere/report.TXT", first, false);
    ASSERT_EQ(first.Width(), 16);
    gui::TIcon second;
    GetFileIcon(".txt", second, false);
    EXPECT_EQ(second.Width(), 16);
    EXPECT_EQ(ShellIconStats().shellIconLookups, 1);
    EXPECT_EQ(first.Picture().Pixels(), second.Picture().Pixels());
    gui::TIcon large;
    // The other size has its own key, .txt_LARGE, and so costs a second lookup.
    GetFileIcon(".txt", large, true);
    EXPECT_EQ(large.Width(), 32);
    EXPECT_EQ(ShellIconStats().shellIconLookups, 2);
}

TEST_F(ShellIconsTest, AnIconFileIsItsOwnIcon) {
    gui::TIcon icon;
    ASSERT_TRUE(GetShellFileIcon(UI_TOOLKIT_TESTDATA "/thumbnails/icon32.ico", icon, true));
    // Fatal on purpose: the pixel read next needs a picture of the full size.
    ASSERT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Picture().Pixel(16, 16), gui::RGB(0xC0, 0x20, 0x20));
}

TEST_F(ShellIconsTest, FileTypeNamesComeFromTheMimeDatabaseOrTheUnknownText) {
    std::string name;
    GetFileTypeName("txt", name);
    EXPECT_FALSE(name.empty());
    std::string dotted;
    GetFileTypeName(".txt", dotted);
    EXPECT_EQ(dotted, name);
    // Two spellings, two cache keys; a repeated spelling is served from the cache.
    EXPECT_EQ(ShellIconStats().typeNameLookups, 2);
    // Case is folded before the cache is asked, so this finds the entry of "txt" and the count
    // stays at 2.
    GetFileTypeName("TXT", dotted);
    EXPECT_EQ(ShellIconStats().typeNameLookups, 2);

    // With no known type the name is built from the extension: the dot goes, the letters become
    // capitals and " File" follows.
    GetFileTypeName(".abc", name);
    EXPECT_EQ(name, "ABC File");
    GetFileTypeName("", name);
    EXPECT_EQ(name, "");
    std::string description;
    // Blanks at the ends and both dots are dropped before the name is built, which turns " .a.b "
    // into AB.
    GetFileTypeDescription(" .a.b ", "", description);
    EXPECT_EQ(description, "AB File");
    // A given fallback text takes precedence over the built name, which would have been "ZZQ9
    // File".
    GetFileTypeDescription("zzq9", "Some file", description);
    EXPECT_EQ(description, "Some file");
}

TEST_F(ShellIconsTest, ApplicationIconsOf16PixelsAreLoadedOnce) {
    gui::TIcon icon;
    LoadApplicationIcon(icon, 12, 16, 16);
    LoadApplicationIcon(icon, 12, 16, 16);
    EXPECT_EQ(ShellIconStats().applicationIconLoads, 1);
    // Only the 16 pixel size is kept, so both calls at 32 load again: 1 + 2 = 3.
    LoadApplicationIcon(icon, 12, 32, 32);
    LoadApplicationIcon(icon, 12, 32, 32);
    EXPECT_EQ(ShellIconStats().applicationIconLoads, 3);
    TIconList list(16, 16);
    // Index 12 at 16 pixels is still cached from above, so of the two additions only index 13
    // loads, giving 4. The return value is the position in the list.
    EXPECT_EQ(AddApplicationIcon(list, 12), 0);
    EXPECT_EQ(AddApplicationIcon(list, 13), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(ShellIconStats().applicationIconLoads, 4);
    EXPECT_STREQ(ApplicationIconName(30), "UNKNOWNEXTENSIONICON");
    EXPECT_STREQ(ApplicationIconName(27), "EMAILSOPENICON");
    EXPECT_STREQ(ApplicationIconName(55), "");
}

TEST_F(ShellIconsTest, AnApplicationIconComesFromTheProgramsResources) {
    std::ifstream in(UI_TOOLKIT_TESTDATA "/thumbnails/icon32.ico", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The resource is not passed to the loader, which finds it under the name that belongs to
    // index 12. The bytes are declared before it and so outlive it.
    const Zem::TModuleResource resource("RC_DATA", "PLAYICON", bytes.data(), bytes.size());
    gui::TIcon small;
    LoadApplicationIcon(small, 12, 16, 16);
    ASSERT_EQ(small.Width(), 16);
    EXPECT_EQ(small.Picture().Pixel(8, 8), gui::RGB(0xC0, 0x20, 0x20));
    gui::TIcon large;
    LoadApplicationIcon(large, 12, 32, 32);
    ASSERT_EQ(large.Width(), 32);
    EXPECT_EQ(large.Picture().Pixel(31, 31), gui::RGB(0xC0, 0x20, 0x20));
    // An index without a resource gives the program's own icon; one outside the table none.
    LoadApplicationIcon(large, 13, 32, 32);
    EXPECT_EQ(large.Width(), 32);
    EXPECT_NE(large.Picture().Pixel(16, 16), gui::RGB(0xC0, 0x20, 0x20));
    // The icon still holds the picture of the call before, so being empty proves that it was
    // cleared and not just left alone.
    LoadApplicationIcon(large, 99, 16, 16);
    EXPECT_TRUE(large.Empty());
}

// Without a brand's icon, every index has a picture of its own at the sizes the program asks
// for (the icon theme's where it has the name, else drawn), never an empty icon.
TEST_F(ShellIconsTest, EveryApplicationIconHasAPictureWithoutResources) {
    for (std::int32_t index = 0; index < kApplicationIconCount; ++index) {
        for (const std::int32_t size : {16, 24, 32}) {
            gui::TIcon icon;
            LoadApplicationIcon(icon, index, size, size);
            ASSERT_EQ(icon.Width(), size) << index;
            ASSERT_EQ(icon.Height(), size) << index;
            const std::vector<std::uint32_t> pixels = icon.Picture().Pixels();
            // The top byte is the alpha value. A blank picture would have the right size too, so
            // at least one pixel must not be fully transparent.
            const bool drawn = std::any_of(pixels.begin(), pixels.end(),
                                           [](std::uint32_t argb) { return (argb >> 24) != 0; });
            EXPECT_TRUE(drawn) << index << " at " << size;
        }
        EXPECT_FALSE(ApplicationIconThemeNames(index).empty()) << index;
    }
    // An icon that is not square is drawn square and scaled.
    gui::TIcon wide;
    LoadApplicationIcon(wide, kIconHelp, 32, 16);
    EXPECT_EQ(wide.Width(), 32);
    EXPECT_EQ(wide.Height(), 16);
}

TEST_F(ShellIconsTest, ApplicationIconsMapToTheirThemeNames) {
    const struct {
        std::int32_t index;
        const char* resource;
        const char* firstThemeName;
    } cases[] = {
        {kIconMyFiles, "MYFILESICON", "folder-documents"},
        {kIconMyMusic, "MYMUSICICON", "folder-music"},
        {kIconMyPictures, "MYPICTURESICON", "folder-pictures"},
        {kIconMyVideos, "MYVIDEOSICON", "folder-videos"},
        {kIconMyEmails, "MYEMAILSICON", "mail-message"},
        {kIconMyContacts, "MYCONTACTSICON", "x-office-address-book"},
        {kIconTheWeb, "THEWEBICON", "web-browser"},
        {kIconOptions, "OPTIONSICON", "preferences-system"},
        {kIconHelp, "HELPICON", "help-browser"},
        {kIconHighlight, "HIGHLIGHTICON", "format-text-highlight"},
        {11, "OPENFOLDERICON", "folder-open"},
        {41, "DELETEICON", "edit-delete"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ApplicationIconName(c.index), c.resource);
        const std::vector<std::string> names = ApplicationIconThemeNames(c.index);
        // Must be fatal, as front() on an empty vector is undefined.
        ASSERT_FALSE(names.empty()) << c.resource;
        EXPECT_EQ(names.front(), c.firstThemeName) << c.resource;
    }
    // The two nearest indexes outside the table, one below 0 and one past the last, must give an
    // empty list.
    EXPECT_TRUE(ApplicationIconThemeNames(-1).empty());
    EXPECT_TRUE(ApplicationIconThemeNames(kApplicationIconCount).empty());
    // Two categories never share one picture.
    gui::TIcon files;
    gui::TIcon music;
    LoadApplicationIcon(files, kIconMyFiles, 24, 24);
    LoadApplicationIcon(music, kIconMyMusic, 24, 24);
    EXPECT_NE(files.Picture().Pixels(), music.Picture().Pixels());
}

}  // namespace
}  // namespace toolkit
