// Thumbnails of pictures: read through the platform's image readers, produced one at a time on a
// background thread so that the result list stays responsive, and kept for the rest of the run
// in a cache of three temporary files, so that a row rebuilt later finds its thumbnail again.
//
// The cache files (names, index, data), created on first use by the temporary-files clerk:
//   names  text, one line per entry: the picture's path, "\" written "\\", LF "\n", CR "\r";
//          line i belongs to entry i
//   index  8 bytes per entry, entry i at offset 8 x i:
//            offset  size  field
//            0       4     offset of the record in the data file (signed 32-bit, little-endian)
//            4       4     length of the record in bytes (signed 32-bit, little-endian)
//   data   the records one after another, each the thumbnail as a 24-bit BMP file compressed as
//          a "ZS" stream (Zem/ZlibStream.h)
// Invariant: the three files always hold the same number of entries. An append writes the
// record, the index entry and the name line and, when any of the writes fails, cuts all three
// back to their sizes before it; when even that fails the cache stops appending (sticky) and
// keeps serving the entries that were whole.
// Paths are compared byte by byte, as the file system does.
//
// Threading: the cache and the extractor belong to the UI thread; the background thread of an
// extraction touches only its own pixels and hands them back through a posted call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/Colors.h"
#include "vcl/Stream.h"

namespace toolkit {

// The extraction flag that keeps the picture's aspect ratio (the picture is scaled to fit).
constexpr std::uint32_t IEIFLAG_ORIGSIZE = 0x0004;

// The picture of the first file of fileNames (one path a line) scaled to fit the bitmap's
// current size with its aspect kept; the bitmap takes the thumbnail's own size. True on
// success; on failure the bitmap is left as it was. The flags are kept as given.
bool ExtractShellThumbnail(const std::string& fileNames, gui::TBitmap& bitmap,
                           std::uint32_t& flags);
// For the picture preview: the thumbnail at the bitmap's size, aspect kept.
bool GetShellThumbnail(const std::string& fileName, gui::TBitmap& bitmap);
// As the cache and the background thread use it.
bool GetShellThumbnailForCache(const std::string& fileName, gui::TBitmap& bitmap);

// A 24-bit BMP file of the bitmap (alpha dropped).
std::string EncodeBmp(const gui::TBitmap& bitmap);

class TThumbnailCache {
public:
    // Opens one of the cache files for reading (write false) or reading and writing.
    using TOpener =
        std::function<std::unique_ptr<vcl::TStream>(const std::string& path, bool write)>;

    // Over three existing (normally empty) files; without an opener they are opened as files.
    TThumbnailCache(std::string namesFile, std::string indexFile, std::string dataFile,
                    TOpener opener = {});

    // The first entry of the file name into the bitmap; false when there is none or its
    // record is damaged (the bitmap is then left as it was).
    bool Read(const std::string& fileName, gui::TBitmap& bitmap);
    // Adds an entry; false when it could not be written whole (nothing of it stays).
    bool Append(const std::string& fileName, const gui::TBitmap& bitmap);

    std::int32_t Count() const { return static_cast<std::int32_t>(m_names.size()); }
    // True once a failed append could not be undone: no further appends.
    bool Broken() const { return m_broken; }
    const std::string& NamesFile() const { return m_namesFile; }
    const std::string& IndexFile() const { return m_indexFile; }
    const std::string& DataFile() const { return m_dataFile; }

    static std::string EscapeName(const std::string& name);

private:
    std::unique_ptr<vcl::TStream> Open(const std::string& path, bool write);

    // Constant after construction.
    const std::string m_namesFile;
    const std::string m_indexFile;
    const std::string m_dataFile;
    TOpener m_opener;
    // The names of the entries in order, and the first entry of each name.
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::int32_t> m_first;
    bool m_broken = false;
};

// The process-wide cache, its files made by the temporary-files clerk on first use.
TThumbnailCache& GetThumbnailCache();
// For tests: the process-wide cache over other files (nullptr: back to the clerk's on next use).
void SetThumbnailCacheForTesting(std::unique_ptr<TThumbnailCache> cache);

bool ReadCachedThumbnail(const std::string& fileName, gui::TBitmap& bitmap);
bool AppendCachedThumbnail(const std::string& fileName, const gui::TBitmap& bitmap);
// From the cache; otherwise, unless cacheOnly, extracted and (when that worked) cached. True
// when the bitmap holds the thumbnail.
bool GetCachedThumbnail(const std::string& fileName, gui::TBitmap& bitmap, bool cacheOnly);

class TThumbnailExtractor;

// One background extraction: the picture at the requested size (an icon file at its own size
// on the window colour), then centred on a bitmap of the requested size.
class TGetImageBitmapThread {
public:
    using TDoneEvent = std::function<void(TGetImageBitmapThread&)>;
    TGetImageBitmapThread(std::string fileName, std::int32_t width, std::int32_t height,
                          gui::TColor background);
    const std::string& FileName() const { return m_fileName; }
    // The finished thumbnail (UI thread, after the thread ended).
    gui::TBitmap& Bitmap() { return m_bitmap; }
    bool Extracted() const { return m_extracted; }

    // The work of the thread (any thread): fills the pixels.
    void Execute();
    // On the UI thread after Execute: the bitmap from the pixels.
    void Finish();

private:
    const std::string m_fileName;
    const std::int32_t m_width;
    const std::int32_t m_height;
    const std::uint32_t m_background;
    std::vector<std::uint32_t> m_pixels;
    bool m_extracted = false;
    gui::TBitmap m_bitmap;
};

class TThumbnailExtractor {
public:
    // Sender, the thumbnail at the requested size, and whether a picture was extracted (false:
    // the bitmap is blank and nothing was cached).
    using TBitmapReadyEvent =
        std::function<void(TThumbnailExtractor&, const gui::TBitmap&, bool extracted)>;

    TThumbnailExtractor() = default;
    TThumbnailExtractor(const TThumbnailExtractor&) = delete;
    TThumbnailExtractor& operator=(const TThumbnailExtractor&) = delete;
    // Waits for a running thread; its result is dropped.
    ~TThumbnailExtractor();

    // False while a thread runs; otherwise starts one for the file and size.
    bool Start(const std::string& fileName, std::int32_t width, std::int32_t height);
    bool Running() const { return m_job != nullptr; }

    TBitmapReadyEvent onBitmapReady;

private:
    struct Job;
    void Done(const std::shared_ptr<Job>& job);

    std::shared_ptr<Job> m_job;
};

}  // namespace toolkit
