/*
 * Produces thumbnails of pictures and keeps them in a cache made of three files. TThumbnailCache
 * stores each thumbnail as a compressed BMP in the data file, its offset and length in the index
 * file and its name as a line in the names file; entry n of each belongs together.
 * GetCachedThumbnail reads the cache first and extracts on a miss. TThumbnailExtractor does the
 * extraction on a worker thread: Start runs Execute there, and the posted completion calls Done,
 * which builds the bitmap, caches it and informs the owner's handler.
 */
#include "toolkit/images/Thumbnails.h"

#include <climits>
#include <cstring>
#include <mutex>

#include "Zem/TempFilesClerk.h"
#include "Zem/ZlibStream.h"
#include "gui/Control.h"
#include "platform/PictureThumbnail.h"
#include "vcl/Exception.h"

namespace toolkit {
namespace {

// Lowest byte first whatever the machine's own order: 54 is written as 36 00 00 00 in hexadecimal.
// BMP headers and index entries both need this form.
void PutLE32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

void PutLE16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

std::int32_t GetLE32(const std::uint8_t* bytes) {
    // The bytes are widened to unsigned before the shift, so a high top byte does not shift into a
    // sign bit. The result can be negative, which Read checks for.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                     (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
}

void ToBitmap(const platform::PicturePixels& pixels, gui::TBitmap& bitmap) {
    bitmap.SetPixels(pixels.width, pixels.height, pixels.argb.data());
}

// A record in the data file is never larger than this (a thumbnail is small).
constexpr std::int32_t kMaxRecordLength = 64 * 1024 * 1024;

// Kept behind a function so that the cache is created on demand and can be swapped by
// SetThumbnailCacheForTesting.
std::unique_ptr<TThumbnailCache>& ProcessCache() {
    static std::unique_ptr<TThumbnailCache> cache;
    return cache;
}

}  // namespace

// The bitmap carries the request as well as the answer: its size on entry is the size asked for,
// so it must not be empty. Of several names separated by line ends only the first is used. On
// failure the bitmap is left as it was.
bool ExtractShellThumbnail(const std::string& fileNames, gui::TBitmap& bitmap,
                           std::uint32_t& flags) {
    (void)flags;
    const std::string first = fileNames.substr(0, fileNames.find_first_of("\r\n"));
    if (first.empty() || bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        return false;
    }
    platform::PicturePixels pixels;
    if (!platform::ReadPictureThumbnail(first, bitmap.Width(), bitmap.Height(), pixels)) {
        return false;
    }
    ToBitmap(pixels, bitmap);
    return true;
}

bool GetShellThumbnail(const std::string& fileName, gui::TBitmap& bitmap) {
    std::uint32_t flags = IEIFLAG_ORIGSIZE;
    return ExtractShellThumbnail(fileName, bitmap, flags);
}

bool GetShellThumbnailForCache(const std::string& fileName, gui::TBitmap& bitmap) {
    std::uint32_t flags = IEIFLAG_ORIGSIZE;
    return ExtractShellThumbnail(fileName, bitmap, flags);
}

std::string EncodeBmp(const gui::TBitmap& bitmap) {
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    // Rows are padded to a multiple of four bytes, as BMP requires. A width of 5 needs 15 bytes
    // and takes 16; with a height of 2 the image has 32 bytes and the file 86.
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(height);
    std::string out;
    out.reserve(54 + imageSize);
    out += "BM";
    // The 54 bytes before the pixels are the 14 byte file header and the 40 byte info header. The
    // fields have fixed places, so the order of these calls is the format.
    PutLE32(out, 54 + imageSize);
    PutLE32(out, 0);
    PutLE32(out, 54);
    PutLE32(out, 40);
    PutLE32(out, static_cast<std::uint32_t>(width));
    PutLE32(out, static_cast<std::uint32_t>(height));
    PutLE16(out, 1);
    PutLE16(out, 24);
    PutLE32(out, 0);
    PutLE32(out, imageSize);
    PutLE32(out, 2835);
    PutLE32(out, 2835);
    PutLE32(out, 0);
    PutLE32(out, 0);
    const std::vector<std::uint32_t> pixels = bitmap.Pixels();
    // Rows bottom-up, each pixel blue, green, red.
    for (std::int32_t y = height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t argb =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)];
            // The alpha byte is not written, so transparency does not survive the cache.
            out.push_back(static_cast<char>(argb & 0xFF));
            out.push_back(static_cast<char>((argb >> 8) & 0xFF));
            out.push_back(static_cast<char>((argb >> 16) & 0xFF));
        }
        out.append(rowSize - (out.size() - rowStart), '\0');
    }
    return out;
}

