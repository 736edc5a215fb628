// The pictures category: the tab that searches the indexed pictures (topic 1) by text, pixel
// size and date, its result items with dimensions, date taken and file properties, arrangement
// by folder or date, a list and a thumbnail layout whose thumbnails are made in the background
// one at a time for the rows on screen, and the details of a picture. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "search/CategoryViewItem.h"
#include "search/ItemTableBuilder.h"
#include "search/OptionsLink.h"
#include "search/PanelDetailsFrame.h"
#include "search/ResultSearchFrame.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "search/categories/pictures/PicturePreviewFrame.h"
#include "toolkit/images/Thumbnails.h"

namespace search::pictures {

inline constexpr std::int32_t kPicturesTopic = 1;
// The application icon of the category and its items.
inline constexpr std::int32_t kPicturesIcon = 2;
enum : std::int32_t { kArrangeByFolder = 0, kArrangeByDate = 1 };
// The entries of the size criterion.
enum : std::int32_t { kAnySize = 0, kSmallPictures = 1, kMediumPictures = 2, kLargePictures = 3 };
// The size at which thumbnails are made.
inline constexpr std::int32_t kThumbnailWidth = 100;
inline constexpr std::int32_t kThumbnailHeight = 75;
// Intervals of the thumbnail timer: after a scroll or a finished thumbnail, and while rows on
// screen still wait for theirs.
inline constexpr std::int32_t kThumbnailPause = 350;
inline constexpr std::int32_t kThumbnailNext = 50;

// "WxH" when both are above 0, else empty.
std::string FormatPictureDimensions(std::int32_t width, std::int32_t height);
// The query with the size criterion's clause (entry 0: unchanged): a picture is small when
// either side is at most 100 pixels, large when either side exceeds 600.
std::string AddSizeClause(const std::string& query, std::int32_t entry);

class TPictureDetailsFrm;

class TPictureViewItem
    : public TCategoryViewItem<TPicturePreviewFrm, TPictureDetailsFrm, kPicturesIcon> {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    void GetTitle(std::string& text) override { text = PictureName(); }
    void GetDetails1(std::string& text) override { text = Folder(); }
    void GetDetails2(std::string& text) override { text = PictureSize(); }
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    void GetTableDefinition(std::string& text) override;
    void GetActions(TContextualCommanderOperationList& list) override;
    bool ThumbnailReady() const override { return m_thumbnailReady; }
    void SetThumbnailReady(bool ready) { m_thumbnailReady = ready; }

    std::string PictureName() const;
    std::string Folder() const;
    std::string ShortFolder() const;
    std::string PictureFormat() const;
    std::string PictureSize() const;
    std::string PictureType() const;
    std::string DateModified() const;
    // The date the picture was taken as its EXIF data says (empty when it says none).
    std::string DateTaken() const;
    // The picture's description as the index holds it: its own text, then the camera's make and
    // model, the artist and the copyright, as far as the picture names them, one to a line.
    std::string PictureDescription() const;
    std::int32_t PictureWidth() const;
    std::int32_t PictureHeight() const;

private:
    std::string m_folder;
    std::int64_t m_size = 0;
    double m_modified = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::string m_dateTaken;
    std::string m_description;
    bool m_thumbnailReady = false;
};

// Open the file, open its folder, copy its address.
using TPictureViewItemCommander = files::TFilesViewItemCommander;

// The type (a whole line), the modification date and the description (with the camera) on the
// left; dimensions, size and the date taken on the right; "n/a" for a date or dimensions that
// are not known.
class TPictureDetailsFrm : public TPanelDetailsFrm {
public:
    // Three lines.
    static constexpr std::int32_t kPictureFrameHeight = 52;

