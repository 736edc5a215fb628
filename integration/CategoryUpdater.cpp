#include "integration/CategoryUpdater.h"

#include <set>

#include "Zem/ErrorLog.h"
#include "Zem/StringHelpers.h"
#include "appconfig/BrandedResources.h"
#include "vcl/Exception.h"
#include "vcl/Stream.h"
#include "vcl/StringCompare.h"

namespace Integration {

namespace {

constexpr char kLogContext[] = "TTalvorenToolbarSoftwareUpdater";

std::function<bool(const std::string&, std::string&)>& IconDownload() {
    static std::function<bool(const std::string&, std::string&)> download;
    return download;
}

std::function<void()>& Notify() {
    static std::function<void()> notify;
    return notify;
}

std::vector<std::string> SplitFields(const std::string& value) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = value.find('|', from);
        fields.push_back(value.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) {
            return fields;
        }
        from = bar + 1;
    }
}

// A decimal 32-bit number, with an optional sign.
bool ParseInt32(const std::string& text, std::int32_t& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+') && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        i = 1;
    }
    if (i >= text.size()) {
        return false;
    }
    std::int64_t number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        number = number * 10 + (text[i] - '0');
        if (number > 2147483648LL) {
            return false;
        }
    }
    number = negative ? -number : number;
    if (number > 2147483647LL) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

bool BooleanText(const std::string& text) {
    const std::string lower = vcl::AsciiLowerCase(Zem::Trim(text));
    return lower == "1" || lower == "true" || lower == "yes" || lower == "-1";
}

std::string QueryUrl(const char* kind) {
    return std::string("http://search.talvoren.example/query16/?q=%query%&c=") + kind +
           "&l=%LANGUAGE%&e=%EDITION%";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadCategoryFileLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> lines;
    bool inSection = false;
    std::size_t from = 0;
    while (from < text.size() && lines.size() < kMaxCategoryLines) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(from, end - from);
        from = end + 1;
        if (line.size() > kMaxCategoryLineBytes) {
            continue;
        }
        line = Zem::Trim(line);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            inSection = close != std::string::npos &&
                        vcl::SameText(Zem::Trim(line.substr(1, close - 1)), "categories");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos || equals == 0) {
            continue;
        }
        lines.emplace_back(Zem::Trim(line.substr(0, equals)), line.substr(equals + 1));
    }
    return lines;
}

bool ParseCategoryLine(const std::string& name, const std::string& value,
                       TTalvorenToolbarCategory::TFields& fields, std::string& iconUrl) {
    const std::vector<std::string> parts = SplitFields(value);
    if (parts.size() < 10) {
        return false;
    }
    std::int32_t index = 0;
    if (!ParseInt32(Zem::Trim(parts[1]), index)) {
        return false;
    }
    fields = {};
    fields.name = name;
    fields.url = parts[0];
    fields.displayIndex = index;
    fields.shortDescription = parts[2];
    fields.longDescription = parts[3];
    iconUrl = parts[4];
    fields.flags = parts[5];
    fields.enabled = BooleanText(parts[6]);
    fields.iconResource = parts[7];
    fields.shortcutKey = Zem::Trim(parts[8]);
    fields.shortcutPrefix = parts[9];
    fields.postParams = parts.size() > 10 ? parts[10] : std::string();
    fields.postParamsContentType = parts.size() > 11 ? parts[11] : std::string();
    return true;
}

const std::string& BuiltInCategoryFile() {
    static const std::string text =
        "[categories]\r\n"
        "TheWeb=" + QueryUrl("web") + "|1|&Web|&Web|http://search.talvoren.example/icons/web.ico||1|THEWEBICON|W|ww\r\n"
        "Images=" + QueryUrl("img") + "|2|&Images|&Images|http://search.talvoren.example/icons/images.ico||1|IMAGES_ICON|I|ii\r\n"
        "News=" + QueryUrl("nws") + "|5|&News|&News|http://search.talvoren.example/icons/news.ico||1|NEWS_ICON||\r\n"
        "Shopping=" + QueryUrl("shp") + "|6|Sh&opping|Sh&opping|http://search.talvoren.example/icons/shopping.ico||1|SHOPPING_ICON|O|ss\r\n"
        "\r\n[configuration]\r\ntoolbarversion=103\r\ncatversion=13\r\n";
    return text;
}

