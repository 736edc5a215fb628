#include "readers/FileInfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>

namespace Readers {
namespace {

// An extractor that copies the stream into its content and keeps a configured tag.
template <TZemFileInfoKind Kind>
class TTestInfo : public TZemFileInfo {
public:
    explicit TTestInfo(std::vector<std::string> extensions = {}, std::string name = "TTestInfo",
                       std::string tag = "")
        : m_extensions(std::move(extensions)), m_name(std::move(name)), m_tag(std::move(tag)) {}

    std::string ClassName() const override { return m_name; }
    TZemFileInfoKind GetKind() const override { return Kind; }
    void RegisterExtensions(std::vector<std::string>& extensions) const override {
        extensions.insert(extensions.end(), m_extensions.begin(), m_extensions.end());
    }
    void LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) override {
        SetCancelFlag(cancelFlag);
        CheckCancel();
        char buffer[256];
        for (std::int32_t n; (n = ReadFromStream(stream, buffer, sizeof buffer)) > 0;) {
            GetContentStream().WriteBuffer(buffer, n);
        }
        GetProperties().SetValue("Title", "loaded");
    }
    const std::string& Tag() const { return m_tag; }

protected:
    std::unique_ptr<TZemFileInfo> NewInstance() const override {
        return std::make_unique<TTestInfo>();
    }
    void CopyConfiguration(const TZemFileInfo& source) override {
        const auto& other = static_cast<const TTestInfo&>(source);
        m_extensions = other.m_extensions;
        m_name = other.m_name;
        m_tag = other.m_tag;
    }

private:
    std::vector<std::string> m_extensions;
    std::string m_name;
    std::string m_tag;
};

using TDocInfo = TTestInfo<TZemFileInfoKind::fikDocument>;
using TImageInfo = TTestInfo<TZemFileInfoKind::fikImage>;

class TTempInfo : public TZemTempFileFileInfo {
public:
    std::string ClassName() const override { return "TTempInfo"; }
    TZemFileInfoKind GetKind() const override { return TZemFileInfoKind::fikDocument; }
    void RegisterExtensions(std::vector<std::string>& extensions) const override {
        extensions.push_back(".tmpx");
    }
    void LoadFromStream(vcl::TStream&, const std::int32_t*) override {
        if (content.empty()) {
            GetContentStream().WriteBuffer("text", 4);
            return;
        }
        // Written in pieces of an odd size, so that one piece crosses the memory limit.
        for (std::size_t at = 0; at < content.size(); at += 4093) {
            const std::size_t count = std::min<std::size_t>(4093, content.size() - at);
            GetContentStream().WriteBuffer(content.data() + at, static_cast<std::int32_t>(count));
        }
    }
    std::string content;  // "text" when empty

protected:
    std::unique_ptr<TZemFileInfo> NewInstance() const override {
        return std::make_unique<TTempInfo>();
    }
};

std::string Tag(const std::unique_ptr<TZemFileInfo>& info) {
    return static_cast<const TDocInfo&>(*info).Tag();
}

TEST(FileInfoRepository, FirstRegistrationOfAnExtensionWins) {
    TZemFileInfoRepository repository;
    repository.Register(
        std::make_unique<TDocInfo>(std::vector<std::string>{".htm", ".html"}, "THtml", "first"));
    repository.Register(
        std::make_unique<TDocInfo>(std::vector<std::string>{".htm", ".txt"}, "TText", "second"));
    EXPECT_EQ(repository.PrototypeCount(), 2);
    EXPECT_EQ(Tag(repository.CreateFileInfo(".htm")), "first");
    EXPECT_EQ(Tag(repository.CreateFileInfo(".html")), "first");
    EXPECT_EQ(Tag(repository.CreateFileInfo(".txt")), "second");
}

TEST(FileInfoRepository, ExcludedClassesAreNotRegistered) {
    TZemFileInfoRepository repository;
    repository.SetExcludedExtractorClasses("TZemFileInfoDocumentPDF, TOther");
    repository.Register(
        std::make_unique<TDocInfo>(std::vector<std::string>{".pdf"}, "TZemFileInfoDocumentPDF"));
    repository.Register(std::make_unique<TDocInfo>(std::vector<std::string>{".rtf"}, "TRtf"));
    EXPECT_EQ(repository.CreateFileInfo(".pdf"), nullptr);
    EXPECT_NE(repository.CreateFileInfo(".rtf"), nullptr);
    EXPECT_EQ(repository.PrototypeCount(), 1);
}

TEST(FileInfoRepository, LookupNeedsTheDotAndIgnoresCase) {
    TZemFileInfoRepository repository;
    repository.Register(std::make_unique<TDocInfo>(std::vector<std::string>{".pdf"}));
    struct Case {
        const char* extension;
        bool found;
    };
    for (const Case& c :
         {Case{".pdf", true}, Case{".PDF", true}, Case{".Pdf", true}, Case{"pdf", false},
          Case{"", false}, Case{".pd", false}, Case{".pdfx", false}}) {
        EXPECT_EQ(repository.CreateFileInfo(c.extension) != nullptr, c.found) << c.extension;
    }
}

TEST(FileInfoRepository, ExtensionsOfKinds) {
    TZemFileInfoRepository repository;
    repository.Register(std::make_unique<TImageInfo>(std::vector<std::string>{".gif", ".jpg"}));
    repository.Register(std::make_unique<TDocInfo>(std::vector<std::string>{".doc", ".jpg"}));
    EXPECT_EQ(repository.GetExtensionsOfKinds(KindBit(TZemFileInfoKind::fikImage)),
              (std::vector<std::string>{".gif", ".jpg"}));
    EXPECT_EQ(repository.GetExtensionsOfKinds(KindBit(TZemFileInfoKind::fikDocument)),
              (std::vector<std::string>{".doc"}));
    EXPECT_TRUE(repository.GetExtensionsOfKinds(KindBit(TZemFileInfoKind::fikAudio)).empty());
    EXPECT_EQ(repository.GetExtensionsOfKinds(0xFF).size(), 3u);
}

TEST(FileInfo, CloneHasTheClassAndConfigurationButNoResults) {
    TDocInfo prototype(std::vector<std::string>{".txt"}, "TText", "tag");
    vcl::TMemoryStream source;
    source.WriteBuffer("abc", 3);
    source.SetPosition(0);
    prototype.LoadFromStream(source, nullptr);
    const std::unique_ptr<TZemFileInfo> clone = prototype.Clone();
    EXPECT_EQ(clone->ClassName(), "TText");
    EXPECT_EQ(Tag(clone), "tag");
    EXPECT_EQ(clone->GetProperties().Count(), 0);
    EXPECT_EQ(clone->GetContentText(), "");
    EXPECT_TRUE(clone->ContentIsUnicode());
}

TEST(FileInfo, LoadFromFileSetsTheNameAndContent) {
    const std::string path = ::testing::TempDir() + "fileinfo-load.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "hello file";
    }
    TDocInfo info;
    info.LoadFromFile(path, nullptr);
    EXPECT_EQ(info.FileName(), path);
    EXPECT_EQ(info.GetContentText(), "hello file");
    EXPECT_EQ(info.GetProperties().GetValue("Title"), "loaded");
    std::remove(path.c_str());
}

