// The extension classifier: which file extensions are video (1), image (2) or audio (3), from
// the user's extension lists or the built-in defaults, and the system's registered content
// types (/etc/mime.types here) for the first-time defaults.
// Thread-safe: GetClass may run on the indexing thread while Reload or ResetToDefaults run on
// the main thread; a reader sees the old list or the whole new one.
#pragma once

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "index/IndexingOperation.h"
#include "vcl/StringCompare.h"

namespace Readers {

enum TExtensionClass : std::int32_t {
    kNotClassified = 0,
    kVideoExtension = 1,
    kImageExtension = 2,
    kAudioExtension = 3,
};

extern const char kDefaultVideoFileExtensions[];
extern const char kDefaultImageFileExtensions[];
extern const char kDefaultAudioFileExtensions[];

// Where AddExtensionsOfMediaType reads the registered content types ("/etc/mime.types";
// tests point it at a fixture). Set before use.
void SetMimeTypesFile(const std::string& fileName);
// Appends the extensions (with their ".", in sorted order) whose registered content type
// begins, case-sensitively, with the media type followed by "/".
void AddExtensionsOfMediaType(std::vector<std::string>& list, const std::string& mediaType);

class TExtensionsClassifier {
public:
    // The list is empty until Reload.
    TExtensionsClassifier() = default;

    // 1, 2 or 3; 0 for an extension that is not listed (any letter case).
    std::int32_t GetClass(const std::string& extension) const;
    // Every listed extension with its class, in sorted order.
    std::vector<std::pair<std::string, std::int32_t>> Extensions() const;
    // From the user keys VideoFileExtensionList, ImageFileExtensionList and
    // AudioFileExtensionList, each empty one replaced by its built-in default; an extension
    // listed for two classes keeps the first (video, image, audio).
    void Reload();
    // The built-in defaults with the system's extensions of each media type, written to the
    // three keys, then listed.
    void ResetToDefaults();

private:
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const {
            return vcl::CompareText(a, b) < 0;
        }
    };
    using TList = std::map<std::string, std::int32_t, CaseInsensitiveLess>;
    static void Add(TList& list, const std::string& extension, std::int32_t extensionClass);

    mutable std::shared_mutex m_mutex;
    TList m_list;  // guarded by m_mutex
};

// The process-wide classifier, made and loaded (Reload) on first use.
TExtensionsClassifier& GetExtensionsClassifier();

// The topic of a file by its extension's class: otVideos, otPictures, otMusic; the default for
// an extension that is not classified.
IndexEngine::TOperationTopic GetExtensionTopic(const TExtensionsClassifier& classifier,
                                               const std::string& extension,
                                               IndexEngine::TOperationTopic defaultTopic);

}  // namespace Readers
