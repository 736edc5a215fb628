// The music tab over an index of real tagged tracks (ID3v1, ID3v2.3, ID3v2.4, Vorbis comments
// and an untagged WAV): what a search finds through the free text and the tag criteria, the
// properties and rows of a track, arrangement by tag with the unknown group, the genre list,
// the audio player preview, the details and the tab's picture.
#include "search/categories/music/MusicSearchFrame.h"

#include <gtest/gtest.h>

#include "MediaFrameTestBase.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "search/RegisteredSearchFrames.h"
#include "search/categories/videos/VideosSearchFrame.h"

namespace search::music {
namespace {

class MusicSearchFrameTest
    : public search::testing::MediaFrameTest<TMusicSearchFrm, TMusicViewItem> {
protected:
    void AddTracks() {
        fixture.AddMedia("id3v1.mp3", "Music/old/id3v1.mp3", kMusicTopic, 45400.0);
        fixture.AddMedia("id3v23.mp3", "Music/new/id3v23.mp3", kMusicTopic, 45401.0);
        fixture.AddMedia("id3v24.mp3", "Music/new/id3v24.mp3", kMusicTopic, 45402.0);
        fixture.AddMedia("tone.ogg", "Music/ogg/tone.ogg", kMusicTopic, 45403.0);
        fixture.AddMedia("plain.wav", "Music/wav/plain tone.wav", kMusicTopic, 45404.0);
        // A video file with the same words is not music.
        fixture.AddMedia("clip.avi", "Videos/rock clip.avi", 2, 45404.0);
        fixture.index->Commit();
    }
};

TEST(MusicDurationTest, MinutesAndTwoDigitSecondsOrQuestionMarks) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {75, "1:15"}, {5, "0:05"}, {0, "0:00"}, {3600, "60:00"}, {-1, "?:??"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(FormatMusicDuration(seconds), text) << seconds;
    }
}

TEST_F(MusicSearchFrameTest, TheReadersTagsAreFoundAndShownAsTheTracksProperties) {
    AddTracks();
    MakeFrame();
    SearchNow("rock");
    // The three MP3s carry the genre Rock; the Ogg track is Ambient and the clip no music.
    EXPECT_EQ(frame->ResultCount(), 3);
    TMusicViewItem* v24 = Find("Title 24 été");
    ASSERT_NE(v24, nullptr);
    TItemPropertyList props;
    v24->GetProperties(props);
    EXPECT_EQ(Property(props, "Type"), "music");
    EXPECT_EQ(Property(props, "Song"), "Title 24 été");
    EXPECT_EQ(Property(props, "Artist"), "Artist 24");
    EXPECT_EQ(Property(props, "Album"), "Album 24");
    EXPECT_EQ(Property(props, "Genre"), "Rock");
    EXPECT_EQ(Property(props, "Duration"), "0:02");
    EXPECT_EQ(Property(props, "Folder"), fixture.PathOf("Music/new"));
    EXPECT_EQ(Property(props, "Url"), fixture.PathOf("Music/new/id3v24.mp3"));
    ASSERT_NE(Find("V1 Title"), nullptr);
    EXPECT_EQ(Find("V1 Title")->Album(), "V1 Album");

    // Vorbis comments; a WAV without tags shows its file name.
    SearchNow("ambient");
    ASSERT_NE(Find("Ogg Title"), nullptr);
    EXPECT_EQ(Find("Ogg Title")->Artist(), "Ogg Artist");
    SearchNow("plain");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[Folder: " + fixture.PathOf("Music/wav") + "/]",
                                                 "plain tone.wav"}));
}

TEST_F(MusicSearchFrameTest, TagCriteriaNeedAllTheirWordsInTheirOwnField) {
    AddTracks();
    MakeFrame();
    struct TCase {
        TSearchListFrm* criterion;
        const char* text;
        std::vector<std::string> songs;
    };
    const TCase cases[] = {
        {&frame->ArtistSearchListFrm(), "artist 23", {"Title 23"}},
        // Both words must be in the artist: "23" is only in the others' titles and albums.
        {&frame->ArtistSearchListFrm(),
         "artist",
         {"Ogg Title", "Title 23", "Title 24 été", "V1 Title"}},
        {&frame->AlbumSearchListFrm(), "album 24", {"Title 24 été"}},
        {&frame->TitleSearchListFrm(), "ogg", {"Ogg Title"}},
        {&frame->GenreSearchListFrm(), "ambient", {"Ogg Title"}},
        {&frame->ArtistSearchListFrm(), "ogg 23", {}},
    };
    for (const TCase& c : cases) {
        frame->ClearSearch();
        c.criterion->TypeText(c.text);
        Settle();
        std::vector<std::string> songs;
        for (const std::string& entry : Shown()) {
            if (entry[0] != '[') {
                songs.push_back(entry);
            }
        }
        std::sort(songs.begin(), songs.end());
        EXPECT_EQ(songs, c.songs) << c.text;
    }
    std::string query;
    frame->ClearSearch();
    frame->ArtistSearchListFrm().SetText("the band");
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("@Topic=\"0\""), std::string::npos) << query;
    EXPECT_NE(query.find("MusicArtist"), std::string::npos) << query;
}