TEST(FileInfo, MissingFileRaisesOpenErrorNamingIt) {
    TDocInfo info;
    const std::string path = ::testing::TempDir() + "no-such-file.txt";
    try {
        info.LoadFromFile(path, nullptr);
        FAIL() << "no error";
    } catch (const EZemFileInfoOpenFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
    EXPECT_EQ(info.FileName(), "");
}

TEST(FileInfo, CancelFlagStopsALoad) {
    TDocInfo info;
    vcl::TMemoryStream source;
    std::int32_t cancel = 1;
    try {
        info.LoadFromStream(source, &cancel);
        FAIL() << "no error";
    } catch (const EZemFileInfoCancelError& e) {
        EXPECT_STREQ(e.what(), "Cancel requested");
    }
    cancel = 0;
    EXPECT_NO_THROW(info.LoadFromStream(source, &cancel));
}

TEST(FileInfo, ByteOrderHelpers) {
    EXPECT_EQ(TZemFileInfo::SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(TZemFileInfo::SwapBytes32(0x12345678u), 0x78563412u);
    std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    TZemFileInfo::ReverseBytes(bytes, 5);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[4], 1);
    TZemFileInfo::ReverseBytes(bytes, 0);
    EXPECT_EQ(bytes[0], 5);
}

std::string ContentOfSize(std::int64_t size) {
    std::string content(static_cast<std::size_t>(size), '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return content;
}

TEST(TempFileFileInfo, ContentFileIsDeletedWithTheObject) {
    std::string name;
    const std::string content = ContentOfSize(TZemTempFileFileInfo::kContentInMemoryBytes + 10);
    {
        TTempInfo info;
        info.content = content;
        vcl::TMemoryStream source;
        info.LoadFromStream(source, nullptr);
        name = info.TempFileName();
        ASSERT_FALSE(name.empty());
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, static_cast<off_t>(content.size()));
        EXPECT_EQ(info.GetContentText(), content);
    }
    struct stat st {};
    EXPECT_NE(stat(name.c_str(), &st), 0);
}

// Content up to the limit stays in memory; past it, everything written so far moves into the
// file and the content reads back whole either way.
TEST(TempFileFileInfo, ContentMovesToTheFileOnlyPastTheLimit) {
    const std::int64_t limit = TZemTempFileFileInfo::kContentInMemoryBytes;
    const struct {
        std::int64_t size;
        bool inFile;
    } rows[] = {
        {4, false}, {limit - 1, false}, {limit, false}, {limit + 1, true}, {3 * limit + 17, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        TTempInfo info;
        info.content = ContentOfSize(row.size);
        vcl::TMemoryStream source;
        info.LoadFromStream(source, nullptr);
        EXPECT_EQ(!info.TempFileName().empty(), row.inFile);
        vcl::TStream& stream = info.GetContentStream();
        EXPECT_EQ(stream.GetSize(), row.size);
        EXPECT_EQ(stream.GetPosition(), row.size);
        EXPECT_EQ(info.GetContentText(), info.content);
        // A write after a seek back lands where the position says, in memory or in the file.
        stream.SetPosition(1);
        stream.WriteBuffer("XY", 2);
        std::string expected = info.content;
        expected.replace(1, 2, "XY");
        EXPECT_EQ(info.GetContentText(), expected);
        EXPECT_EQ(stream.GetSize(), row.size);
    }
}

TEST(TempFileFileInfo, WithoutContentNothingIsMade) {
    TTempInfo info;
    EXPECT_EQ(info.TempFileName(), "");
}

}  // namespace
}  // namespace Readers
