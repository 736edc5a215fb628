/*
 * Brings the toolbar's category list in line with the text of a category file, and can rebuild the
 * standard categories from the branded file or a built-in one. Update parses each entry, adds the
 * categories it doesn't find, optionally removes standard ones that the text lacks, saves the list
 * and sends a notice. ResetCategoriesFromUpdateInfo first settles on a usable text, then runs
 * Update quietly on a fresh list. The icon download and notify hooks are shared by all updaters.
 */
#include "integration/CategoryUpdater.h"

#include <set>

#include "Zem/ErrorLog.h"
#include "Zem/StringHelpers.h"
#include "appconfig/BrandedResources.h"
#include "appconfig/ToolbarNotices.h"
#include "vcl/Exception.h"
#include "vcl/Stream.h"
#include "vcl/StringCompare.h"

namespace Integration {

namespace {

constexpr char kLogContext[] = "TTalvorenToolbarSoftwareUpdater";

// An empty function means that no download is set. Being static inside the function, the hook is
// created at first use and then kept for the whole process.
std::function<bool(const std::string&, std::string&)>& IconDownload() {
    static std::function<bool(const std::string&, std::string&)> download;
    return download;
}

std::function<void()>& Notify() {
    static std::function<void()> notify;
    return notify;
}

std::string QueryUrl(const char* kind) {
    return std::string("http://search.talvoren.example/query16/?q=%query%&c=") + kind +
           "&l=%LANGUAGE%&e=%EDITION%";
}

}  // namespace

// Has the same layout as a category file, so it passes through the same parser. Each entry needs
// its ten fields, which is why the News line ends in two bars with nothing after them. The
// configuration section is skipped by ReadCategoryFileLines.
const std::string& BuiltInCategoryFile() {
    static const std::string text =
        "[categories]\r\n"
        "TheWeb=" +
        QueryUrl("web") +
        "|1|&Web|&Web|http://search.talvoren.example/icons/web.ico||1|THEWEBICON|W|ww\r\n"
        "Images=" +
        QueryUrl("img") +
        "|2|&Images|&Images|http://search.talvoren.example/icons/images.ico||1|IMAGES_ICON|I|ii\r\n"
        "News=" +
        QueryUrl("nws") +
        "|5|&News|&News|http://search.talvoren.example/icons/news.ico||1|NEWS_ICON||\r\n"
        "Shopping=" +
        QueryUrl("shp") +
        "|6|Sh&opping|Sh&opping|http://search.talvoren.example/icons/"
        "shopping.ico||1|SHOPPING_ICON|O|ss\r\n"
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

// With lookUpExisting, a category found by its address is left unchanged and merely counts as
// seen; without it, each usable entry is added as new.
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
            // The icon named as a resource is tried first; a download is considered only when that
            // gave nothing.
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
                // Shortcuts must stay unique, so on a clash the category already in the list keeps
                // its key or prefix and the new one loses it. Because each addition joins the list
                // at once, this also covers two entries of the same file.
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
                // The icon has to be in the fields before they are moved into the new category on
                // the next line.
                fields.icon = icon;
                m_list.AddCategory(std::make_shared<TTalvorenToolbarCategory>(std::move(fields)));
                changed = true;
            }
            // Reached only when the entry was parsed and handled without an exception. With
            // removeMissing, a standard category whose name did not get here is removed below.
            seen.insert(vcl::AsciiLowerCase(name));
        } catch (const vcl::Exception& error) {
            // One bad entry is logged and the loop goes on with the next.
            Zem::LogError(kLogContext,
                          "The category \"" + name + "\" was not read: " + error.Message());
        }
    }
    if (removeMissing) {
        // The loop walks its own copy, so removing categories from m_list doesn't disturb it. Only
        // standard categories are looked at; the user's own are not removed here.
        const TCategoryList standard = m_list.StandardList();
        for (auto it = standard.rbegin(); it != standard.rend(); ++it) {
            if (seen.count(vcl::AsciiLowerCase((*it)->CatName())) == 0) {
                m_list.RemoveCategory(*it);
                changed = true;
            }
        }
    }
    // Saving takes place even if nothing was added or removed. A failure is only logged, and a
    // notice may still follow.
    if (!platform::Succeeded(m_list.Save())) {
        Zem::LogError(kLogContext, "The categories could not be saved");
    }
    if (changed && !quiet) {
        // The shown bands and toolbars load their categories again (through the program).
        if (Notify()) {
            Notify()();
        } else {
            App::RelayToolbarNotice(App::kNoticeCategoriesChanged);
        }
    }
}

// Sets up the standard categories anew. No notice is sent from here, because Update is called with
// quiet set.
void ResetCategoriesFromUpdateInfo(bool lookUpExisting) {
    std::string text;
    vcl::TMemoryStream stream;
    // If the branded file is absent or empty, text stays empty and the built-in list is used
    // without a log entry.
    if (App::LoadBrandedStream(stream, "Updateinfo.ini") && stream.GetSize() > 0) {
        text.resize(static_cast<std::size_t>(stream.GetSize()));
        stream.ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    }
    // A file that names no usable category is damaged: the built-in categories stand in.
    bool usable = false;
    for (const auto& [name, value] : ReadCategoryFileLines(text)) {
        TTalvorenToolbarCategory::TFields fields;
        std::string iconUrl;
        // The same parser that Update uses makes the test, so a text accepted here yields at least
        // one entry there. The first good one settles it.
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
    // In order, the flags mean: remove nothing, look up existing categories as the caller asked,
    // download no icons, and stay quiet.
    updater.Update(text, false, lookUpExisting, false, true);
}

}  // namespace Integration
