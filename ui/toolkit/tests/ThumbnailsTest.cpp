/*
 * Checks a thumbnail cache kept in three files, and the extractor that fills it. An append writes
 * a picture record to the data file, an eight-byte entry with offset and length to the index, and
 * an escaped path as a line to the names file; the number of the line pairs a name with its entry,
 * so the files must grow in step. A stream with switchable faults shows that a failed append is
 * taken back. Extractors work in a thread and report through the event loop, so their tests run
 * that loop before they look at the result.
 */
#include "toolkit/images/Thumbnails.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RendererTestSupport.h"
#include "gui/Screen.h"
#include "vreltest/TempFolder.h"

namespace toolkit {
namespace {

// Ends in a slash, so file names are simply added to it.
const std::string kPictures = UI_TOOLKIT_TESTDATA "/thumbnails/";

// Reads in binary mode, so sizes and offsets match the file byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SetPixels takes the size along with the pixels, so the bitmap need not be sized first. The
// product is computed in 32 bits, which suits only small pictures.
void Fill(gui::TBitmap& bitmap, std::int32_t width, std::int32_t height, std::uint32_t argb) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), argb);
    bitmap.SetPixels(width, height, pixels.data());
}

// A file stream whose writes and truncations fail on command.
struct Faults {
    // The number of writes still let through. At 0 it stays there, so later writes fail as well
    // until a test sets it anew.
    std::int32_t writesUntilFailure = -1;  // -1: never
    bool failTruncate = false;
};

class FaultyStream : public vcl::TFileStream {
public:
    FaultyStream(const std::string& path, std::uint16_t mode, Faults& faults)
        : TFileStream(path, mode), m_faults(faults) {}
    // With the counter at 1 the first write passes whole and lowers it to 0; the second stores
    // only half of its bytes and returns that smaller count. The half really reaches the file, so
    // the cache has something to take back.
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        if (m_faults.writesUntilFailure == 0) {
            // A short write, as a full disk gives.
            return TFileStream::Write(buffer, count / 2);
        }
        if (m_faults.writesUntilFailure > 0) {
            --m_faults.writesUntilFailure;
        }
        return TFileStream::Write(buffer, count);
    }
    // Shrinking a file goes through here, so this fault blocks the way back to the old length
    // after a failed append.
    void SetSize(std::int64_t size) override {
        if (m_faults.failTruncate) {
            throw vcl::EWriteError("Stream write error");
        }
        TFileStream::SetSize(size);
    }

private:
    // Refers to the fixture's faults, so a test can change them while streams and the cache exist.
    Faults& m_faults;
};

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        // The three files are created empty up front, because the modes the cache's streams are
        // opened with expect an existing file.
        for (const char* name : {"names", "index", "data"}) {
            std::ofstream(m_folder / name).flush();
        }
    }
    // The stream factory captures the fixture, so the cache must be gone before the fixture's
    // folder and faults are.
    std::unique_ptr<TThumbnailCache> MakeCache() {
        return std::make_unique<TThumbnailCache>(
            m_folder / "names", m_folder / "index", m_folder / "data",
            [this](const std::string& path, bool write) -> std::unique_ptr<vcl::TStream> {
                return std::make_unique<FaultyStream>(
                    path, write ? vcl::fmOpenReadWrite : vcl::fmOpenRead, m_faults);
            });
    }
    std::uintmax_t SizeOf(const char* name) { return std::filesystem::file_size(m_folder / name); }

    vreltest::TempFolder m_folder;
    Faults m_faults;
};

// Reads four bytes, lowest first: 01 02 00 00 gives 1 + 2 x 256 = 513. The top byte is widened to
// unsigned before the shift, as a value from 128 up would not fit a signed int there. The caller
// makes sure that four bytes are left.
std::int32_t LE32(const std::string& bytes, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8) |
        (static_cast<std::uint8_t>(bytes[at + 2]) << 16) |
        (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24));
}