TThumbnailCache::TThumbnailCache(std::string namesFile, std::string indexFile, std::string dataFile,
                                 TOpener opener)
    : m_namesFile(std::move(namesFile)),
      m_indexFile(std::move(indexFile)),
      m_dataFile(std::move(dataFile)),
      m_opener(std::move(opener)) {}

// The opener, when given, replaces file access altogether. Otherwise both modes open an existing
// file and do not create one, so the three files must be there beforehand.
std::unique_ptr<vcl::TStream> TThumbnailCache::Open(const std::string& path, bool write) {
    if (m_opener) {
        return m_opener(path, write);
    }
    return std::make_unique<vcl::TFileStream>(path, write ? vcl::fmOpenReadWrite : vcl::fmOpenRead);
}

// The names file holds one name per line, so line ends inside a name are written as a backslash
// and a letter. The backslash itself is doubled, which keeps a real newline apart from a name that
// contains a backslash followed by n.
std::string TThumbnailCache::EscapeName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Looks the name up in memory, then goes through the index entry to the record. Every failure,
// from a short read to damaged compressed data, is reported as a miss, and the bitmap is assigned
// only once the whole record has been decoded.
bool TThumbnailCache::Read(const std::string& fileName, gui::TBitmap& bitmap) {
    const auto found = m_first.find(fileName);
    if (found == m_first.end()) {
        return false;
    }
    try {
        std::uint8_t entry[8];
        auto index = Open(m_indexFile, false);
        // Entries are 8 bytes, offset then length, so entry 2 starts at byte 16.
        index->SetPosition(static_cast<std::int64_t>(found->second) * 8);
        if (index->Read(entry, 8) != 8) {
            return false;
        }
        const std::int32_t offset = GetLE32(entry);
        const std::int32_t length = GetLE32(entry + 4);
        auto data = Open(m_dataFile, false);
        // The numbers come from a file, so they are checked before memory is reserved. The sum is
        // made in 64 bits, since offset plus length could pass the 32-bit limit.
        if (offset < 0 || length <= 0 || length > kMaxRecordLength ||
            static_cast<std::int64_t>(offset) + length > data->GetSize()) {
            return false;
        }
        vcl::TMemoryStream record;
        record.SetSize(length);
        data->SetPosition(offset);
        if (data->Read(record.Memory(), length) != length) {
            return false;
        }
        // The stream has to be at its start for decompression to see the whole record.
        record.SetPosition(0);
        vcl::TMemoryStream bmp;
        if (!Zem::ZlibDecompressStream(record, bmp)) {
            return false;
        }
        gui::TBitmap loaded;
        if (!loaded.LoadFromData(bmp.Memory(), static_cast<std::size_t>(bmp.GetSize()))) {
            return false;
        }
        bitmap.Assign(loaded);
        return true;
    } catch (const vcl::EStreamError&) {
        return false;
    } catch (const Zem::EZlibError&) {
        return false;
    }
}

// Adds the thumbnail at the end of all three files, or leaves them at their old sizes and returns
// false. A name added twice gets a second record, but Read keeps finding the first.
bool TThumbnailCache::Append(const std::string& fileName, const gui::TBitmap& bitmap) {
    if (m_broken || bitmap.Empty()) {
        return false;
    }
    // The record, made before any file is touched.
    const std::string bmp = EncodeBmp(bitmap);
    vcl::TMemoryStream source;
    source.WriteBuffer(bmp.data(), static_cast<std::int32_t>(bmp.size()));
    source.SetPosition(0);
    vcl::TMemoryStream record;
    if (!Zem::ZlibCompressStream(source, record)) {
        return false;
    }
    const std::int64_t length = record.GetSize();
    std::string line = EscapeName(fileName);
    line.push_back('\n');

    std::unique_ptr<vcl::TStream> data;
    std::unique_ptr<vcl::TStream> index;
    std::unique_ptr<vcl::TStream> names;
    // A size of -1 means that it was never learned, so the undo step below leaves that file alone.
    std::int64_t dataSize = -1;
    std::int64_t indexSize = -1;
    std::int64_t namesSize = -1;
    try {
        data = Open(m_dataFile, true);
        index = Open(m_indexFile, true);
        names = Open(m_namesFile, true);
        dataSize = data->GetSize();
        indexSize = index->GetSize();
        namesSize = names->GetSize();
        // Each name in memory stands for 8 bytes of index; with 3 names the file must be 24 bytes
        // long, or new entries would pair with the wrong names.
        if (indexSize != static_cast<std::int64_t>(m_names.size()) * 8 ||
            dataSize + length > INT32_MAX) {
            // Files that no longer match what was written, or offsets past 32 bits.
            m_broken = indexSize != static_cast<std::int64_t>(m_names.size()) * 8;
            return false;
        }
        // The record goes first, then the entry that points to it, then the name.
        data->SetPosition(dataSize);
        data->WriteBuffer(record.Memory(), static_cast<std::int32_t>(length));
        std::string entry;
        PutLE32(entry, static_cast<std::uint32_t>(dataSize));
        PutLE32(entry, static_cast<std::uint32_t>(length));
        index->SetPosition(indexSize);
        index->WriteBuffer(entry.data(), 8);
        names->SetPosition(namesSize);
        names->WriteBuffer(line.data(), static_cast<std::int32_t>(line.size()));
    } catch (const vcl::EStreamError&) {
        // Undo the part that was written so that the files keep pairing names with entries.
        try {
            if (data && dataSize >= 0) {
                data->SetSize(dataSize);
            }
            if (index && indexSize >= 0) {
                index->SetSize(indexSize);
            }
            if (names && namesSize >= 0) {
                names->SetSize(namesSize);
            }
        } catch (const vcl::EStreamError&) {
            // The files could not be brought back to their old sizes, so nothing more may be
            // appended. Read does not look at this flag and goes on serving the known names.
            m_broken = true;
        }
        return false;
    }
    // Memory is updated only after all three writes went through, which keeps the count of names
    // equal to the count of index entries. emplace keeps the first number of a repeated name.
    const auto number = static_cast<std::int32_t>(m_names.size());
    m_names.push_back(fileName);
    m_first.emplace(fileName, number);
    return true;
}

