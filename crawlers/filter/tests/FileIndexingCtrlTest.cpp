#include "crawlers/filter/FileIndexingCtrl.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "Zem/SystemHelpers.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "readers/extractors/DocumentFileInfo.h"

namespace {

using Crawlers::TFolderLines;
using Crawlers::TOptionFilesFrm;
using IndexEngine::otFiles;
using IndexEngine::otMusic;
using IndexEngine::otPictures;
namespace reg = platform::registry;

class FileIndexingCtrlTest : public FilterTest::FilterWorld {
protected:
    static void SetUpTestSuite() { Readers::RegisterDocumentExtractors(); }

    App::TAppConfigUserConfigSection& User() { return App::GetAppConfig().UserSection(); }

    Crawlers::TFileIndexingCtrl& Ctrl() {
        Crawlers::TFileIndexingCtrl& ctrl = Crawlers::GetFileIndexingCtrl();
        ctrl.LoadExtensions();
        ctrl.RefreshFolders();
        return ctrl;
    }
};

TEST_F(FileIndexingCtrlTest, ExtensionModesFollowTheFirstListThatNamesThem) {
    User().SetString(App::UserKeys::DontIndexFileExtList, ".pdf,.secret,.c");
    User().SetString(App::UserKeys::IndexAsTextFileExtList, ".c,.cpp,.ini,*.lo?,\".sp ace\"");
    User().SetString(App::UserKeys::IndexByRefFileExtList, ".doc,.zip,.ini,*.z*");
    Crawlers::TFileIndexingCtrl& ctrl = Ctrl();
    using Crawlers::fimAsText;
    using Crawlers::fimByReference;
    using Crawlers::fimContent;
    using Crawlers::fimNotIndexed;
    // clang-format off
    const struct {
        const char* extension;
        Crawlers::TFileIndexingMode mode;
    } rows[] = {
        {".doc", fimContent},       // a reader wins over the by-reference list
        {".DOC", fimContent},
        {".pdf", fimNotIndexed},    // the excluded list wins over a reader
        {".secret", fimNotIndexed},
        {".c", fimNotIndexed},      // and over the as-text list
        {".cpp", fimAsText},
        {".ini", fimAsText},        // as text before by reference
        {".log", fimAsText},        // a mask
        {".LOG", fimAsText},
        {".sp ace", fimAsText},
        {".zip", fimByReference},
        {".zoo", fimByReference},   // a mask
        {".mp3", fimByReference},   // the classifier's audio
        {".jpg", fimByReference},
        {".ram", fimByReference},
        {".unknown", fimNotIndexed},
        {"", fimNotIndexed},        // looked up as "."
    };
    // clang-format on
    for (const auto& row : rows) {
        EXPECT_EQ(ctrl.GetExtensionIndexingMode(row.extension), row.mode) << row.extension;
    }
    User().SetString(App::UserKeys::IndexAsTextFileExtList, ".");
    ctrl.LoadExtensions();
    EXPECT_EQ(ctrl.GetExtensionIndexingMode(""), fimAsText);
}

TEST_F(FileIndexingCtrlTest, TopicsSelectTheExtensionsOfTheirClass) {
    Crawlers::TFileIndexingCtrl& ctrl = Ctrl();
    EXPECT_EQ(ctrl.GetExtensionIndexingModeForTopics(1, ".doc"), Crawlers::fimNotIndexed);
    EXPECT_EQ(ctrl.GetExtensionIndexingMode(".doc"), Crawlers::fimContent);
    EXPECT_EQ(ctrl.GetExtensionIndexingModeForTopics(8, ".doc"), Crawlers::fimContent);
    EXPECT_EQ(ctrl.GetExtensionIndexingModeForTopics(1, ".mp3"), Crawlers::fimByReference);
    EXPECT_EQ(ctrl.GetExtensionIndexingModeForTopics(2 | 4, ".mp3"), Crawlers::fimNotIndexed);
    EXPECT_EQ(ctrl.GetExtensionIndexingModeForTopics(4, ".ram"), Crawlers::fimByReference);
}

TEST_F(FileIndexingCtrlTest, TheDeepestFolderRuleDecides) {
    for (const Crawlers::TSpecialFolder& special : Crawlers::kSpecialFolders) {
        User().SetInteger(special.settingKey, 0);
    }
    const std::string d = m_root + "d/";
    TOptionFilesFrm::SaveIndexLocalFolders(
        {d + "015", d + "Temp/000", d + "Temp/Keep/008", d + "Both/000", d + "Both/004"});
    Crawlers::TFileIndexingCtrl& ctrl = Ctrl();
    EXPECT_TRUE(ctrl.ShouldIndexFile(otFiles, d + "a.doc"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, d + "Temp/a.doc"));
    EXPECT_TRUE(ctrl.ShouldIndexFile(otFiles, d + "Temp/Keep/b.doc"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otMusic, d + "Temp/Keep/b.mp3"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, d + "Both/x.doc"));    // excluded beats included
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, m_root + "e/a.doc"));  // no rule
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, d + "ntuser.dat"));
    // Paths compare case-sensitively here.
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, m_root + "D/a.doc"));
    EXPECT_EQ(ctrl.GetFolderFileTypes(d + "Temp/Keep"), 8);
    EXPECT_EQ(ctrl.GetFolderFileTypes(d + "Temp"), 0);
    EXPECT_EQ(ctrl.GetFolderFileTypes(d), 15);
    EXPECT_TRUE(ctrl.HasIncludedFolderBelow(d + "Temp/"));
    EXPECT_FALSE(ctrl.HasIncludedFolderBelow(d + "Both/"));
    std::vector<std::string> below;
    ctrl.GetIncludedFoldersBelow(d, below);
    EXPECT_EQ(below, (std::vector<std::string>{d, d + "Temp/Keep/"}));
}