TEST_F(MusicSearchFrameTest, ArrangedByArtistTracksWithoutOneShareTheUnknownGroup) {
    AddTracks();
    MakeFrame();
    EXPECT_EQ(frame->SetArrangeBy(9), kArrangeByFolder);
    frame->ChangeArrangeBy(kArrangeByArtist);
    SearchNow("tone OR ambient");
    // plain tone.wav has no artist tag; the Ogg track has one.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[Artist: Ogg Artist]", "Ogg Title",
                                                 "[Artist: Unknown]", "plain tone.wav"}));
    EXPECT_EQ(Find("plain tone.wav")->GetSortedFieldInt(), -1);
    EXPECT_EQ(Find("plain tone.wav")->GetSortedFieldText(), "Unknown plain tone.wav");
    EXPECT_EQ(Find("plain tone.wav")->Duration(), "0:03");
    frame->ChangeArrangeBy(kArrangeByGenre);
    SearchNow("rock OR ambient");
    EXPECT_EQ(Shown().front(), "[Genre: Ambient]");
    EXPECT_EQ(Shown()[2], "[Genre: Rock]");
}

TEST_F(MusicSearchFrameTest, TheGenreListShowsTheIndexedGenresAfterEveryHistoryLoadOrSave) {
    Crawlers::GetFileIndexingCtrl().AddMusicGenre("Ambient");
    Crawlers::GetFileIndexingCtrl().AddMusicGenre("Rock");
    MakeFrame();
    EXPECT_FALSE(frame->GenreSearchListFrm().KeepsHistory());
    const std::vector<std::string> genres{"Ambient", "Rock"};
    EXPECT_EQ(frame->GenreSearchListFrm().Items(), genres);
    frame->GenreSearchListFrm().SetText("Jazz");
    frame->SaveSearchHistory();
    EXPECT_EQ(frame->GenreSearchListFrm().Items(), genres);
    frame->LoadSearchHistory();
    EXPECT_EQ(frame->GenreSearchListFrm().Items(), genres);
}

TEST_F(MusicSearchFrameTest, TheSelectedTrackPlaysInTheAudioPlayerAndShowsItsTags) {
    AddTracks();
    MakeFrame();
    frame->SetLayoutType(TLayoutType::ltDetailed);
    SearchNow("rock");
    std::int32_t row = -1;
    ASSERT_NE(Find("Title 23", &row), nullptr);
    Select(row);
    const std::string html = LastHtml();
    EXPECT_NE(html.find("<audio"), std::string::npos) << html;
    EXPECT_EQ(html.find("<video"), std::string::npos);
    EXPECT_NE(html.find("id3v23.mp3"), std::string::npos);
    auto* details = dynamic_cast<TMusicDetailsFrm*>(frame->CurrentDetails());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->ArtistEdt().text, "Artist 23");
    EXPECT_EQ(details->AlbumEdt().text, "Album 23");
    EXPECT_EQ(details->GenreEdt().text, "Rock");
    EXPECT_EQ(details->DurationEdt().text, "0:02");
    EXPECT_EQ(details->FolderEdt().text, fixture.PathOf("Music/new"));
    std::string status;
    frame->GetSelectionStatusText(status);
    EXPECT_EQ(status,
              "Title 23 by Artist 23; Album 23, Rock, 0:02 in " + fixture.PathOf("Music/new"));
    SavePicture("music-tab.png");

    // A track deleted since indexing: the player is not loaded, the missing-file page shows.
    std::filesystem::remove(fixture.PathOf("Music/old/id3v1.mp3"));
    ASSERT_NE(Find("V1 Title", &row), nullptr);
    Select(row);
    EXPECT_EQ(environment.browserLog.back(), "page 3");
    // Playing it reports that the file is gone.
    Find("V1 Title")->Open();
    ASSERT_EQ(environment.errors.size(), 1u);
    EXPECT_NE(environment.errors[0].find("does not exist"), std::string::npos);
}

TEST_F(MusicSearchFrameTest, TheMoreResultsBoxCountsTheOtherRegisteredCategories) {
    AddTracks();
    ClearRegisteredSearchFrames();
    RegisterSearchFrame(files::FilesSearchFrameClass(), 1);
    RegisterSearchFrame(MusicSearchFrameClass(), 1);
    RegisterSearchFrame(videos::VideosSearchFrameClass(), 1);
    MakeFrame();
    // "rock" is the MP3s' genre and a word of the clip's name.
    SearchNow("rock");
    environment.Advance(3000);
    ASSERT_TRUE(frame->MoreResultsBox().Visible());
    std::vector<std::string> rows;
    for (const TMoreResultsRow& row : frame->MoreResultsBox().Rows()) {
        rows.push_back(row.caption);
    }
    EXPECT_EQ(rows, std::vector<std::string>{"Videos (1)"});
    ClearRegisteredSearchFrames();
}

}  // namespace
}  // namespace search::music