// Created at the first call. If a temporary file cannot be made, the exception leaves the cache
// unset, so the next call tries again.
TThumbnailCache& GetThumbnailCache() {
    std::unique_ptr<TThumbnailCache>& cache = ProcessCache();
    if (!cache) {
        Zem::TTempFilesClerk& clerk = Zem::GetTempFilesClerk();
        std::string names = clerk.CreateTempFile(".dat");
        std::string index = clerk.CreateTempFile(".dat");
        std::string data = clerk.CreateTempFile(".dat");
        cache =
            std::make_unique<TThumbnailCache>(std::move(names), std::move(index), std::move(data));
    }
    return *cache;
}

// Destroys the cache in place, so references from GetThumbnailCache end here. Passing null makes
// the next call build a new one.
void SetThumbnailCacheForTesting(std::unique_ptr<TThumbnailCache> cache) {
    ProcessCache() = std::move(cache);
}

// Without a temporary folder there is no cache: look-ups miss and appends are dropped.
bool ReadCachedThumbnail(const std::string& fileName, gui::TBitmap& bitmap) {
    try {
        return GetThumbnailCache().Read(fileName, bitmap);
    } catch (const Zem::ETempFilesClerkException&) {
        return false;
    }
}

bool AppendCachedThumbnail(const std::string& fileName, const gui::TBitmap& bitmap) {
    try {
        return GetThumbnailCache().Append(fileName, bitmap);
    } catch (const Zem::ETempFilesClerkException&) {
        return false;
    }
}

// A cached thumbnail comes back in the size it was stored with, and the size of the caller's
// bitmap counts only when one is extracted. With cacheOnly a miss ends here, without reading the
// picture.
bool GetCachedThumbnail(const std::string& fileName, gui::TBitmap& bitmap, bool cacheOnly) {
    if (ReadCachedThumbnail(fileName, bitmap)) {
        return true;
    }
    if (cacheOnly || !GetShellThumbnailForCache(fileName, bitmap)) {
        return false;
    }
    // The result is ignored on purpose of the return below: the thumbnail is valid even when it
    // could not be stored.
    AppendCachedThumbnail(fileName, bitmap);
    return true;
}

// The system colour is resolved here, on the thread that creates the object, so Execute works with
// a plain number. Its lowest byte is red: 0x332211 becomes the fill 0xFF112233.
TGetImageBitmapThread::TGetImageBitmapThread(std::string fileName, std::int32_t width,
                                             std::int32_t height, gui::TColor background)
    : m_fileName(std::move(fileName)),
      m_width(width),
      m_height(height),
      m_background(static_cast<std::uint32_t>(gui::ResolveSystemColor(background))) {}