TEST_F(FileIndexingCtrlTest, SpecialFoldersAreIndexedExcludedOrUnavailableByTheirSetting) {
    const std::string music = m_home + "Music/";
    User().SetInteger(App::UserKeys::IndexFilesMyMusic, 0);
    TFolderLines folders;
    TOptionFilesFrm::GetExcludedFolders(folders);
    EXPECT_NE(std::find(folders.begin(), folders.end(), music), folders.end());
    User().SetInteger(App::UserKeys::IndexFilesMyMusic, -1);
    TOptionFilesFrm::GetExcludedFolders(folders);
    EXPECT_EQ(std::find(folders.begin(), folders.end(), music), folders.end());
    TOptionFilesFrm::GetIndexedFolders(folders, 1);
    EXPECT_NE(std::find(folders.begin(), folders.end(), music), folders.end());
    // The defaults: documents and desktop for every type, music for music.
    User().SetInteger(App::UserKeys::IndexFilesMyMusic, 7);
    Crawlers::TFileIndexingCtrl& ctrl = Ctrl();
    EXPECT_TRUE(ctrl.ShouldIndexFile(otFiles, m_home + "Documents/a.txt"));
    EXPECT_TRUE(ctrl.ShouldIndexFile(otPictures, m_home + "Desktop/a.png"));
    EXPECT_TRUE(ctrl.ShouldIndexFile(otMusic, music + "a.mp3"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, music + "a.txt"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, m_home + ".bashrc"));
}

TEST_F(FileIndexingCtrlTest, DamagedFolderLineIsAConversionError) {
    TOptionFilesFrm::SaveIndexLocalFolders({m_root + "x/0a5"});
    TFolderLines folders;
    EXPECT_THROW(TOptionFilesFrm::GetIndexedFolders(folders, 15), vcl::EConvertError);
}

TEST_F(FileIndexingCtrlTest, SystemFoldersAreNeverIndexed) {
    TOptionFilesFrm::SaveIndexLocalFolders({m_root + "015"});
    std::filesystem::create_directories(m_root + "Recycled");
    std::ofstream(m_root + "Recycled/desktop.ini")
        << "[.ShellClassInfo]\nCLSID={645FF040-5081-101B-9F08-00AA002F954E}\n";
    Crawlers::TFileIndexingCtrl& ctrl = Ctrl();
    EXPECT_TRUE(ctrl.ShouldIndexFile(otFiles, m_root + "a.doc"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, m_root + "Recycled/a.doc"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, m_root + "System Volume Information/a.doc"));
    EXPECT_FALSE(
        ctrl.ShouldIndexFile(otFiles, m_root + ".Trash-" + std::to_string(getuid()) + "/a.doc"));
    EXPECT_FALSE(ctrl.IsIndexedFolder(App::GetUserDataFolder()));
}