TTalvorenToolbarSoftwareUpdater::TTalvorenToolbarSoftwareUpdater(TTalvorenToolbarCategories& list)
    : m_list(list) {}

void TTalvorenToolbarSoftwareUpdater::SetIconDownloadForTesting(
    std::function<bool(const std::string&, std::string&)> download) {
    IconDownload() = std::move(download);
}

void TTalvorenToolbarSoftwareUpdater::SetNotifyForTesting(std::function<void()> notify) {
    Notify() = std::move(notify);
}

void TTalvorenToolbarSoftwareUpdater::Update(const std::string& fileText, bool removeMissing,
                                             bool lookUpExisting, bool downloadIcons, bool quiet) {
    bool changed = false;
    std::set<std::string> seen;
    for (const auto& [name, value] : ReadCategoryFileLines(fileText)) {
        try {
            TTalvorenToolbarCategory::TFields fields;
            std::string iconUrl;
            if (!ParseCategoryLine(name, value, fields, iconUrl)) {
                continue;
            }
            TCategoryPtr found = lookUpExisting ? m_list.FindCategoryByUrl(fields.url) : nullptr;
            std::string icon;
            if (!fields.iconResource.empty()) {
                icon = LoadCategoryIcon(fields.iconResource);
            }
            if (downloadIcons && icon.empty() && !iconUrl.empty()) {
                if (!(IconDownload() && IconDownload()(iconUrl, icon)) && found != nullptr) {
                    icon = found->Icon();
                }
            }
            if (found == nullptr) {
                if (icon.empty()) {
                    icon = LoadCategoryIcon("");
                }
                for (const TCategoryPtr& other : m_list.GetCategoryIterator(true, true, false)) {
                    if (!fields.shortcutKey.empty() &&
                        vcl::SameText(fields.shortcutKey, other->ShortcutKey())) {
                        fields.shortcutKey.clear();
                    }
                    if (!Zem::Trim(fields.shortcutPrefix).empty() &&
                        vcl::SameText(Zem::Trim(fields.shortcutPrefix), other->ShortcutPrefix())) {
                        fields.shortcutPrefix.clear();
                    }
                }
                fields.icon = icon;
                m_list.AddCategory(std::make_shared<TTalvorenToolbarCategory>(std::move(fields)));
                changed = true;
            }
            seen.insert(vcl::AsciiLowerCase(name));
        } catch (const vcl::Exception& error) {
            Zem::LogError(kLogContext, "The category \"" + name + "\" was not read: " + error.Message());
        }
    }
    if (removeMissing) {
        const TCategoryList standard = m_list.StandardList();
        for (auto it = standard.rbegin(); it != standard.rend(); ++it) {
            if (seen.count(vcl::AsciiLowerCase((*it)->CatName())) == 0) {
                m_list.RemoveCategory(*it);
                changed = true;
            }
        }
    }
    if (!platform::Succeeded(m_list.Save())) {
        Zem::LogError(kLogContext, "The categories could not be saved");
    }
    if (changed && !quiet && Notify()) {
        Notify()();
    }
}

void ResetCategoriesFromUpdateInfo(bool lookUpExisting) {
    std::string text;
    vcl::TMemoryStream stream;
    if (App::LoadBrandedStream(stream, "Updateinfo.ini") && stream.GetSize() > 0) {
        text.resize(static_cast<std::size_t>(stream.GetSize()));
        stream.ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    }
    // A file that names no usable category is damaged: the built-in categories stand in.
    bool usable = false;
    for (const auto& [name, value] : ReadCategoryFileLines(text)) {
        TTalvorenToolbarCategory::TFields fields;
        std::string iconUrl;
        if (ParseCategoryLine(name, value, fields, iconUrl)) {
            usable = true;
            break;
        }
    }
    if (!usable) {
        if (!text.empty()) {
            Zem::LogError(kLogContext,
                          "The category file Updateinfo.ini names no category; the built-in "
                          "categories are used");
        }
        text = BuiltInCategoryFile();
    }
    // A fresh list that keeps the user's own categories: saving it replaces only the standard
    // ones.
    TTalvorenToolbarCategories list;
    list.ReloadCustomFromRegistry();
    list.MarkLoaded();
    TTalvorenToolbarSoftwareUpdater updater(list);
    updater.Update(text, false, lookUpExisting, false, true);
}

}  // namespace Integration
