/*
 * Maps file extensions to the video, image and audio classes and turns a class into an operation
 * topic. Reload builds the map from the user's settings, while ResetToDefaults builds it from the
 * built-in lists plus the system's content type registry and writes the result back to those
 * settings. Both fill a local map and swap it in under the exclusive lock, so lookups, which take
 * the shared lock, see either the old map or the new one.
 */
#include "readers/extractors/ExtensionsClassifier.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "appconfig/AppConfig.h"
#include "readers/extractors/CommaText.h"

namespace Readers {

const char kDefaultVideoFileExtensions[] =
    ".3g2,.3gp,.asf,.asx,.avi,.dif,.dv,.IVF,.m1v,.m2v,.m4e,.mov,.mp2v,.mp4,.mpa,.mpe,.mpeg,.mpg,"
    ".mps,.mpv,.mpv2,.qt,.ram,.rv,.wm,.wmp,.wmv,.wmx,.wvx,.mkv,.ogm";
const char kDefaultImageFileExtensions[] =
    ".bmp,.cgm,.dib,.gif,.ico,.jfif,.jpe,.jpeg,.jpg,.mac,.pct,.pcx,.pic,.pict,.png,.pnt,.pntg,"
    ".psd,.qti,.qtif,.rp,.tif,.tiff,.xbm";
const char kDefaultAudioFileExtensions[] =
    ".aa,.aac,.acp,.aif,.aifc,.aiff,.au,.cda,.cdda,.m3u,.m4a,.m4b,.m4p,.mid,.midi,.mp2,.mp3,.mpga,"
    ".pls,.ra,.ram,.rmi,.rmm,.rpm,.sd2,.snd,.wav,.wave,.wax,.wma,.mka,.ogg";

namespace {

struct ClassRow {
    std::int32_t extensionClass;
    std::int32_t key;
    const char* defaults;
    const char* mediaType;
};
// Row order decides conflicts: ".ram" stands in both the video and the audio defaults, and since
// the video row is added first, GetClass answers kVideoExtension for it.
const ClassRow kClassRows[] = {
    {kVideoExtension, App::UserKeys::VideoFileExtensionList, kDefaultVideoFileExtensions, "video"},
    {kImageExtension, App::UserKeys::ImageFileExtensionList, kDefaultImageFileExtensions, "image"},
    {kAudioExtension, App::UserKeys::AudioFileExtensionList, kDefaultAudioFileExtensions, "audio"},
};

// The registry of content types stays small; a larger file is damaged.
constexpr std::size_t kMaxMimeTypesBytes = 4u << 20;

std::mutex g_mimeTypesMutex;
std::string g_mimeTypesFile = "/etc/mime.types";  // guarded by g_mimeTypesMutex

// Returns a copy, so the lock is not held while the file is opened and read.
std::string MimeTypesFile() {
    std::lock_guard lock(g_mimeTypesMutex);
    return g_mimeTypesFile;
}

}  // namespace

// Affects later reads only: a map already built keeps its entries until ResetToDefaults runs, as
// Reload does not consult this file.
void SetMimeTypesFile(const std::string& fileName) {
    std::lock_guard lock(g_mimeTypesMutex);
    g_mimeTypesFile = fileName;
}

// Appends the extensions of one media type, sorted and without duplicates among themselves;
// entries already in the list are not compared. A file that cannot be opened adds nothing. For
// "video", the line "video/mp4 mp4 m4v # note" gives ".m4v" and ".mp4".
void AddExtensionsOfMediaType(std::vector<std::string>& list, const std::string& mediaType) {
    std::ifstream file(MimeTypesFile(), std::ios::binary);
    if (!file) {
        return;
    }
    // The slash makes the match cover the whole major type, not just its first letters.
    const std::string prefix = mediaType + "/";
    std::vector<std::string> found;
    std::string line;
    std::size_t total = 0;
    while (std::getline(file, line)) {
        total += line.size() + 1;
        // Stops reading but keeps the extensions found so far.
        if (total > kMaxMimeTypesBytes) {
            break;
        }
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string type;
        if (!(words >> type) || type.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string extension;
        while (words >> extension) {
            found.push_back("." + extension);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    list.insert(list.end(), found.begin(), found.end());
}

void TExtensionsClassifier::Add(TList& list, const std::string& extension,
                                std::int32_t extensionClass) {
    if (!extension.empty()) {
        list.emplace(extension, extensionClass);  // the first class listed stays
    }
}

std::int32_t TExtensionsClassifier::GetClass(const std::string& extension) const {
    std::shared_lock lock(m_mutex);
    const auto it = m_list.find(extension);
    return it == m_list.end() ? kNotClassified : it->second;
}

std::vector<std::pair<std::string, std::int32_t>> TExtensionsClassifier::Extensions() const {
    std::shared_lock lock(m_mutex);
    return {m_list.begin(), m_list.end()};
}

void TExtensionsClassifier::Reload() {
    TList list;
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    for (const ClassRow& row : kClassRows) {
        std::string text = user.GetString(row.key);
        // An empty setting means the built-in list, so a class cannot be switched off by clearing
        // its text.
        if (text.empty()) {
            text = row.defaults;
        }
        for (const std::string& extension : SplitCommaText(text)) {
            Add(list, extension, row.extensionClass);
        }
    }
    // Taken only for the swap; being declared after the local map, the lock is released before the
    // old entries are freed.
    std::unique_lock lock(m_mutex);
    m_list.swap(list);
}

void TExtensionsClassifier::ResetToDefaults() {
    TList list;
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    for (const ClassRow& row : kClassRows) {
        // A map per class, so that a shared extension stays in the saved text of each class:
        // ".ram" is written to the audio setting too, although the combined map keeps it as video.
        TList defaults;
        for (const std::string& extension : SplitCommaText(row.defaults)) {
            Add(defaults, extension, row.extensionClass);
        }
        std::vector<std::string> system;
        AddExtensionsOfMediaType(system, row.mediaType);
        for (const std::string& extension : system) {
            Add(defaults, extension, row.extensionClass);
        }
        std::vector<std::string> names;
        for (const auto& [extension, extensionClass] : defaults) {
            names.push_back(extension);
            Add(list, extension, row.extensionClass);
        }
        user.SetString(row.key, JoinCommaText(names));
    }
    std::unique_lock lock(m_mutex);
    m_list.swap(list);
}

IndexEngine::TOperationTopic GetExtensionTopic(const TExtensionsClassifier& classifier,
                                               const std::string& extension,
                                               IndexEngine::TOperationTopic defaultTopic) {
    switch (classifier.GetClass(extension)) {
        case kVideoExtension:
            return IndexEngine::otVideos;
        case kImageExtension:
            return IndexEngine::otPictures;
        case kAudioExtension:
            return IndexEngine::otMusic;
        default:
            return defaultTopic;
    }
}

TExtensionsClassifier& GetExtensionsClassifier() {
    static TExtensionsClassifier classifier;
    static std::once_flag loaded;
    // Loads the settings before the first caller gets the object; later callers get it without
    // another load, so changed settings need an explicit Reload.
    std::call_once(loaded, [] { classifier.Reload(); });
    return classifier;
}

}  // namespace Readers