    TPictureDetailsFrm();
    void ShowItem(TViewItem& item) override;
    TDetailEdit& TypeEdt() { return Left(0).edit; }
    TDetailEdit& ModifiedEdt() { return Left(1).edit; }
    TDetailEdit& DescriptionEdt() { return Left(2).edit; }
    TDetailEdit& DimensionsEdt() { return Right(0).edit; }
    TDetailEdit& SizeEdt() { return Right(1).edit; }
    TDetailEdit& TakenEdt() { return Right(2).edit; }
};

using TPicturesTableBuilder = TItemTableBuilder<TPictureViewItem>;

class TPicturesSearchFrm : public TBaseResultSearchFrm {
public:
    TPicturesSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);
    ~TPicturesSearchFrm() override;

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    void Deactivate() override;
    bool RefreshResults() override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    bool GetDefaultLayoutType() override { return true; }
    void ResetSearchControls() override;
    bool SearchControlsAreEmpty() override;
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    void LoadItemsFields(const std::vector<TViewItem*>& items) override;
    void GetDefaultSortField(std::string& name) override { name = "PictureName"; }
    void GetMatchCountFormat(std::string& format) override { format = "%.0n matching picture"; }
    void GetMatchCountFormat2(std::string& format) override { format = "%.0n matching pictures"; }
    void GetAllItemsCaption(std::string& text) override { text = "All pictures"; }
    void GetItemsCaption(std::string& text) override { text = "Pictures"; }
    void GetIndexingDisabledText(std::string& text) override {
        text = "Picture indexing is switched off.";
    }
    void GetChangeSettingsText(std::string& text) override {
        text = "Click here to change the picture indexing settings.";
    }
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    // No folder of the configuration is indexed for pictures (mask 2).
    bool IsIndexingDisabled() override;
    void ShowCategoryOptions() override { ShowOptionsPage(files::kFilesOptionsPage); }
    void GetSelectionStatusText(std::string& text) override;
    void ArrangeGroupBoxes() override;
    void LoadSearchButton() override;
    // Arranged by folder, the group menu opens the folder; otherwise it does not.
    void ResultFrmPopupMenuPopup(std::vector<gui::TPopupEntry>& menu) override;
    void OptionsLinkClick() { m_optionsLink.Click(); }
    const std::string& OptionsLinkCaption() const { return m_optionsLink.Caption(); }

    // The size criterion: entry 0 any, 1 small, 2 medium, 3 large (others are ignored).
    std::int32_t SizeIndex() const { return m_sizeIndex; }
    void SetSizeIndex(std::int32_t entry);
    TDateSearchFrm& DateSearchFrm() { return m_dateSearchFrm; }
    const files::TCriteriaPlace& DatePlace() const { return m_datePlace; }

    // Thumbnails: the timer, its tick, a scroll of the list and a finished thumbnail.
    ISearchTimer& PictureRefreshTimer() { return *m_pictureRefreshTimer; }
    void PictureRefreshTimerTimer();
    void ResultFrmTableRendererScroll();
    void ThumbnailReady();
    toolkit::TThumbnailExtractor& ThumbnailExtractor() { return m_extractor; }
    // The entry whose thumbnail is being made (-1 and empty when none).
    std::int32_t ThumbnailIndex() const { return m_thumbnailIndex; }
    const std::string& ThumbnailUrl() const { return m_thumbnailUrl; }

private:
    void ArrangeItem(TViewItem& item, const std::string& uri, double date);
    // The first picture on screen without its thumbnail (display index), -1 when none; a
    // row height of 0 ends the walk.
    std::int32_t FirstVisibleWithoutThumbnail();
    bool ThumbnailsWanted(bool askForeground);

    TDateSearchFrm m_dateSearchFrm{"DateSearchFrm"};
    TCriteriaOptionsLink m_optionsLink{*this, App::UserKeys::PicturesMoreOptionsAvailable};
    std::int32_t m_sizeIndex = kAnySize;
    files::TCriteriaPlace m_sizePlace{44, 24};
    files::TCriteriaPlace m_datePlace{72, 66};
    std::unique_ptr<ISearchTimer> m_pictureRefreshTimer;
    toolkit::TThumbnailExtractor m_extractor;
    std::int32_t m_thumbnailIndex = -1;
    std::string m_thumbnailUrl;
};

class TPicturesSearchFrameClass : public TCategoryFrameClass {
public:
    TPicturesSearchFrameClass();
    bool GetTabIcon(gui::TIcon& icon, std::int32_t width, const std::string& customCategoryName,
                    std::int32_t height) const override;
};
const TPicturesSearchFrameClass& PicturesSearchFrameClass();

// Registers the pictures result item for topic 1 (once, at start-up).
void RegisterPicturesViewItem();

}  // namespace search::pictures