TEST_F(ThumbnailCacheTest, EntriesFollowEachOtherAndReadBack) {
    auto cache = MakeCache();
    const std::uint32_t colours[] = {0xFF102030, 0xFFA0B0C0, 0xFF00FF00};
    for (int i = 0; i < 3; ++i) {
        gui::TBitmap bitmap;
        Fill(bitmap, 10 + i, 7, colours[i]);
        ASSERT_TRUE(cache->Append("/pics/" + std::to_string(i) + ".jpg", bitmap));
    }
    const std::string index = ReadWhole(m_folder / "index");
    // Three entries of eight bytes, each an offset followed by a length.
    ASSERT_EQ(index.size(), 24u);
    EXPECT_EQ(LE32(index, 0), 0);
    // The first record starts at 0, so the third starts at the sum of the first two lengths; the
    // records lie end to end without gaps.
    EXPECT_EQ(LE32(index, 16), LE32(index, 4) + LE32(index, 12));
    EXPECT_EQ(static_cast<std::uintmax_t>(LE32(index, 16) + LE32(index, 20)), SizeOf("data"));
    // The length is given because the literal contains a zero byte that would end the string
    // early.
    EXPECT_EQ(ReadWhole(m_folder / "data").substr(0, 4), std::string("ZS\x01\x00", 4));
    for (int i = 0; i < 3; ++i) {
        gui::TBitmap bitmap;
        ASSERT_TRUE(cache->Read("/pics/" + std::to_string(i) + ".jpg", bitmap));
        EXPECT_EQ(bitmap.Width(), 10 + i);
        EXPECT_EQ(bitmap.Height(), 7);
        // The exact colour must come back, so the pixels are stored without loss.
        EXPECT_EQ(bitmap.Pixels()[3], colours[i]);
    }
    gui::TBitmap untouched;
    Fill(untouched, 2, 2, 0xFF000000);
    // A path that is not found leaves the caller's bitmap as it was.
    EXPECT_FALSE(cache->Read("/pics/3.jpg", untouched));
    EXPECT_EQ(untouched.Width(), 2);
}

TEST_F(ThumbnailCacheTest, PathsAreComparedAsTheFileSystemDoes) {
    auto cache = MakeCache();
    gui::TBitmap red;
    Fill(red, 4, 4, 0xFFFF0000);
    gui::TBitmap blue;
    Fill(blue, 4, 4, 0xFF0000FF);
    ASSERT_TRUE(cache->Append("/pics/X.jpg", red));
    ASSERT_TRUE(cache->Append("/pics/x.jpg", blue));
    // A second append for the same file adds an entry; the first one keeps answering.
    ASSERT_TRUE(cache->Append("/pics/X.jpg", blue));
    gui::TBitmap out;
    ASSERT_TRUE(cache->Read("/pics/X.jpg", out));
    // The look-up stops at the first matching line, so the older red entry hides the later blue
    // one.
    EXPECT_EQ(out.Pixels()[0], 0xFFFF0000u);
    ASSERT_TRUE(cache->Read("/pics/x.jpg", out));
    EXPECT_EQ(out.Pixels()[0], 0xFF0000FFu);
    EXPECT_EQ(cache->Count(), 3);
}

// A name with a line feed split the names file into two lines and shifted every later name
// onto the wrong entry.
TEST_F(ThumbnailCacheTest, ALineFeedInANameIsEscaped) {
    auto cache = MakeCache();
    gui::TBitmap bitmap;
    Fill(bitmap, 3, 3, 0xFF123456);
    ASSERT_TRUE(cache->Append("/pics/two\nlines\\.png", bitmap));
    ASSERT_TRUE(cache->Append("/pics/after.png", bitmap));
    // A line feed becomes a backslash and "n", and a backslash is doubled so that the two cannot
    // be confused. Two names thus stay two lines.
    EXPECT_EQ(ReadWhole(m_folder / "names"), "/pics/two\\nlines\\\\.png\n/pics/after.png\n");
    EXPECT_TRUE(cache->Read("/pics/two\nlines\\.png", bitmap));
    EXPECT_EQ(TThumbnailCache::EscapeName("a\rb"), "a\\rb");
}

