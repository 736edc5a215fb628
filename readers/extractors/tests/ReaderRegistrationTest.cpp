/*
 * Registers the readers for documents, shortcuts, audio, images and video together and checks
 * which class each extension gets. It also checks that registering twice changes nothing and that
 * classes excluded in the settings are left out. Most tests fill a repository of their own; the
 * last one uses the repository shared by the whole process, which keeps its readers after the
 * test. All of them run inside a settings sandbox.
 */
#include "readers/extractors/ReaderRegistration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "appconfig/AppConfig.h"
#include "platform/RegistryStore.h"
#include "vreltest/SettingsSandbox.h"

namespace {

using Readers::TZemFileInfoRepository;

// Every reader of the program over an empty registry store (no plug-ins).
class ReaderRegistrationTest : public ::testing::Test {
protected:
    // Being a member, the sandbox is in place before a test body starts and is removed after it
    // ends.
    vreltest::SettingsSandbox m_settings{"registration"};
};

TEST_F(ReaderRegistrationTest, EveryReaderIsKnownByItsExtensions) {
    TZemFileInfoRepository repository;
    Readers::RegisterAllFileInfoReaders(repository);
    const std::pair<const char*, const char*> expected[] = {
        {".txt", "TZemFileInfoDocumentText"},
        {".htm", "TZemFileInfoDocumentHTML"},
        {".html", "TZemFileInfoDocumentHTML"},
        {".rtf", "TZemFileInfoDocumentRTF"},
        {".doc", "TZemFileInfoDocumentWord"},
        {".xls", "TZemFileInfoDocumentExcel"},
        {".ppt", "TZemFileInfoDocumentPowerPoint"},
        {".pdf", "TZemFileInfoDocumentPDF"},
        {".wpd", "TZemFileInfoDocumentWordPerfect"},
        {".url", "TZemFileInfoURL"},
        {".desktop", "TZemFileInfoURL"},
        {".mp3", "TZemFileInfoAudioMpeg"},
        {".ogg", "TZemFileInfoAudioVorbis"},
        {".wav", "TZemFileInfoAudioWav"},
        {".wma", "TZemFileInfoAudioWma"},
        {".jpg", "TZemFileInfoImageJpeg"},
        {".GIF", "TZemFileInfoImageGif"},
        {".avi", "TZemFileInfoVideoAvi"},
        {".mov", "TZemFileInfoVideoMpeg4"},
    };
    // The null check stops the test at the first missing reader, as the next line would go through
    // the pointer.
    for (const auto& [extension, className] : expected) {
        auto extractor = repository.CreateFileInfo(extension);
        ASSERT_NE(extractor, nullptr) << extension;
        EXPECT_EQ(extractor->ClassName(), className) << extension;
    }
    EXPECT_EQ(repository.CreateFileInfo(".docx"), nullptr);
}

TEST_F(ReaderRegistrationTest, SecondCallRegistersNothingMore) {
    TZemFileInfoRepository repository;
    Readers::RegisterAllFileInfoReaders(repository);
    // The count is compared with itself and not with a fixed number, so a new reader needs no
    // change here. The check for more than zero rules out a registration that does nothing and
    // would therefore look stable.
    const std::int32_t count = repository.PrototypeCount();
    EXPECT_GT(count, 0);
    Readers::RegisterAllFileInfoReaders(repository);
    EXPECT_EQ(repository.PrototypeCount(), count);
    // Another repository gets its own readers.
    TZemFileInfoRepository other;
    // Shows that the guard against registering twice is kept for each repository; a single
    // process-wide flag would leave this one empty.
    Readers::RegisterAllFileInfoReaders(other);
    EXPECT_EQ(other.PrototypeCount(), count);
}

TEST_F(ReaderRegistrationTest, ExcludedClassesOfTheSettingsAreLeftOut) {
    // The list mixes a comma with a blank and a blank alone as separators, and its last name is in
    // small letters: class names are matched without regard to case.
    App::GetAppConfig().GlobalSection().SetString(
        App::GlobalKeys::ExcludedExtractorClasses,
        "TZemFileInfoAudioMpeg, TZemFileInfoDocumentRTF tzemfileinfourl");
    TZemFileInfoRepository repository([] {
        return App::GetAppConfig().GlobalSection().GetString(
            App::GlobalKeys::ExcludedExtractorClasses);
    });
    Readers::RegisterAllFileInfoReaders(repository);
    // The setting is emptied before the look-ups, and the classes are still missing. The exclusion
    // is thus settled by the time registration returns, and later changes to the setting do not
    // bring a reader back.
    App::GetAppConfig().GlobalSection().SetString(App::GlobalKeys::ExcludedExtractorClasses, "");
    for (const char* excluded : {".mp3", ".rtf", ".url"}) {
        EXPECT_EQ(repository.CreateFileInfo(excluded), nullptr) << excluded;
    }
    for (const char* kept : {".txt", ".doc", ".jpg", ".wav"}) {
        EXPECT_NE(repository.CreateFileInfo(kept), nullptr) << kept;
    }
}

TEST_F(ReaderRegistrationTest, ProcessWideRepositoryIsRegisteredOnce) {
    // The shared repository outlives this test, so no exclusion may be in force when it is filled;
    // otherwise ".mp3" could lack its reader below.
    App::GetAppConfig().GlobalSection().SetString(App::GlobalKeys::ExcludedExtractorClasses, "");
    Readers::RegisterAllFileInfoReaders();
    const std::int32_t count = Readers::GetFileInfoRepository().PrototypeCount();
    Readers::RegisterAllFileInfoReaders();
    EXPECT_EQ(Readers::GetFileInfoRepository().PrototypeCount(), count);
    ASSERT_NE(Readers::CreateFileInfo(".txt"), nullptr);
    EXPECT_EQ(Readers::CreateFileInfo(".mp3")->ClassName(), "TZemFileInfoAudioMpeg");
}

}  // namespace
