/*
 * Exercises the toolkit's drag source from the inside out: clipboard formats and data objects
 * first, then file names, descriptor blocks and lazily made streams, and finally whole drags. The
 * low-level tests call the COM-style methods directly and compare result codes. The DragTest cases
 * install a replacement drag loop that plays the drop target, so ExecuteDragDrop runs without a
 * real pointer. Data flows from a drop source data object through its formats to the MIME types
 * and bytes that the target reads.
 */
#include "toolkit/render/DropSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RendererTestSupport.h"

namespace toolkit {
namespace {

// Writing leaves the position at the end, so the stream is rewound; otherwise a reader would get
// no bytes.
std::unique_ptr<vcl::TStream> Contents(const std::string& text) {
    auto stream = std::make_unique<vcl::TMemoryStream>();
    stream->WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    stream->SetPosition(0);
    return stream;
}

TEST(DataObjectTest, ClipboardFormatsAreRegisteredOncePerName) {
    const TClipboardFormats& cf = ClipboardFormats();
    EXPECT_EQ(cf.shellIdList, cf.shellIdList2);
    EXPECT_NE(cf.fileContents, cf.fileGroupDescriptor);
    // Registered formats get numbers from 0xC000 upwards, while small numbers such as 1 are
    // predefined. That is why the lookup of 1 below yields an empty name.
    EXPECT_GE(cf.folder, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("FileContents"), cf.fileContents);
    EXPECT_EQ(ClipboardFormatName(cf.url), "UniformResourceLocator");
    EXPECT_EQ(ClipboardFormatName(1), "");
}

TEST(DataObjectTest, TheEnumeratorCopiesWhatRemains) {
    TDataObjectImpl object;
    for (std::uint16_t f = 1; f <= 3; ++f) {
        object.AddFormat(std::make_unique<TDataFormat>(f, 0, -1, 0));
    }
    vcl::IPtr<IEnumFORMATETC> formats;
    ASSERT_EQ(object.EnumFormatEtc(DATADIR_GET, formats), platform::S_OK);
    FORMATETC records[5];
    // The odd starting value shows that Next overwrites the count.
    std::uint32_t fetched = 9;
    EXPECT_EQ(formats->Next(1, records, &fetched), platform::S_OK);
    EXPECT_EQ(fetched, 1u);
    vcl::IPtr<IEnumFORMATETC> clone;
    // The clone is taken after one record was fetched, so it starts at format 2 with a cursor of
    // its own. Draining the original below does not move it: Skip(2) passes formats 2 and 3, and
    // the next Skip(1) finds nothing left. Reset then takes it back to format 1, not to the place
    // where it was cloned.
    ASSERT_EQ(formats->Clone(clone), platform::S_OK);
    EXPECT_EQ(formats->Next(5, records, &fetched), platform::S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(records[0].cfFormat, 2);
    EXPECT_EQ(records[1].tymed, TYMED_HGLOBAL);
    EXPECT_EQ(clone->Skip(2), platform::S_OK);
    EXPECT_EQ(clone->Skip(1), platform::S_FALSE);
    EXPECT_EQ(clone->Next(1, records, &fetched), platform::S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(clone->Reset(), platform::S_OK);
    // With a single record requested, the count pointer may be null.
    EXPECT_EQ(clone->Next(1, records, nullptr), platform::S_OK);
    EXPECT_EQ(records[0].cfFormat, 1);

    // The pointer still holds the enumerator from above, so the check that follows proves that a
    // failing call clears it.
    EXPECT_EQ(object.EnumFormatEtc(DATADIR_SET, formats), platform::E_NOTIMPL);
    EXPECT_FALSE(formats);
    EXPECT_EQ(object.EnumFormatEtc(3, formats), platform::E_INVALIDARG);
    STGMEDIUM medium;
    FORMATETC request;
    EXPECT_EQ(object.GetData(request, medium), DV_E_FORMATETC);
    EXPECT_EQ(object.GetDataHere(request, medium), platform::E_NOTIMPL);
    EXPECT_EQ(object.DAdvise(request, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    // A non-null value makes the clearing visible. The same record serves as input and output, so
    // the method must cope with both being one object.
    request.ptd = &request;
    EXPECT_EQ(object.GetCanonicalFormatEtc(request, request), platform::E_NOTIMPL);
    EXPECT_EQ(request.ptd, nullptr);
}

TEST(DataObjectTest, FormatsAreMatchedByFormatAspectAndMedium) {
    // Media and aspect arrive as bit positions: bits 0 and 2 give 1 + 4, that is HGLOBAL plus
    // ISTREAM, and aspect 2 becomes 1 << 2 = 4.
    auto media = TDataFormat::CreateWithMedia(7, (1u << 0) | (1u << 2), -1, 2);
    FORMATETC etc;
    media->GetFormatEtc(etc);
    EXPECT_EQ(etc.tymed, TYMED_HGLOBAL | TYMED_ISTREAM);
    EXPECT_EQ(etc.dwAspect, 4u);

    std::vector<std::unique_ptr<TFileContent>> files;
    files.push_back(std::make_unique<TFileContent>());
    TFileContentDataObject object(files);
    const std::uint16_t contents = ClipboardFormats().fileContents;
    struct Case {
        std::uint16_t format;
        std::uint32_t tymed;
        std::uint32_t aspect;
        HRESULT expected;
    };
    // File contents are offered as a stream only. The requested medium is a mask, so kAnyMedium
    // matches because it includes the stream, while HGLOBAL alone does not. A different aspect or
    // format fails even when the medium fits.
    const Case cases[] = {
        {contents, kAnyMedium, DVASPECT_CONTENT, platform::S_OK},
        {contents, TYMED_ISTREAM, DVASPECT_CONTENT, platform::S_OK},
        {contents, TYMED_HGLOBAL, DVASPECT_CONTENT, DV_E_FORMATETC},
        {contents, kAnyMedium, 2, DV_E_FORMATETC},
        {ClipboardFormats().url, kAnyMedium, DVASPECT_CONTENT, DV_E_FORMATETC},
    };
    for (const Case& c : cases) {
        FORMATETC request;
        request.cfFormat = c.format;
        request.tymed = c.tymed;
        request.dwAspect = c.aspect;
        EXPECT_EQ(object.QueryGetData(request), c.expected);
    }
}

TEST(DropSourceTest, LongVirtualFileNamesKeepTheirExtension) {
    struct Case {
        std::string name;
        std::string offered;
    };
    const std::string sixty = std::string(56, 'a') + ".pdf";
    std::string wide;
    for (int i = 0; i < 56; ++i) {
        wide += "\xC3\xA4";
    }
    // Long names shrink to 50 characters. With an extension, 46 leading characters are kept and
    // then the dot with at most three more, so 56 a's plus ".pdf" become 46 + 4. The 55 c's have
    // no dot and are just cut at 50. In "x.eee..." the overlong extension itself is trimmed,
    // giving 2 + 44 + 4. The last case counts characters, not bytes: each letter takes two bytes,
    // hence 46 * 2.
    const Case cases[] = {
        {sixty, std::string(46, 'a') + ".pdf"},
        {std::string(49, 'b'), std::string(49, 'b')},
        {std::string(55, 'c'), std::string(50, 'c')},
        {"x." + std::string(60, 'e'), "x." + std::string(44, 'e') + ".eee"},
        {wide + ".txt", wide.substr(0, 46 * 2) + ".txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortenVirtualFileName(c.name), c.offered) << c.name;
    }
}

TEST(DropSourceTest, TheDescriptorBlockHoldsOneRecordPerFile) {
    TFilesContentDropSourceData data;
    EXPECT_EQ(data.AddFile("report.pdf", 1234567890123LL, {}), 0);
    // A size of -1 means unknown: the file is still listed, but its record carries no size flag.
    EXPECT_EQ(data.AddFile("notes.txt", -1, {}), 1);
    data.GetFile(1).descriptorFlags |= FD_WRITESTIME;
    data.GetFile(1).lastWriteTime = 36526.0;  // 2000-01-01 00:00
    data.GetFile(1).creationTime = 36526.0;   // not flagged: written as zero
    TFileContentDataObject object(data.files);
    const std::string& block = object.DescriptorBlock();
    ASSERT_EQ(block.size(), 4 + 2 * kFileDescriptorSize);
    // Reads four bytes, lowest first, by starting at the highest and shifting left. The cast to an
    // unsigned byte matters because a signed char above 0x7F would spread ones into the upper
    // bits.
    const auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | static_cast<std::uint8_t>(block[at + static_cast<std::size_t>(i)]);
        }
        return v;
    };
    EXPECT_EQ(le32(0), 2u);
    EXPECT_EQ(le32(4), FD_FILESIZE);
    // The high half of the size comes before the low half, unlike the file times below.
    // 1234567890123 is 287 * 2^32 + 1912276171, so a size beyond 32 bits needs both fields.
    EXPECT_EQ((static_cast<std::uint64_t>(le32(4 + 64)) << 32) | le32(4 + 68), 1234567890123ULL);
    const std::size_t second = 4 + kFileDescriptorSize;
    EXPECT_EQ(le32(second), FD_WRITESTIME);
    EXPECT_EQ(le32(second + 40), 0u);  // creation time
    // File times count 100 ns steps from 1601. Day 36526 lies 145731 days after that start, and
    // 145731 * 864000000000 gives the expected number.
    EXPECT_EQ((static_cast<std::uint64_t>(le32(second + 60)) << 32) | le32(second + 56),
              125911584000000000ULL);
    EXPECT_EQ(le32(second + 64), 0u);  // no size flag
    std::vector<std::string> names;
    ASSERT_TRUE(ParseFileGroupDescriptor(block, names));
    EXPECT_EQ(names, (std::vector<std::string>{"report.pdf", "notes.txt"}));
    // The count at the front still promises two records, so a shortened block must be refused
    // rather than read past its end.
    EXPECT_FALSE(ParseFileGroupDescriptor(block.substr(0, 300), names));
}

TEST(DropSourceTest, FileContentsAreProducedOnceAndOnlyForAFileOfTheList) {
    TFilesContentDropSourceData data;
    int produced = 0;
    data.AddFile("a.txt", 5, [&](TFileContent&, std::unique_ptr<vcl::TStream>& stream) {
        ++produced;
        stream = Contents("hello");
    });
    // This callback leaves the stream null, so asking for the file at index 1 reports DV_E_LINDEX,
    // just like index 2, which is past the end of the list.
    data.AddFile("empty.txt", 0, [](TFileContent&, std::unique_ptr<vcl::TStream>&) {});
    vcl::IPtr<IDataObject> object = data.GetData();
    FORMATETC request;
    request.cfFormat = ClipboardFormats().fileContents;
    request.tymed = TYMED_ISTREAM;
    STGMEDIUM medium;
    request.lindex = 2;
    EXPECT_EQ(object->GetData(request, medium), DV_E_LINDEX);
    request.lindex = 1;
    EXPECT_EQ(object->GetData(request, medium), DV_E_LINDEX);
    EXPECT_EQ(produced, 0);
    request.lindex = 0;
    ASSERT_EQ(object->GetData(request, medium), platform::S_OK);
    ASSERT_EQ(medium.tymed, TYMED_ISTREAM);
    char buffer[3];
    std::uint32_t read = 0;
    medium.stream->Read(buffer, 3, &read);
    // Releasing the medium gives up the reader's hold only; the data object keeps the stream.
    // Three of the five bytes are gone, so the next request reads the remaining two without
    // calling the callback again.
    ReleaseStgMedium(medium);
    ASSERT_EQ(object->GetData(request, medium), platform::S_OK);
    char rest[8];
    medium.stream->Read(rest, 8, &read);
    EXPECT_EQ(std::string(rest, read), "lo");  // the same stream, where the reader left it
    ReleaseStgMedium(medium);
    EXPECT_EQ(produced, 1);
    request.cfFormat = ClipboardFormats().fileGroupDescriptor;
    request.tymed = TYMED_HGLOBAL;
    // The descriptor covers the whole list, so it is requested with index -1 instead of a file's
    // index.
    request.lindex = -1;
    ASSERT_EQ(object->GetData(request, medium), platform::S_OK);
    EXPECT_EQ(medium.hGlobal.size(), 4 + 2 * kFileDescriptorSize);
}

TEST(DropSourceTest, TheDropSourceDropsOnReleaseAndCancelsOnEscape) {
    TIDropSourceImpl source;
    // Escape wins even while the left button is still down. Without escape, the drop happens once
    // no button is held, and the right button keeps a drag going as well.
    EXPECT_EQ(source.QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source.QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source.QueryContinueDrag(false, MK_RBUTTON), platform::S_OK);
    EXPECT_EQ(source.GiveFeedback(1), DRAGDROP_S_USEDEFAULTCURSORS);
}

// The replacement drag loops capture locals of the tests by reference. Resetting the loop after
// each test keeps a later drag from calling one whose locals are gone.
class DragTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetDragLoopForTesting({}); }
};

TEST_F(DragTest, AWebAddressDroppedWithCopyAndLinkReportsCopy) {
    TUrlDropSourceData data;
    data.title = "Caf\xC3\xA9 page";
    data.url = "https://example.org/a?b=1";
    std::vector<std::string> types;
    std::string uris, moz;
    platform::SetDragLoopForTesting([&](platform::TransferData& offer, std::uint32_t allowed) {
        EXPECT_EQ(allowed, deCopy | deLink);
        types = offer.MimeTypes();
        offer.GetBytes("text/uri-list", uris);
        offer.GetBytes("text/x-moz-url", moz);
        // Returning the whole mask makes ExecuteDragDrop reduce several effects to one: copy wins
        // over link here, and move over link further down.
        return allowed;
    });
    EXPECT_EQ(ExecuteDragDrop(data), deCopy);
    EXPECT_EQ(types, (std::vector<std::string>{"text/uri-list", "text/x-moz-url", "text/plain"}));
    EXPECT_EQ(uris, "https://example.org/a?b=1\r\n");
    ASSERT_EQ(moz.size() % 2, 0u);
    std::string ascii;
    for (std::size_t i = 0; i < moz.size(); i += 2) {
        // The text is UTF-16 with the low byte first, so a zero high byte means the low byte is
        // the character. The two UTF-8 bytes of the accented letter thus arrive as the single byte
        // E9.
        ascii.push_back(moz[i + 1] == 0 ? moz[i] : '?');
    }
    EXPECT_EQ(ascii, "https://example.org/a?b=1\nCaf\xE9 page");

    platform::SetDragLoopForTesting(
        [](platform::TransferData&, std::uint32_t) { return deMove | deLink; });
    EXPECT_EQ(ExecuteDragDrop(data), deMove);
    data.url.clear();
    // The loop would still answer move and link, so the zero result comes from the empty address.
    EXPECT_EQ(ExecuteDragDrop(data), 0u);
}

// A virtual file named after a mail attachment must land in the drag folder, whatever its name.
TEST_F(DragTest, VirtualFilesAreWrittenWhenTheTargetReadsThem) {
    TFilesContentDropSourceData data;
    int produced = 0;
    data.AddFile("../../escape.txt", 3, [&](TFileContent&, std::unique_ptr<vcl::TStream>& s) {
        ++produced;
        s = Contents("one");
    });
    data.AddFile("..", 3, [&](TFileContent&, std::unique_ptr<vcl::TStream>& s) {
        ++produced;
        s = Contents("two");
    });
    std::vector<std::string> paths;
    platform::SetDragLoopForTesting([&](platform::TransferData& offer, std::uint32_t) {
        // Nothing is produced before the target asks. The second read returns the same list, and
        // the final count of 2 shows that each callback ran once.
        EXPECT_EQ(produced, 0);
        std::string list;
        EXPECT_TRUE(offer.GetBytes("text/uri-list", list));
        std::string again;
        EXPECT_TRUE(offer.GetBytes("text/uri-list", again));
        EXPECT_EQ(again, list);
        paths = platform::FilesFromUriList(list);
        return deCopy;
    });
    EXPECT_EQ(ExecuteDragDrop(data), deCopy);
    EXPECT_EQ(produced, 2);
    // Stops the test here if a path is missing, since the lines below index both entries and
    // derive the folder to delete from the first.
    ASSERT_EQ(paths.size(), 2u);
    const auto folder = std::filesystem::path(paths[0]).parent_path();
    EXPECT_EQ(std::filesystem::path(paths[1]).parent_path(), folder);
    // Slashes turn into underscores, so the name cannot climb out of the folder; ".." has no
    // usable name and becomes "file".
    EXPECT_EQ(std::filesystem::path(paths[0]).filename(), ".._.._escape.txt");
    EXPECT_EQ(std::filesystem::path(paths[1]).filename(), "file");
    std::ifstream in(paths[0]);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "one");
    std::filesystem::remove_all(folder);
}

TEST_F(DragTest, AFormatNamedAfterAMimeTypeIsPassedOn) {
    class Files : public TDataObjectImpl {
    public:
        Files() {
            AddFormat(
                std::make_unique<TDataFormat>(RegisterClipboardFormat("text/uri-list"), 0, -1, 0));
        }
        HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) override {
            // Clearing the medium first means a refused request leaves no stale data behind.
            medium = STGMEDIUM();
            if (QueryGetData(format) != platform::S_OK) {
                return DV_E_FORMATETC;
            }
            medium.tymed = TYMED_HGLOBAL;
            medium.hGlobal = platform::FileUriList({"/home/u/a.txt"});
            return platform::S_OK;
        }
    };
    TDataObjectTransfer transfer{vcl::IPtr<IDataObject>(new Files())};
    EXPECT_EQ(transfer.MimeTypes(), std::vector<std::string>{"text/uri-list"});
    std::string bytes;
    ASSERT_TRUE(transfer.GetBytes("text/uri-list", bytes));
    // The absolute path supplies the third slash, and each entry ends with CR LF.
    EXPECT_EQ(bytes, "file:///home/u/a.txt\r\n");
    EXPECT_FALSE(transfer.GetBytes("image/png", bytes));
}

}  // namespace
}  // namespace toolkit