TEST_F(FileIndexingCtrlTest, DefaultFoldersAreTheUsersFoldersAndDownloadsNeverTheDisk) {
    const std::string movies = Folder("movies");
    WriteValue(reg::HKEY_CURRENT_USER, "\\Software\\Microsoft\\MovieMaker", "Import Directory",
               movies);
    WriteValue(reg::HKEY_CURRENT_USER, "\\SOFTWARE\\Microsoft\\Internet Explorer",
               "Download Directory", movies);
    WriteValue(reg::HKEY_CURRENT_USER, "\\Software\\DivXNetworks\\DivX", "MoviesDirectory",
               Folder("movies/divx"));  // another mask under a folder: kept
    WriteValue(reg::HKEY_CURRENT_USER, "\\Software\\Kazaa\\LocalContent", "DownloadDir",
               m_home + "Documents/Kazaa");
    std::filesystem::create_directories(m_home + "Documents/Kazaa");
    TOptionFilesFrm::BuildDefaultIndexedFolders(false, false, 15);
    TFolderLines lines;
    TOptionFilesFrm::LoadIndexLocalFolders(lines);
    // Movie Maker's 4 and the browser's 15 on one folder give one line; the Kazaa folder lies
    // in the documents folder, which governs itself.
    const TFolderLines expected = {m_home + ".cache/000", m_home + "Downloads/015", movies + "015",
                                   movies + "divx/004", m_root + "usb/000"};
    TFolderLines withoutTemp;
    for (const std::string& line : lines) {
        if (line.find("/media/") == std::string::npos && line.rfind(Zem::GetTempFolder(), 0) != 0) {
            withoutTemp.push_back(line);
        }
    }
    EXPECT_EQ(withoutTemp, expected);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "/media/usb/000"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "/media/cdrom/000"), lines.end());
    Crawlers::TFileIndexingCtrl& ctrl = Crawlers::GetFileIndexingCtrl();
    EXPECT_TRUE(ctrl.ShouldIndexFile(otFiles, movies + "a.avi"));
    EXPECT_TRUE(ctrl.ShouldIndexFile(otFiles, m_home + "Downloads/a.txt"));
    EXPECT_FALSE(ctrl.ShouldIndexFile(otFiles, m_root + "elsewhere/a.txt"));
    // A stored list is kept, also when forced.
    TOptionFilesFrm::SaveIndexLocalFolders({m_root + "only/015"});
    TOptionFilesFrm::BuildDefaultIndexedFolders(true, false, 15);
    TOptionFilesFrm::LoadIndexLocalFolders(lines);
    EXPECT_EQ(lines, TFolderLines{m_root + "only/015"});
}

TEST_F(FileIndexingCtrlTest, CompactionMergesEqualMasksUnderAParent) {
    const std::string d = Folder("d");
    Folder("d/Movies");
    WriteValue(reg::HKEY_CURRENT_USER, "\\Software\\Radiate\\Go!Zilla\\options",
               "default_directory", d);
    WriteValue(reg::HKEY_CURRENT_USER, "\\SOFTWARE\\Microsoft\\Internet Explorer",
               "Download Directory", d + "Movies");
    User().SetBoolean(App::UserKeys::InitialSetupIndexAllFiles, false);
    TOptionFilesFrm::BuildDefaultIndexedFolders(false, false, 15);
    TFolderLines lines;
    TOptionFilesFrm::LoadIndexLocalFolders(lines);
    EXPECT_TRUE(lines.empty());  // not asked to index files
    TOptionFilesFrm::BuildDefaultIndexedFolders(true, false, 15);
    TOptionFilesFrm::LoadIndexLocalFolders(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), d + "015"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), d + "Movies/015"), lines.end());
    // Not indexing files: only the excluded places.
    TOptionFilesFrm::ResetIndexedFolders();
    TOptionFilesFrm::BuildDefaultIndexedFolders(true, true, 0);
    TOptionFilesFrm::LoadIndexLocalFolders(lines);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.substr(line.size() - 3), "000") << line;
    }
    EXPECT_EQ(User().GetInteger(App::UserKeys::IndexFilesMyDocuments), 0);
}

TEST_F(FileIndexingCtrlTest, MusicGenresAreKeptOnceSortedAndSaved) {
    Crawlers::TFileIndexingCtrl& ctrl = Ctrl();
    for (const char* genre : {" Rock ", "Jazz", "rock", "", "Hip Hop"}) {
        ctrl.AddMusicGenre(genre);
    }
    EXPECT_EQ(ctrl.GetMusicGenresText(), "\"Hip Hop\",Jazz,Rock");
    ctrl.SaveMusicGenres();
    Crawlers::FreeFileIndexingCtrl();
    EXPECT_EQ(Crawlers::GetFileIndexingCtrl().GetMusicGenresText(), "\"Hip Hop\",Jazz,Rock");
}

TEST_F(FileIndexingCtrlTest, ResetExtensionListsWritesTheDefaults) {
    Crawlers::TFileIndexingCtrl& ctrl = Ctrl();
    ctrl.ResetExtensionLists();
    EXPECT_EQ(ctrl.GetExtensionIndexingMode(".xsl"), Crawlers::fimAsText);
    EXPECT_EQ(ctrl.GetExtensionIndexingMode(".tar"), Crawlers::fimByReference);
    EXPECT_EQ(User().GetString(App::UserKeys::IndexByRefFileExtList),
              ".gz,.hlp,.mht,.rar,.swf,.tar,.vsd,.zip");
}

}  // namespace
