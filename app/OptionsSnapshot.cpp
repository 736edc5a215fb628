#include "app/OptionsSnapshot.h"

#include <algorithm>
#include <map>

#include "appconfig/AppConfig.h"
#include "crawlers/filter/OptionFilesFrm.h"

namespace App {

namespace {

enum class TKind { kBoolean, kInteger, kString };

struct TSnapshotKey {
    std::int32_t key;
    TKind kind;
};

// The user settings that decide what is indexed (the Opera sources are not compared).
const TSnapshotKey kSnapshotKeys[] = {
    {UserKeys::IndexAsTextFileExtList, TKind::kString},
    {UserKeys::IndexByRefFileExtList, TKind::kString},
    {UserKeys::DontIndexFileExtList, TKind::kString},
    {UserKeys::AudioFileExtensionList, TKind::kString},
    {UserKeys::ImageFileExtensionList, TKind::kString},
    {UserKeys::VideoFileExtensionList, TKind::kString},
    {UserKeys::SkipDocumentsLargerThanXMB, TKind::kInteger},
    {UserKeys::SkipShortAudio, TKind::kBoolean},
    {UserKeys::SkipSmallPicture, TKind::kBoolean},
    {UserKeys::IndexOutlookMails, TKind::kBoolean},
    {UserKeys::IndexOutlookExpressMails, TKind::kBoolean},
    {UserKeys::IndexThunderbirdMails, TKind::kBoolean},
    {UserKeys::IndexEudoraMails, TKind::kBoolean},
    {UserKeys::IndexContactsOutlook, TKind::kBoolean},
    {UserKeys::IndexContactsOutlookExpress, TKind::kBoolean},
    {UserKeys::IndexContactsOutlookGAL, TKind::kBoolean},
    {UserKeys::IndexContactsThunderbird, TKind::kBoolean},
    {UserKeys::IndexFavoritesIE, TKind::kBoolean},
    {UserKeys::IndexFavoritesMozilla, TKind::kBoolean},
    {UserKeys::IndexFavoritesFirefox, TKind::kBoolean},
    {UserKeys::IndexFavoritesNetscape, TKind::kBoolean},
    {UserKeys::IndexHistoryIE, TKind::kBoolean},
    {UserKeys::IndexHistoryMozilla, TKind::kBoolean},
    {UserKeys::IndexHistoryFirefox, TKind::kBoolean},
    {UserKeys::IndexHistoryNetscape, TKind::kBoolean},
};

}  // namespace

void TOptionsSnapshot::LoadFromConfig() {
    folders.clear();
    excludedFolders.clear();
    values.clear();
    std::map<std::string, std::int32_t> masks;
    for (std::int32_t bit : {1, 2, 4, 8}) {
        Crawlers::TFolderLines lines;
        Crawlers::TOptionFilesFrm::GetIndexedFolders(lines, bit);
        for (const std::string& folder : lines) {
            masks[folder] |= bit;
        }
    }
    folders.assign(masks.begin(), masks.end());
    Crawlers::TOptionFilesFrm::GetExcludedFolders(excludedFolders);
    const TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    for (const TSnapshotKey& entry : kSnapshotKeys) {
        std::string text;
        switch (entry.kind) {
            case TKind::kBoolean:
                text = std::string(1, user.GetBoolean(entry.key) ? '1' : '0');
                break;
            case TKind::kInteger:
                text = std::to_string(user.GetInteger(entry.key));
                break;
            case TKind::kString:
                text = user.GetString(entry.key);
                break;
        }
        values.emplace_back(entry.key, text);
    }
}

bool TOptionsSnapshot::SameAs(const TOptionsSnapshot& other) const {
    return folders == other.folders && excludedFolders == other.excludedFolders &&
           values == other.values;
}

}  // namespace App