// A stream error in the middle of an append left the record or the index entry without its
// name, so later names were paired with the wrong thumbnails.
TEST_F(ThumbnailCacheTest, AFailedAppendLeavesNothingBehind) {
    // The append makes three writes (record, entry, name); each of them fails in turn.
    for (std::int32_t failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        for (const char* name : {"names", "index", "data"}) {
            // Empties the files left by the round before. The faults are reset as well before the
            // new cache makes its first, good append.
            std::ofstream(m_folder / name, std::ios::trunc).flush();
        }
        m_faults = Faults();
        auto cache = MakeCache();
        gui::TBitmap first;
        Fill(first, 5, 5, 0xFF111111);
        ASSERT_TRUE(cache->Append("/a.png", first));
        const auto names = SizeOf("names"), index = SizeOf("index"), data = SizeOf("data");

        // Set only after the first append, so the count starts with the next one: 0 spoils the
        // record, 1 the index entry, 2 the name.
        m_faults.writesUntilFailure = failing;
        gui::TBitmap lost;
        Fill(lost, 5, 5, 0xFF222222);
        EXPECT_FALSE(cache->Append("/b.png", lost));
        // All three files must be back at their old length, including the half-written bytes and
        // the parts written whole before the fault.
        EXPECT_EQ(SizeOf("names"), names);
        EXPECT_EQ(SizeOf("index"), index);
        EXPECT_EQ(SizeOf("data"), data);

        m_faults.writesUntilFailure = -1;
        gui::TBitmap third;
        Fill(third, 5, 5, 0xFF333333);
        // Uses the same cache object, which must go on appending at the right place after the
        // undo.
        ASSERT_TRUE(cache->Append("/c.png", third));
        gui::TBitmap out;
        EXPECT_FALSE(cache->Read("/b.png", out));
        ASSERT_TRUE(cache->Read("/c.png", out));
        EXPECT_EQ(out.Pixels()[0], 0xFF333333u);
        ASSERT_TRUE(cache->Read("/a.png", out));
        EXPECT_EQ(out.Pixels()[0], 0xFF111111u);
        // The files hold what a fresh look at them pairs the same way.
        EXPECT_EQ(ReadWhole(m_folder / "names"), "/a.png\n/c.png\n");
        EXPECT_EQ(SizeOf("index"), 16u);
    }
}

TEST_F(ThumbnailCacheTest, AnAppendThatCannotBeUndoneStopsTheCache) {
    auto cache = MakeCache();
    gui::TBitmap bitmap;
    Fill(bitmap, 5, 5, 0xFF445566);
    ASSERT_TRUE(cache->Append("/a.png", bitmap));
    // The record is written whole, the index entry only in part, and the truncation that should
    // remove them throws.
    m_faults.writesUntilFailure = 1;
    m_faults.failTruncate = true;
    EXPECT_FALSE(cache->Append("/b.png", bitmap));
    EXPECT_TRUE(cache->Broken());
    m_faults = Faults();
    // The faults are over, yet the append is refused: the broken state lasts, since an entry added
    // now could pair with the wrong name. Reading what was stored earlier still works.
    EXPECT_FALSE(cache->Append("/c.png", bitmap));
    gui::TBitmap out;
    EXPECT_TRUE(cache->Read("/a.png", out));
    EXPECT_FALSE(cache->Read("/c.png", out));
}

TEST_F(ThumbnailCacheTest, DamagedFilesMakeTheLookUpFail) {
    auto cache = MakeCache();
    gui::TBitmap bitmap;
    Fill(bitmap, 6, 6, 0xFF445566);
    ASSERT_TRUE(cache->Append("/a.png", bitmap));
    ASSERT_TRUE(cache->Append("/b.png", bitmap));
    // The second record loses its header, the first keeps it.
    const std::string index = ReadWhole(m_folder / "index");
    {
        std::fstream data(m_folder / "data", std::ios::in | std::ios::out | std::ios::binary);
        // The second index entry begins at byte 8 and starts with the record's offset; the two
        // bytes written there replace its "ZS".
        data.seekp(LE32(index, 8));
        data.write("XX", 2);
    }
    gui::TBitmap out;
    EXPECT_TRUE(cache->Read("/a.png", out));
    EXPECT_FALSE(cache->Read("/b.png", out));
    // A short index file.
    std::filesystem::resize_file(m_folder / "index", 12);
    EXPECT_FALSE(cache->Read("/b.png", out));
    EXPECT_TRUE(cache->Read("/a.png", out));
    // A short data file.
    std::filesystem::resize_file(m_folder / "data", 10);
    EXPECT_FALSE(cache->Read("/a.png", out));
}

