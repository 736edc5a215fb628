// The standard web-search categories from a category file ("Updateinfo.ini": the brand's, else
// the library's built-in one): its [categories] section, one line per category, the value
// fields apart by "|" (URL template, display index, short and long description, icon URL,
// flags, enabled, icon resource, shortcut key and prefix, and optionally POST parameters and
// their content type). The updater merges such a file into a category list and saves it.
// A category file is outside input: lines are bounded, and a file that names no category is
// refused (logged) in favour of the built-in one.
// Thread-safe: none; an updater lives for one update on the band's thread.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "integration/CategoryFile.h"
#include "integration/ToolbarCategories.h"

namespace Integration {

// The library's own category file.
const std::string& BuiltInCategoryFile();

class TTalvorenToolbarSoftwareUpdater {
public:
    explicit TTalvorenToolbarSoftwareUpdater(TTalvorenToolbarCategories& list);

    // Adds the file's categories that are missing (with lookUpExisting a category of the same
    // URL counts as there), with removeMissing drops the standard categories the file does not
    // name, saves the list, and unless quiet tells the bands when anything changed.
    void Update(const std::string& fileText, bool removeMissing, bool lookUpExisting,
                bool downloadIcons, bool quiet);

    // Tests replace the icon download and the bands' notification.
    static void SetIconDownloadForTesting(
        std::function<bool(const std::string& url, std::string& bytes)> download);
    static void SetNotifyForTesting(std::function<void()> notify);

private:
    TTalvorenToolbarCategories& m_list;
};

// The standard categories become those of the brand's (or the built-in) category file; the
// user's custom categories are kept.
void ResetCategoriesFromUpdateInfo(bool lookUpExisting);

}  // namespace Integration
