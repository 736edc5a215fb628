// The videos category: the tab that searches the indexed video files (topic 2) by text, size and
// date, its result items with duration and picture dimensions, arrangement by folder, date or
// size, the video player preview and the details of a clip. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "search/CategoryViewItem.h"
#include "search/ItemTableBuilder.h"
#include "search/OptionsLink.h"
#include "search/PanelDetailsFrame.h"
#include "search/PreviewFrame.h"
#include "search/ResultSearchFrame.h"
#include "search/categories/files/FilesSearchFrame.h"

namespace search::videos {

inline constexpr std::int32_t kVideosTopic = 2;
// The application icon of the category and its items.
inline constexpr std::int32_t kVideosIcon = 3;
enum : std::int32_t { kArrangeByFolder = 0, kArrangeByDate = 1, kArrangeBySize = 18 };

// "m:ss" under an hour, "h:mm:ss" from one on; "n/a" for an unknown (negative) duration.
std::string FormatVideoDuration(std::int32_t seconds);
// "WxH"; "n/a" when either is 0 or less.
std::string FormatVideoDimensions(std::int32_t width, std::int32_t height);

class TVideoPreviewFrm;
class TVideoDetailsFrm;

class TVideosViewItem : public TCategoryViewItem<TVideoPreviewFrm, TVideoDetailsFrm, kVideosIcon> {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    void GetTitle(std::string& text) override { text = VideoName(); }
    void GetDetails1(std::string& text) override { text = ShortFolder(); }
    void GetDetails2(std::string& text) override { text = Duration() + "  -  " + VideoSize(); }
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    void GetTableDefinition(std::string& text) override;
    void GetActions(TContextualCommanderOperationList& list) override;

    std::string VideoName() const;
    std::string Folder() const;
    std::string ShortFolder() const;
    std::string VideoSize() const;
    std::string VideoType() const;
    std::string DateModified() const;
    std::string Duration() const;
    std::string Dimensions() const;
    std::string SizeAndDimensions() const;

private:
    std::string m_folder;
    std::int64_t m_size = 0;
    double m_modified = 0;
    std::int32_t m_duration = -1;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

using TVideosViewItemCommander = files::TMediaFileCommander;

// The video player page of the clip (the media frame shows the item's file).
class TVideoPreviewFrm : public TPreviewMediaFrm {
public:
    using TPreviewMediaFrm::TPreviewMediaFrm;
    bool ShowsVideo() override { return true; }
};

// The type (a whole line) and the modification date on the left; duration and dimensions on
// the right.
class TVideoDetailsFrm : public TPanelDetailsFrm {
public:
    TVideoDetailsFrm();
    void ShowItem(TViewItem& item) override;
    TDetailEdit& TypeEdt() { return Left(0).edit; }
    TDetailEdit& ModifiedEdt() { return Left(1).edit; }
    TDetailEdit& DurationEdt() { return Right(0).edit; }
    TDetailEdit& DimensionsEdt() { return Right(1).edit; }
};

using TVideosTableBuilder = TItemTableBuilder<TVideosViewItem>;

class TVideosSearchFrm : public TBaseResultSearchFrm {
public:
    TVideosSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    bool RefreshResults() override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    bool GetDefaultLayoutType() override { return true; }
    void ResetSearchControls() override;
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    void LoadItemsFields(const std::vector<TViewItem*>& items) override;
    void GetDefaultSortField(std::string& name) override { name = "VideoName"; }
    void GetMatchCountFormat(std::string& format) override { format = "%.0n matching video"; }
    void GetMatchCountFormat2(std::string& format) override { format = "%.0n matching videos"; }
    void GetAllItemsCaption(std::string& text) override { text = "All videos"; }
    void GetItemsCaption(std::string& text) override { text = "Videos"; }
    void GetIndexingDisabledText(std::string& text) override {
        text = "Video indexing is switched off.";
    }
    void GetChangeSettingsText(std::string& text) override {
        text = "Click here to change the video indexing settings.";
    }
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    // No folder of the configuration is indexed for videos (mask 4).
    bool IsIndexingDisabled() override;
    void ShowCategoryOptions() override { ShowOptionsPage(files::kFilesOptionsPage); }
    void GetSelectionStatusText(std::string& text) override;
    void ArrangeGroupBoxes() override;
    void LoadSearchButton() override;
    void OptionsLinkClick() { m_optionsLink.Click(); }
    const std::string& OptionsLinkCaption() const { return m_optionsLink.Caption(); }

    TDateSearchFrm& DateSearchFrm() { return m_dateSearchFrm; }
    TFileSizeSearchFrm& FileSizeSearchFrm() { return m_fileSizeSearchFrm; }
    const files::TCriteriaPlace& DatePlace() const { return m_datePlace; }

private:
    void ArrangeItem(TViewItem& item, const std::string& uri, double date);

    TFileSizeSearchFrm m_fileSizeSearchFrm{"FileSizeSearchFrm"};
    TDateSearchFrm m_dateSearchFrm{"DateSearchFrm"};
    TCriteriaOptionsLink m_optionsLink{*this, App::UserKeys::VideosMoreOptionsAvailable};
    files::TCriteriaPlace m_sizePlace{44, 66};
    files::TCriteriaPlace m_datePlace{114, 66};
};

const TCategoryFrameClass& VideosSearchFrameClass();

// Registers the videos result item for topic 2 (once, at start-up).
void RegisterVideosViewItem();

}  // namespace search::videos