TEST(ThumbnailProcessCacheTest, TheProcessCacheHasThreeFilesOfItsOwn) {
    testing::RequireHeadless();
    // Lets go of a cache set earlier, so that the next call makes the process its own.
    SetThumbnailCacheForTesting(nullptr);
    TThumbnailCache& cache = GetThumbnailCache();
    // The paths are copied because they are needed after the cache has been let go.
    const std::vector<std::string> files = {cache.NamesFile(), cache.IndexFile(), cache.DataFile()};
    for (const std::string& file : files) {
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        EXPECT_EQ(std::filesystem::path(file).parent_path(),
                  std::filesystem::path(files[0]).parent_path());
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1], files[2]);
    gui::TBitmap bitmap;
    Fill(bitmap, 4, 3, 0xFF806040);
    ASSERT_TRUE(AppendCachedThumbnail("/pics/own.png", bitmap));
    gui::TBitmap out;
    ASSERT_TRUE(ReadCachedThumbnail("/pics/own.png", out));
    EXPECT_EQ(out.Pixels()[0], 0xFF806040u);
    // The cache goes first, its files after it.
    SetThumbnailCacheForTesting(nullptr);
    for (const std::string& file : files) {
        std::filesystem::remove(file);
    }
}

class ThumbnailExtractorTest : public ThumbnailCacheTest {
protected:
    void SetUp() override {
        ThumbnailCacheTest::SetUp();
        // Replaces the process-wide cache, so what the extractor and the free functions store
        // lands in this fixture's folder. The base SetUp has to run first, as it creates the
        // files.
        SetThumbnailCacheForTesting(MakeCache());
    }
    // Drops the cache while the folder and the faults its stream factory refers to still exist.
    void TearDown() override { SetThumbnailCacheForTesting(nullptr); }

    // Runs the event loop until the extractor reported (the thread ends by itself).
    static void WaitFor(const bool& flag) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!flag && std::chrono::steady_clock::now() < deadline) {
            gui::ProcessEvents();
            std::this_thread::yield();
        }
        // A fatal failure leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(flag);
    }
};

TEST_F(ThumbnailExtractorTest, AnIconIsCentredOnTheWindowColour) {
    // A fixed, unusual background lets the pixels beside the icon be told from those of the icon.
    gui::SetSystemColorOverride(5, gui::RGB(250, 250, 240));
    TThumbnailExtractor extractor;
    bool ready = false;
    bool extracted = false;
    gui::TBitmap copy;
    extractor.onBitmapReady = [&](TThumbnailExtractor&, const gui::TBitmap& bitmap, bool ok) {
        // Copied so that the picture can be examined after the callback has returned; ready is set
        // last, when the other values are in place.
        copy.Assign(bitmap);
        extracted = ok;
        ready = true;
    };
    ASSERT_TRUE(extractor.Start(kPictures + "icon32.ico", 100, 75));
    // Refused because the first extraction is still under way; one extractor handles one picture
    // at a time.
    EXPECT_FALSE(extractor.Start(kPictures + "icon32.ico", 100, 75));
    WaitFor(ready);
    gui::SetSystemColorOverride(5, -1);
    EXPECT_TRUE(extracted);
    EXPECT_FALSE(extractor.Running());
    ASSERT_EQ(copy.Width(), 100);
    ASSERT_EQ(copy.Height(), 75);
    // The 32 x 32 icon is centred in 100 x 75: (100 - 32) / 2 = 34 and (75 - 32) / 2 = 21, rounded
    // down. It covers 34 to 65 across and 21 to 52 down, so the pixels checked lie just inside and
    // just outside its corners.
    EXPECT_EQ(copy.Pixel(34, 21), gui::RGB(0xC0, 0x20, 0x20));
    EXPECT_EQ(copy.Pixel(65, 52), gui::RGB(0xC0, 0x20, 0x20));
    EXPECT_EQ(copy.Pixel(33, 21), gui::RGB(250, 250, 240));
    EXPECT_EQ(copy.Pixel(66, 53), gui::RGB(250, 250, 240));
    gui::TBitmap cached;
    ASSERT_TRUE(ReadCachedThumbnail(kPictures + "icon32.ico", cached));
    EXPECT_EQ(cached.Pixel(34, 21), gui::RGB(0xC0, 0x20, 0x20));
    // The extractor is idle again.
    ready = false;
    EXPECT_TRUE(extractor.Start(kPictures + "landscape.jpg", 100, 75));
    WaitFor(ready);
}

