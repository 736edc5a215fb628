// The music category: the tab that searches the indexed audio files (topic 0) by their tags
// (title, artist, album, genre) and date, its result items with the tags and duration, group
// and sort keys for arrangement by folder, artist, album, genre or date, the audio player
// preview and the details of a track. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "search/CategoryViewItem.h"
#include "search/PanelDetailsFrame.h"
#include "search/PreviewFrame.h"
#include "search/ResultSearchFrame.h"
#include "search/categories/files/FilesSearchFrame.h"

namespace search::music {

inline constexpr std::int32_t kMusicTopic = 0;
// The application icon of the category and its items.
inline constexpr std::int32_t kMusicIcon = 1;
// Arrange-by codes of the tab.
enum : std::int32_t {
    kArrangeByFolder = 0,
    kArrangeByDate = 1,
    kArrangeByArtist = 10,
    kArrangeByAlbum = 11,
    kArrangeByGenre = 12
};

// "m:ss" of a duration in seconds; "?:??" for an unknown (negative) one.
std::string FormatMusicDuration(std::int32_t seconds);

class TMusicPreviewFrm;
class TMusicDetailsFrm;

class TMusicViewItem : public TCategoryViewItem<TMusicPreviewFrm, TMusicDetailsFrm, kMusicIcon> {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    void GetTitle(std::string& text) override { text = Song(); }
    void GetDetails1(std::string& text) override;
    void GetDetails2(std::string& text) override;
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    void GetTableDefinition(std::string& text) override;
    void GetActions(TContextualCommanderOperationList& list) override;

    // The title tag, else the file name.
    std::string Song() const;
    std::string Artist() const;
    std::string Album() const;
    std::string Genre() const;
    std::string Duration() const;
    std::string Folder() const;
    // In seconds; -1 when unknown.
    std::int32_t DurationSeconds() const;

private:
    std::string m_title;
    std::string m_artist;
    std::string m_album;
    std::string m_genre;
    std::string m_folder;
    std::int32_t m_duration = -1;
};

using TMusicViewItemCommander = files::TMediaFileCommander;

// The audio player page of the track (the media frame shows the item's file).
class TMusicPreviewFrm : public TPreviewMediaFrm {
public:
    using TPreviewMediaFrm::TPreviewMediaFrm;
    bool ShowsVideo() override { return false; }
};

// Artist and album on the left; genre, duration (and the folder, below the visible lines) on
// the right.
class TMusicDetailsFrm : public TPanelDetailsFrm {
public:
    TMusicDetailsFrm();
    void ShowItem(TViewItem& item) override;
    TDetailEdit& ArtistEdt() { return Left(0).edit; }
    TDetailEdit& AlbumEdt() { return Left(1).edit; }
    TDetailEdit& GenreEdt() { return Right(0).edit; }
    TDetailEdit& DurationEdt() { return Right(1).edit; }
    TDetailEdit& FolderEdt() { return Right(2).edit; }
};

using TMusicTableBuilder = TItemTableBuilder<TMusicViewItem>;

// The genre criterion: its entries are the genres indexing collected, never a history.
class TGenreSearchListFrm : public TSearchListFrm {
public:
    using TSearchListFrm::TSearchListFrm;
    bool KeepsHistory() const override { return false; }
};

class TMusicSearchFrm : public TBaseResultSearchFrm {
public:
    TMusicSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    bool RefreshResults() override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    void ResetSearchControls() override;
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    void LoadItemsFields(const std::vector<TViewItem*>& items) override;
    void GetDefaultSortField(std::string& name) override { name = "Song"; }
    void GetMatchCountFormat(std::string& format) override { format = "%.0n matching music file"; }
    void GetMatchCountFormat2(std::string& format) override {
        format = "%.0n matching music files";
    }
    void GetAllItemsCaption(std::string& text) override { text = "All music"; }
    void GetItemsCaption(std::string& text) override { text = "Music"; }
    void GetIndexingDisabledText(std::string& text) override {
        text = "Music indexing is switched off.";
    }
    void GetChangeSettingsText(std::string& text) override {
        text = "Click here to change the music indexing settings.";
    }
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    // No folder of the configuration is indexed for music (mask 1).
    bool IsIndexingDisabled() override;
    void ShowCategoryOptions() override { ShowOptionsPage(files::kFilesOptionsPage); }
    void LoadSearchHistory() override;
    void SaveSearchHistory() override;
    void GetSelectionStatusText(std::string& text) override;
    void ArrangeGroupBoxes() override;
    void LoadSearchButton() override;
    // Shows or hides the criteria box (the option is stored; hidden criteria are reset).
    void OptionsLinkClick() { m_optionsLink.Click(); }
    const std::string& OptionsLinkCaption() const { return m_optionsLink.Caption(); }

    TSearchListFrm& TitleSearchListFrm() { return m_titleSearchListFrm; }
    TSearchListFrm& ArtistSearchListFrm() { return m_artistSearchListFrm; }
    TSearchListFrm& AlbumSearchListFrm() { return m_albumSearchListFrm; }
    TGenreSearchListFrm& GenreSearchListFrm() { return m_genreSearchListFrm; }
    TDateSearchFrm& DateSearchFrm() { return m_dateSearchFrm; }

private:
    void ArrangeItem(TViewItem& item, const std::string& uri, double date);
    // The genres indexing collected become the genre list's entries.
    void FillGenres();

    TSearchListFrm m_titleSearchListFrm{"TitleSearchListFrm"};
    TSearchListFrm m_artistSearchListFrm{"ArtistSearchListFrm"};
    TSearchListFrm m_albumSearchListFrm{"AlbumSearchListFrm"};
    TGenreSearchListFrm m_genreSearchListFrm{"GenreSearchListFrm"};
    TDateSearchFrm m_dateSearchFrm{"DateSearchFrm"};
    TCriteriaOptionsLink m_optionsLink{*this, App::UserKeys::MusicMoreOptionsAvailable};
    // Top of the date criterion and its height in the criteria box.
    std::int32_t m_dateTop = 184;
    std::int32_t m_dateHeight = 66;
};

const TCategoryFrameClass& MusicSearchFrameClass();

// Registers the music result item for topic 0 (once, at start-up).
void RegisterMusicViewItem();

}  // namespace search::music
