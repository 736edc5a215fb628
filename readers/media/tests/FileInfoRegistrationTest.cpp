#include "readers/media/FileInfoRegistration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "Zem/ZemRegistry.h"
#include "appconfig/GuidText.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"
#include "vcl/StreamAdapter.h"
#include "vreltest/SettingsSandbox.h"

namespace Readers {
namespace {

std::string MediaFixture(const std::string& name) {
    std::ifstream in(std::string(VREL_TESTDATA_DIR) + "/media/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<vcl::TMemoryStream> StreamOf(const std::string& bytes) {
    auto stream = std::make_unique<vcl::TMemoryStream>();
    if (!bytes.empty()) {
        stream->WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    stream->SetPosition(0);
    return stream;
}

std::string Value(const TPropertyPairs& pairs, const std::string& name) {
    for (const auto& [key, value] : pairs) {
        if (key == name) {
            return value;
        }
    }
    return "<none>";
}

// An extractor of a given kind whose text and properties the test sets.
class FakeExtractor : public TZemFileInfo {
public:
    FakeExtractor(TZemFileInfoKind kind, std::string extension, TPropertyPairs properties,
                  std::string text)
        : m_kind(kind),
          m_extension(std::move(extension)),
          m_properties(std::move(properties)),
          m_text(std::move(text)) {
        SetContentIsUnicode(false);
    }
    std::string ClassName() const override { return "Fake" + m_extension; }
    TZemFileInfoKind GetKind() const override { return m_kind; }
    void RegisterExtensions(std::vector<std::string>& extensions) const override {
        extensions.push_back(m_extension);
    }
    void LoadFromStream(vcl::TStream&, const std::int32_t*) override {
        for (const auto& [name, value] : m_properties) {
            GetProperties().SetValue(name, value);
        }
        if (!m_text.empty()) {
            GetContentStream().WriteBuffer(m_text.data(), static_cast<std::int32_t>(m_text.size()));
        }
    }

protected:
    std::unique_ptr<TZemFileInfo> NewInstance() const override {
        return std::make_unique<FakeExtractor>(m_kind, m_extension, m_properties, m_text);
    }

private:
    TZemFileInfoKind m_kind;
    std::string m_extension;
    TPropertyPairs m_properties;
    std::string m_text;
};

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetAnsiCodePageOverride(1252);
        m_settings = std::make_unique<vreltest::SettingsSandbox>("registration");
        m_folder = m_settings->RegistryFolder();
    }
    void TearDown() override { m_settings.reset(); }
    void WritePlugInValue(const std::string& name, const std::string& value) {
        Zem::TZemRegistry registry(platform::registry::HKEY_LOCAL_MACHINE,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(ExtractorPlugInsKey(), true);
        registry.WriteString(name, value);
    }
    void Register(TZemFileInfoRepository& repository) {
        RegisterFileInfoReaders(repository, [](TZemFileInfoRepository& r) {
            r.Register(std::make_unique<FakeExtractor>(TZemFileInfoKind::fikDocument, ".htm",
                                                       TPropertyPairs{{"Title", "Page"}},
                                                       "html text"));
            r.Register(std::make_unique<FakeExtractor>(TZemFileInfoKind::fikDocument, ".doc",
                                                       TPropertyPairs{}, "word text"));
            r.Register(std::make_unique<FakeExtractor>(TZemFileInfoKind::fikDocument, ".txt",
                                                       TPropertyPairs{}, "plain text"));
        });
    }
    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_folder;
};

constexpr char kClsid[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

TEST_F(RegistrationTest, MediaReadersAndPlugInsInTheirOrder) {
    WritePlugInValue(".xyz", kClsid);
    WritePlugInValue(".doc", kClsid);         // the document reader keeps ".doc"
    WritePlugInValue("abc", kClsid);          // not an extension
    WritePlugInValue(".bad", "not a clsid");  // skipped; the others still count
    TZemFileInfoRepository repository;
    Register(repository);
    const std::pair<const char*, const char*> expected[] = {
        {".avi", "TZemFileInfoVideoAvi"},
        {".wmv", "TZemFileInfoVideoAsf"},
        {".mpv2", "TZemFileInfoVideoMpeg"},
        {".mov", "TZemFileInfoVideoMpeg4"},
        {".mp3", "TZemFileInfoAudioMpeg"},
        {".aac", "TZemFileInfoAudioMpeg4"},
        {".ogg", "TZemFileInfoAudioVorbis"},
        {".wav", "TZemFileInfoAudioWav"},
        {".wma", "TZemFileInfoAudioWma"},
        {".gif", "TZemFileInfoImageGif"},
        {".JPEG", "TZemFileInfoImageJpeg"},
        {".png", "TZemFileInfoImagePng"},
        {".bmp", "TZemFileInfoImageBmp"},
        {".tiff", "TZemFileInfoImageTiff"},
        {".doc", "Fake.doc"},
        {".xyz", "TZemFileInfoPlugIn"},
    };
    for (const auto& [extension, className] : expected) {
        auto extractor = repository.CreateFileInfo(extension);
        ASSERT_NE(extractor, nullptr) << extension;
        EXPECT_EQ(extractor->ClassName(), className) << extension;
    }
    EXPECT_EQ(repository.CreateFileInfo(".bad"), nullptr);
    EXPECT_EQ(repository.CreateFileInfo("abc"), nullptr);
    EXPECT_EQ(repository.CreateFileInfo(".xyz")->GetKind(), TZemFileInfoKind::fikDocument);
}

TEST_F(RegistrationTest, MediaReaderThroughTheRepository) {
    TZemFileInfoRepository repository;
    Register(repository);
    auto mp3 = repository.CreateFileInfo(".mp3");
    auto stream = StreamOf(MediaFixture("id3v23.mp3"));
    mp3->LoadFromStream(*stream, nullptr);
    std::string value;
    ASSERT_TRUE(mp3->GetProperties().TryGetValue("Title", value));
    EXPECT_EQ(value, "Title 23");  // ffprobe's TAG:title

    const std::int32_t cancel = 1;
    auto cancelled = repository.CreateFileInfo(".mpg");
    auto video = StreamOf(MediaFixture("clip1.mpg"));
    EXPECT_THROW(cancelled->LoadFromStream(*video, &cancel), EZemFileInfoCancelError);

    auto broken = repository.CreateFileInfo(".avi");
    auto junk = StreamOf("RIFX not an avi at all");
    EXPECT_THROW(broken->LoadFromStream(*junk, nullptr), EZemFileInfoBadFormatError);
}

// A plug-in object of the test: its text, as UTF-16 or not.
class FakePlugIn final : public ITalvorenDesktopSearchFileExtractor {
public:
    virtual ~FakePlugIn() = default;
    static inline std::u16string lastUri;
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        if (iid == IID_ITalvorenDesktopSearchFileExtractor || iid == platform::IID_IUnknown) {
            *object = static_cast<ITalvorenDesktopSearchFileExtractor*>(this);
            AddRef();
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override {
        const std::uint32_t refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }
    platform::HRESULT LoadURI(const std::u16string& uri) override {
        lastUri = uri;
        return uri.find(u"fail") == std::u16string::npos ? platform::S_OK : platform::E_FAIL;
    }
    platform::HRESULT GetContentStream(platform::IUnknown** stream) override {
        auto* memory = new vcl::TMemoryStream();
        memory->WriteBuffer("h\0i\0", 4);
        auto* adapter = new vcl::TStreamAdapter(memory, vcl::TStreamOwnership::soOwned);
        adapter->AddRef();  // the caller's reference
        *stream = adapter;
        return platform::S_OK;
    }
    platform::HRESULT get_IsContentUnicode(std::int16_t* value) override {
        *value = -1;
        return platform::S_OK;
    }

private:
    std::atomic<std::uint32_t> m_refs{1};
};

TEST_F(RegistrationTest, PlugInReadsTheFileItself) {
    platform::GUID clsid{};
    ASSERT_TRUE(App::TextToGuid(kClsid, clsid));
    TZemFileInfoPlugIn plugIn(clsid, ".xyz");
    EXPECT_THROW(plugIn.GetContentStream(), EZemFileInfoPlugInError);  // "Plug-in unavailable"
    try {
        plugIn.LoadFromFile("/data/report.xyz", nullptr);
        FAIL() << "no class is registered";
    } catch (const EZemFileInfoPlugInError& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Exception caught in FExtractor.LoadURI\r\nExt:   .xyz\r\nCLSID: ") +
                      kClsid + "\r\n");
    }
    RegisterExtractorClass(clsid, [] { return new FakePlugIn(); });
    plugIn.LoadFromFile("/data/r\xc3\xa9port.xyz", nullptr);
    EXPECT_EQ(FakePlugIn::lastUri, u"/data/réport.xyz");
    vcl::TStream& content = plugIn.GetContentStream();
    EXPECT_TRUE(plugIn.ContentIsUnicode());
    EXPECT_EQ(content.GetSize(), 4);
    content.SetPosition(0);
    char bytes[4] = {};
    EXPECT_EQ(content.Read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string("h\0i\0", 4));
    EXPECT_THROW(plugIn.LoadFromFile("/data/fail.xyz", nullptr), EZemFileInfoPlugInError);
    auto stream = StreamOf("x");
    EXPECT_THROW(plugIn.LoadFromStream(*stream, nullptr), EZemFileInfoPlugInError);
    UnregisterExtractorClass(clsid);
}

class AttachmentTest : public RegistrationTest {
protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        Register(m_repository);
        m_repository.Register(std::make_unique<FakeExtractor>(
            TZemFileInfoKind::fikVideo, ".vid",
            TPropertyPairs{{"Duration", "12.5"}, {"Width", "320"}, {"Title", "Clip"}}, ""));
        m_repository.Register(
            std::make_unique<FakeExtractor>(TZemFileInfoKind::fikImage, ".tiny",
                                            TPropertyPairs{{"Height", "8"}, {"Width", "64"}}, ""));
    }
    std::int32_t Extract(const std::string& bytes, const std::string& extension,
                         bool htmlFallback = false, const std::int32_t* cancel = nullptr) {
        auto stream = StreamOf(bytes);
        m_sunk.clear();
        return ExtractAttachmentContent(
            [this](std::unique_ptr<TZemFileInfo> e) { m_sunk.push_back(std::move(e)); }, *stream,
            extension, cancel, htmlFallback, m_out, m_options, m_repository);
    }
    TZemFileInfoRepository m_repository;
    TAttachmentOptions m_options;
    TPropertyPairs m_out;
    std::vector<std::unique_ptr<TZemFileInfo>> m_sunk;
};

TEST_F(AttachmentTest, MusicGivesContentAndProperties) {
    EXPECT_EQ(Extract(MediaFixture("id3v23.mp3"), ".mp3"), arDone);
    EXPECT_EQ(Value(m_out, "Album"), "Album 23");
    EXPECT_EQ(Value(m_out, "Artist"), "Artist 23");
    EXPECT_EQ(Value(m_out, "Genre"), "Rock");
    EXPECT_EQ(Value(m_out, "Title"), "Title 23");
    EXPECT_NE(Value(m_out, "Duration"), "<none>");
    EXPECT_NE(Value(m_out, "Content"), "<none>");
    EXPECT_TRUE(m_sunk.empty());
}

// Fault: a rejecting filter stopped the copying but the item was still indexed.
TEST_F(AttachmentTest, ShortMusicIsRejectedWhenAskedFor) {
    m_options.skipShortAudio = true;
    EXPECT_EQ(Extract(MediaFixture("id3v23.mp3"), ".mp3"), arRejected);  // 2 seconds
    EXPECT_TRUE(m_out.empty());
    m_options.skipSmallPicture = true;
    EXPECT_EQ(Extract("", ".tiny"), arRejected);
    EXPECT_EQ(Extract(MediaFixture("plain.jpg"), ".jpg"), arDone);  // 64 x 48
    EXPECT_EQ(Value(m_out, "Width"), "64");
}

TEST_F(AttachmentTest, VideoDurationInWholeSeconds) {
    EXPECT_EQ(Extract("", ".vid"), arDone);
    EXPECT_EQ(Value(m_out, "Duration"), "12");
    EXPECT_EQ(Value(m_out, "Width"), "320");
    EXPECT_EQ(Value(m_out, "Title"), "Clip");
}

TEST_F(AttachmentTest, DocumentsGoToTheKeywordSources) {
    EXPECT_EQ(Extract("<p>x</p>", ".unknown", true), arDone);
    ASSERT_EQ(m_sunk.size(), 1u);
    EXPECT_EQ(m_sunk[0]->GetContentText(), "html text");
    EXPECT_EQ(Value(m_out, "Title"), "Page");
    EXPECT_EQ(Extract("x", ".unknown", false), arNoExtractor);
    EXPECT_EQ(Extract("x", ""), arNoExtractor);
    m_options.indexAsText = true;
    EXPECT_EQ(Extract("x", ".log"), arDone);
    ASSERT_EQ(m_sunk.size(), 1u);
    EXPECT_EQ(m_sunk[0]->GetContentText(), "plain text");
}

TEST_F(AttachmentTest, LimitsAndCancel) {
    m_options.maxContentIndexingFileSize = 1;
    EXPECT_EQ(Extract(std::string((1 << 20) + 1, 'x'), ".doc"), arTooLarge);
    EXPECT_TRUE(m_out.empty());
    EXPECT_EQ(Extract(std::string(1 << 20, 'x'), ".doc"), arDone);
    // Music is no document: no size limit.
    EXPECT_EQ(Extract(MediaFixture("id3v23.mp3"), ".mp3"), arDone);
    const std::int32_t cancel = 1;
    EXPECT_EQ(Extract("x", ".doc", false, &cancel), arCancelled);
    EXPECT_TRUE(m_out.empty());
    // A plug-in never reads an attachment.
    WritePlugInValue(".xyz", kClsid);
    TZemFileInfoRepository withPlugIns;
    Register(withPlugIns);
    auto stream = StreamOf("x");
    EXPECT_EQ(ExtractAttachmentContent({}, *stream, ".xyz", nullptr, false, m_out, m_options,
                                       withPlugIns),
              arNoExtractor);
}

}  // namespace
}  // namespace Readers