// Runs on the worker and fills only m_pixels and m_extracted; the bitmap is left to Finish. When
// the picture cannot be read, the pixels are the plain background and m_extracted stays false.
void TGetImageBitmapThread::Execute() {
    if (m_width <= 0 || m_height <= 0 || m_width > platform::kMaxPictureSide ||
        m_height > platform::kMaxPictureSide) {
        return;
    }
    // The window colour as 0xFFRRGGBB.
    const std::uint32_t fill = 0xFF000000u | ((m_background & 0xFF) << 16) |
                               (m_background & 0xFF00) | ((m_background >> 16) & 0xFF);
    platform::PicturePixels picture;
    std::string ext = m_fileName.size() >= 4 ? m_fileName.substr(m_fileName.size() - 4) : "";
    for (char& c : ext) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    bool icon = false;
    if (ext == ".ico") {
        // An icon at its own size on the window colour.
        icon = platform::ReadPicture(m_fileName, picture);
        for (std::uint32_t& p : picture.argb) {
            const std::uint32_t a = p >> 24;
            std::uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t s = (p >> shift) & 0xFF;
                const std::uint32_t b = (fill >> shift) & 0xFF;
                // Weighs picture and background by alpha in each channel. With s 255, b 0 and
                // alpha 128 the result is 128; alpha 0 gives the background and alpha 255 the
                // icon.
                mixed |= ((s * a + b * (255 - a)) / 255) << shift;
            }
            p = mixed;
        }
    }
    // An icon that was read must not be read again, as that would replace the blended pixels. An
    // icon that could not be read gets a second chance as an ordinary picture.
    m_extracted = icon || platform::ReadPictureThumbnail(m_fileName, m_width, m_height, picture);
    // The requested size, the picture centred on it (offsets rounded toward zero).
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), fill);
    if (!m_extracted) {
        return;
    }
    // A picture 75 wide in a width of 100 starts at 12. An icon keeps its own size and may be
    // larger: 48 in 32 gives -8, and the range checks below then keep only its middle columns 8 to
    // 39.
    const std::int32_t left = (m_width - picture.width) / 2;
    const std::int32_t top = (m_height - picture.height) / 2;
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::int32_t ty = y + top;
        if (ty < 0 || ty >= m_height) {
            continue;
        }
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::int32_t tx = x + left;
            if (tx < 0 || tx >= m_width) {
                continue;
            }
            const std::uint32_t p =
                picture.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                             static_cast<std::size_t>(x)];
            m_pixels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(m_width) +
                     static_cast<std::size_t>(tx)] = p;
        }
    }
}

// Must follow Execute, whose pixels it turns into the bitmap and then gives up.
void TGetImageBitmapThread::Finish() {
    m_bitmap.SetPixels(m_width, m_height, m_pixels.data());
    m_pixels.clear();
}

// Shared by the extractor, the worker and the posted completion, so it lives until the last of
// them is done, even when the extractor goes first.
struct TThumbnailExtractor::Job {
    Job(const std::string& fileName, std::int32_t width, std::int32_t height)
        : thread(fileName, width, height, gui::clWindow) {}
    TGetImageBitmapThread thread;
    std::thread worker;
    // Cleared when the extractor goes: the posted completion then does nothing.
    std::mutex mutex;
    TThumbnailExtractor* owner = nullptr;
};

TThumbnailExtractor::~TThumbnailExtractor() {
    if (!m_job) {
        return;
    }
    {
        // The owner is cleared first, so a completion that runs later finds null. The lock must
        // end before the join: a completion running on the worker takes the same mutex, and each
        // side would wait for the other.
        std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->owner = nullptr;
    }
    if (m_job->worker.joinable()) {
        // Waits until the picture has been read, since a std::thread may not be destroyed while it
        // is joinable.
        m_job->worker.join();
    }
}

// One job at a time: returns false, and starts nothing, until Done has released the previous one.
bool TThumbnailExtractor::Start(const std::string& fileName, std::int32_t width,
                                std::int32_t height) {
    if (m_job) {
        return false;
    }
    auto job = std::make_shared<Job>(fileName, width, height);
    // Set before the thread exists, so the completion cannot see an owner that is not there yet.
    job->owner = this;
    m_job = job;
    job->worker = std::thread([job] {
        job->thread.Execute();
        gui::PostToUiThread([job] {
            TThumbnailExtractor* owner = nullptr;
            {
                std::lock_guard<std::mutex> lock(job->mutex);
                owner = job->owner;
            }
            if (owner != nullptr) {
                owner->Done(job);
            }
        });
    });
    return true;
}

void TThumbnailExtractor::Done(const std::shared_ptr<Job>& job) {
    // Without a GUI application the completion runs on the worker itself.
    if (job->worker.get_id() == std::this_thread::get_id()) {
        // A thread cannot join itself, so here it is detached; either way it is no longer joinable
        // when the job is destroyed.
        job->worker.detach();
    } else if (job->worker.joinable()) {
        job->worker.join();
    }
    job->thread.Finish();
    // Only a real thumbnail is cached: a picture that could not be read is asked for again
    // next time instead of showing blank for the rest of the run.
    if (job->thread.Extracted()) {
        AppendCachedThumbnail(job->thread.FileName(), job->thread.Bitmap());
    }
    // Released before the handler is called, so the handler can start the next picture. The job
    // parameter still keeps the bitmap alive during the call.
    m_job.reset();
    if (onBitmapReady) {
        onBitmapReady(*this, job->thread.Bitmap(), job->thread.Extracted());
    }
}

}  // namespace toolkit