// A picture that could not be read was cached as a blank thumbnail and never asked for again.
TEST_F(ThumbnailExtractorTest, AFailedExtractionIsNotCached) {
    TThumbnailExtractor extractor;
    bool ready = false;
    // Starts as true, so the false checked below must come from the callback.
    bool extracted = true;
    std::int32_t width = 0;
    extractor.onBitmapReady = [&](TThumbnailExtractor&, const gui::TBitmap& bitmap, bool ok) {
        extracted = ok;
        width = bitmap.Width();
        ready = true;
    };
    ASSERT_TRUE(extractor.Start(kPictures + "damaged.jpg", 100, 75));
    WaitFor(ready);
    EXPECT_FALSE(extracted);
    // Even a failure delivers a bitmap of the requested size.
    EXPECT_EQ(width, 100);
    EXPECT_EQ(GetThumbnailCache().Count(), 0);
    EXPECT_EQ(SizeOf("data"), 0u);
}

TEST_F(ThumbnailExtractorTest, AnExtractorGoneBeforeItsThreadEndedDropsTheResult) {
    // Declared outside the block, so the callback would still have a valid target if it were
    // called late.
    bool called = false;
    {
        TThumbnailExtractor extractor;
        extractor.onBitmapReady = [&](TThumbnailExtractor&, const gui::TBitmap&, bool) {
            called = true;
        };
        ASSERT_TRUE(extractor.Start(kPictures + "landscape.jpg", 100, 75));
    }
    // Gives a report still waiting in the event queue its chance to arrive; it must find that its
    // extractor is gone.
    gui::ProcessEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(GetThumbnailCache().Count(), 0);
}

TEST_F(ThumbnailExtractorTest, ExtractorsStartedAndGoneInTurnLeaveNothingBehind) {
    int delivered = 0;
    for (int round = 0; round < 20; ++round) {
        TThumbnailExtractor extractor;
        bool ready = false;
        extractor.onBitmapReady = [&](TThumbnailExtractor&, const gui::TBitmap& bitmap, bool) {
            EXPECT_EQ(bitmap.Width(), 40);
            ++delivered;
            ready = true;
        };
        ASSERT_TRUE(extractor.Start(kPictures + (round % 2 == 0 ? "landscape.jpg" : "portrait.png"),
                                    40, 30));
        // Waits in rounds 0, 3, 6, 9, 12, 15 and 18, which makes the seven deliveries counted at
        // the end. In the other rounds the extractor goes away before its result has been handled.
        if (round % 3 == 0) {
            WaitFor(ready);
        }
    }
    // The results of the extractors that went first are dropped when their calls arrive.
    gui::ProcessEvents();
    EXPECT_EQ(delivered, 7);
}

TEST_F(ThumbnailExtractorTest, ACachedThumbnailIsExtractedOnce) {
    gui::TBitmap bitmap(100, 75);
    // With true as the last argument only the cache is asked, and it is still empty. With false
    // the picture is extracted and stored.
    ASSERT_FALSE(GetCachedThumbnail(kPictures + "landscape.jpg", bitmap, true));
    ASSERT_TRUE(GetCachedThumbnail(kPictures + "landscape.jpg", bitmap, false));
    EXPECT_EQ(bitmap.Width(), 100);
    EXPECT_EQ(bitmap.Height(), 75);
    EXPECT_EQ(GetThumbnailCache().Count(), 1);
    gui::TBitmap again(100, 75);
    ASSERT_TRUE(GetCachedThumbnail(kPictures + "landscape.jpg", again, false));
    // The second request is answered from the cache and adds no entry.
    EXPECT_EQ(GetThumbnailCache().Count(), 1);
    gui::TBitmap none(100, 75);
    // A failed extraction leaves the caller's bitmap at its size and stores nothing.
    EXPECT_FALSE(GetCachedThumbnail(kPictures + "damaged.jpg", none, false));
    EXPECT_EQ(none.Width(), 100);
    EXPECT_EQ(GetThumbnailCache().Count(), 1);
    gui::TBitmap preview(50, 50);
    ASSERT_TRUE(GetShellThumbnail(kPictures + "portrait.png", preview));
    // The size passed in is a box to fit into: the upright picture keeps its proportions, and the
    // bitmap shrinks to 25 x 50 instead of being padded.
    EXPECT_EQ(preview.Width(), 25);
    EXPECT_EQ(preview.Height(), 50);
}

}  // namespace
}  // namespace toolkit
