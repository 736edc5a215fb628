/*
 * Checks how file extensions are sorted into media classes, using lists from the user's settings
 * and a MIME types file, and how those lists are split and joined as text. As the topic checks
 * show, class 1 is video, 2 pictures, 3 music, and 0 means none of them. Each classifier is filled
 * by Reload, which takes the settings as they are, or by ResetToDefaults, which rebuilds and
 * stores the lists, before it is asked. Settings and the MIME types path are process-wide, so the
 * fixture swaps both for each test and puts them back.
 */
#include "readers/extractors/ExtensionsClassifier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "appconfig/AppConfig.h"
#include "platform/RegistryStore.h"
#include "readers/FileInfo.h"
#include "readers/extractors/CommaText.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "vreltest/SettingsSandbox.h"

namespace {

using Readers::TExtensionsClassifier;

class ExtensionsClassifierTest : public ::testing::Test {
protected:
    // The sandbox comes first and the configuration is freed after it, so the next GetAppConfig
    // builds its object over the sandbox instead of keeping one from an earlier test. The MIME
    // lines cover tabs and runs of spaces, several extensions for one type, a capitalised type, a
    // type that merely begins with "video", and a trailing comment.
    void SetUp() override {
        m_settings = std::make_unique<vreltest::SettingsSandbox>("classifier");
        m_folder = m_settings->Root();
        App::FreeAppConfig();
        std::ofstream(m_folder + "mime.types") << "# registered types\n"
                                               << "video/x-test\t\ttvid tv2\n"
                                               << "Video/x-capital\tcapv\n"
                                               << "videogame/x-not\tvg\n"
                                               << "image/x-test  timg # a comment\n"
                                               << "audio/mpeg mp3 mpga\n"
                                               << "text/plain txt\n";
        Readers::SetMimeTypesFile(m_folder + "mime.types");
    }
    // The configuration is freed before the sandbox it was built over goes away. The system path
    // is restored because it would otherwise point into a folder of the finished test.
    void TearDown() override {
        Readers::SetMimeTypesFile("/etc/mime.types");
        App::FreeAppConfig();
        m_settings.reset();
    }
    App::TAppConfigUserConfigSection& User() { return App::GetAppConfig().UserSection(); }

    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_folder;
};

TEST_F(ExtensionsClassifierTest, DefaultsClassifyAndTheFirstClassWins) {
    TExtensionsClassifier classifier;
    classifier.Reload();
    // The rows include both cases of a letter sequence, an extension that belongs to no list and
    // an empty one; the last two give 0 and no error.
    const struct {
        const char* extension;
        std::int32_t extensionClass;
    } rows[] = {{".avi", 1},  {".ivf", 1}, {".IVF", 1}, {".ram", 1}, {".jpg", 2},
                {".TIFF", 2}, {".mp3", 3}, {".ogg", 3}, {".doc", 0}, {"", 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(classifier.GetClass(row.extension), row.extensionClass) << row.extension;
    }
    using IndexEngine::otFiles;
    // The last argument is the topic to fall back on: ".doc" has class 0, so the otFiles passed in
    // comes back.
    EXPECT_EQ(Readers::GetExtensionTopic(classifier, ".mkv", otFiles), IndexEngine::otVideos);
    EXPECT_EQ(Readers::GetExtensionTopic(classifier, ".png", otFiles), IndexEngine::otPictures);
    EXPECT_EQ(Readers::GetExtensionTopic(classifier, ".wav", otFiles), IndexEngine::otMusic);
    EXPECT_EQ(Readers::GetExtensionTopic(classifier, ".doc", otFiles), otFiles);
}

TEST_F(ExtensionsClassifierTest, ConfiguredListsReplaceTheDefaultsAndEmptyOnesKeepThem) {
    // Commas and blanks both separate entries, and quotes keep the blank inside ".my image". The
    // list replaces the built-in one, so ".jpg" drops to class 0.
    User().SetString(App::UserKeys::ImageFileExtensionList, ".png, \".my image\" .raw");
    TExtensionsClassifier classifier;
    classifier.Reload();
    EXPECT_EQ(classifier.GetClass(".raw"), 2);
    EXPECT_EQ(classifier.GetClass(".my image"), 2);
    EXPECT_EQ(classifier.GetClass(".jpg"), 0);
    EXPECT_EQ(classifier.GetClass(".avi"), 1);  // the video list is empty: its defaults
}

TEST_F(ExtensionsClassifierTest, ResetAddsTheRegisteredTypesOfEachMediaType) {
    TExtensionsClassifier classifier;
    classifier.ResetToDefaults();
    EXPECT_EQ(classifier.GetClass(".tvid"), 1);
    EXPECT_EQ(classifier.GetClass(".tv2"), 1);
    EXPECT_EQ(classifier.GetClass(".capv"), 0);  // "Video/" is not "video/"
    // The type must be "video" up to the slash; "videogame/x-not" only shares its first letters.
    EXPECT_EQ(classifier.GetClass(".vg"), 0);
    EXPECT_EQ(classifier.GetClass(".timg"), 2);
    EXPECT_EQ(classifier.GetClass(".mpga"), 3);
    EXPECT_EQ(classifier.GetClass(".txt"), 0);
    const std::vector<std::string> video =
        Readers::SplitCommaText(User().GetString(App::UserKeys::VideoFileExtensionList));
    EXPECT_NE(std::find(video.begin(), video.end(), ".tvid"), video.end());
    EXPECT_NE(std::find(video.begin(), video.end(), ".IVF"), video.end());
    // What was written reads back the same.
    TExtensionsClassifier reloaded;
    // A second classifier knows only what the settings hold, so equal lists prove that the reset
    // stored everything it uses.
    reloaded.Reload();
    EXPECT_EQ(reloaded.Extensions(), classifier.Extensions());
}

TEST_F(ExtensionsClassifierTest, MediaTypeExtensionsAreAppendedSorted) {
    std::vector<std::string> list = {".first"};
    Readers::AddExtensionsOfMediaType(list, "audio");
    EXPECT_EQ(list, (std::vector<std::string>{".first", ".mp3", ".mpga"}));
    // A missing types file is no error and adds nothing, so the three entries remain.
    Readers::SetMimeTypesFile(m_folder + "absent");
    Readers::AddExtensionsOfMediaType(list, "audio");
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(ExtensionsClassifierTest, RepositoryReadsTheExcludedClassesFromTheSettings) {
    App::GetAppConfig().GlobalSection().SetString(App::GlobalKeys::ExcludedExtractorClasses,
                                                  "TZemFileInfoDocumentRTF,TZemFileInfoURL");
    // The repository gets a function instead of a fixed list, so the names come from the settings
    // when it asks for them.
    Readers::TZemFileInfoRepository repository([] {
        return App::GetAppConfig().GlobalSection().GetString(
            App::GlobalKeys::ExcludedExtractorClasses);
    });
    Readers::RegisterDocumentExtractors(repository);
    EXPECT_EQ(repository.CreateFileInfo(".rtf"), nullptr);
    EXPECT_EQ(repository.CreateFileInfo(".url"), nullptr);
    EXPECT_NE(repository.CreateFileInfo(".txt"), nullptr);
}

TEST(CommaTextTest, SplitsAndJoinsLikeTheSettingsStoreThem) {
    EXPECT_EQ(Readers::SplitCommaText(" .a, .b .c,\"d e\",\"say \"\"hi\"\"\""),
              (std::vector<std::string>{".a", ".b", ".c", "d e", "say \"hi\""}));
    EXPECT_TRUE(Readers::SplitCommaText("").empty());
    const std::vector<std::string> entries = {".a", "b c", "q\"x", ""};
    // An entry is quoted when it has a blank or a quote, or is empty, and an inner quote is
    // doubled. The pair of quotes for the empty entry keeps it from vanishing, since an empty text
    // splits into no entries at all.
    EXPECT_EQ(Readers::JoinCommaText(entries), ".a,\"b c\",\"q\"\"x\",\"\"");
    EXPECT_EQ(Readers::SplitCommaText(Readers::JoinCommaText(entries)), entries);
}

}  // namespace
