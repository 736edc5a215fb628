// The plug-in bridge with a real plug-in library loaded from a test folder.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PluginRegistryTest.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"
#include "plugins/GDSPluginBridge.h"
#include "readers/FileInfo.h"
#include "readers/extractors/ConversionTools.h"

namespace crawlers::plugins {
namespace {

constexpr char kClassID[] = "{6A1D3C52-0F43-4C1B-9E2A-5B7D8C9E0F11}";
constexpr char kProgramKey[] = "\\Software\\Talvoren\\Desktop Search";

// A text extractor registered before the plug-ins, as the built-in ones are.
class TBuiltInText : public Readers::TZemFileInfo {
public:
    std::string ClassName() const override { return "TBuiltInText"; }
    Readers::TZemFileInfoKind GetKind() const override {
        return Readers::TZemFileInfoKind::fikDocument;
    }
    void RegisterExtensions(std::vector<std::string>& extensions) const override {
        extensions.push_back(".txt");
    }
    void LoadFromStream(vcl::TStream&, const std::int32_t*) override {}

protected:
    std::unique_ptr<Readers::TZemFileInfo> NewInstance() const override {
        return std::make_unique<TBuiltInText>();
    }
};

class GDSPluginBridgeTest : public testing::PluginRegistryTest {
protected:
    void SetUp() override {
        PluginRegistryTest::SetUp();
        platform::SetAnsiCodePageOverride(1252);
        RegisterClass(kClassID, "libTextPlugin.so");
        AddComponent(kGDSComponentsKey, kClassID, true, {u"note", u"txt"});
    }
    static void RegisterClass(const std::string& classID, const std::string& library) {
        Zem::TZemRegistry classes(platform::registry::HKEY_CLASSES_ROOT,
                                  platform::registry::KEY_ALL_ACCESS);
        classes.OpenKey("\\CLSID\\" + classID + "\\InprocServer32", true);
        classes.WriteString("", library);
    }
    static void AddComponent(const std::string& baseKey, const std::string& classID, bool enabled,
                             std::vector<std::u16string> extensions) {
        TGDSPluginInfo info(classID, platform::registry::HKEY_CURRENT_USER, baseKey);
        info.Title = u"Notes";
        info.Enabled = enabled;
        info.Extensions = std::move(extensions);
        info.Save();
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = m_folder + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::unique_ptr<Readers::TZemFileInfo> Extractor(const std::string& extension = ".note") {
        auto extractor = m_repository.CreateFileInfo(extension);
        EXPECT_NE(extractor, nullptr);
        return extractor;
    }
    int Register(bool useBridge = true) {
        return RegisterGDSPlugins(m_repository, useBridge, VREL_TEST_PLUGIN_FOLDER, kProgramKey);
    }

    Readers::TZemFileInfoRepository m_repository;
};

TEST_F(GDSPluginBridgeTest, PluginTextFileEventBecomesTheDocumentText) {
    ASSERT_EQ(Register(), 1);
    auto extractor = Extractor();
    EXPECT_EQ(extractor->ClassName(), "TZemFileInfoGDSPluginBridge");
    const std::string path = WriteFile("meeting.note", "agenda for tuesday");
    extractor->LoadFromFile(path, nullptr);
    // In the system code page (1252 here).
    EXPECT_EQ(extractor->GetProperties().GetValue("Title"), "Plug-in titl\xE9");
    EXPECT_EQ(extractor->GetProperties().GetValue("Author"), "Plug-in author");
    vcl::TStream& content = extractor->GetContentStream();
    EXPECT_TRUE(extractor->ContentIsUnicode());
    ASSERT_EQ(content.GetSize(), 2 * 18);
    std::u16string text(18, u'\0');
    content.ReadBuffer(text.data(), 36);
    EXPECT_EQ(text, u"agenda for tuesday");
}

TEST_F(GDSPluginBridgeTest, PlainTextInCapitalsIsReadInPlaceAndTheStreamIsReadOnly) {
    ASSERT_EQ(Register(), 1);
    auto extractor = Extractor();
    const std::string path = WriteFile("upper.note", std::string(2000, 'x'));
    extractor->LoadFromFile(path, nullptr);
    vcl::TStream& content = extractor->GetContentStream();
    EXPECT_EQ(content.GetSize(), 4000);
    auto* fixed = dynamic_cast<TFixedReadOnlyMemoryStream*>(&content);
    ASSERT_NE(fixed, nullptr);
    const auto event = static_cast<TZemFileInfoGDSPluginBridge&>(*extractor).ReceivedEvent();
    EXPECT_EQ(fixed->Memory(), event->FindSentProperty(u"content")->Text.data());
    EXPECT_THROW(content.Write("a", 1), EFixedMemoryStreamError);
    EXPECT_THROW(content.SetSize(1), EFixedMemoryStreamError);
}

TEST_F(GDSPluginBridgeTest, HtmlContentIsConvertedToText) {
    Readers::GetConversionTools().SetLibraryFolder(VREL_LIBRARY_FOLDER);
    ASSERT_EQ(Register(), 1);
    auto extractor = Extractor();
    extractor->LoadFromFile(
        WriteFile("page-html.note", "<html><body><p>Hello <b>plug-in</b></p></body></html>"),
        nullptr);
    vcl::TStream& content = extractor->GetContentStream();
    std::u16string text(static_cast<std::size_t>(content.GetSize() / 2), u'\0');
    content.ReadBuffer(text.data(), static_cast<std::int32_t>(text.size() * 2));
    EXPECT_NE(text.find(u"Hello plug-in"), std::u16string::npos);
    EXPECT_EQ(text.find(u"<b>"), std::u16string::npos);
}

TEST_F(GDSPluginBridgeTest, EventsThatDoNotDescribeTheFileAreIgnored) {
    ASSERT_EQ(Register(), 1);
    for (const char* name : {"media.note", "other.note"}) {
        SCOPED_TRACE(name);
        auto extractor = Extractor();
        const std::string path = WriteFile(name, "text");
        try {
            extractor->LoadFromFile(path, nullptr);
            ADD_FAILURE() << "loaded";
        } catch (const Readers::EZemFileInfoBadFormatError& error) {
            EXPECT_EQ(error.Message(), "No event received.");
        }
    }
}

TEST_F(GDSPluginBridgeTest, EventSentByThePluginAfterItsCallIsRefused) {
    ASSERT_EQ(Register(), 1);
    // The bridge never unloads a plug-in (its thread still runs); opened here to reach the
    // plug-in's own test export.
    void* handle = ::dlopen((std::string(VREL_TEST_PLUGIN_FOLDER) + "/libTextPlugin.so").c_str(),
                            RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    const auto sendLate =
        reinterpret_cast<std::int32_t (*)()>(::dlsym(handle, "TextPluginSendLate"));
    ASSERT_NE(sendLate, nullptr);
    {
        auto extractor = Extractor();
        EXPECT_THROW(extractor->LoadFromFile(WriteFile("late.note", "x"), nullptr),
                     Readers::EZemFileInfoBadFormatError);
    }
    // The factory and the extractor are gone: the plug-in's thread holds a dead handle.
    EXPECT_EQ(sendLate(), platform::E_POINTER);
    ::dlclose(handle);
}

TEST_F(GDSPluginBridgeTest, SecondAcceptableEventReplacesTheFirst) {
    ASSERT_EQ(Register(), 1);
    auto extractor = Extractor();
    extractor->LoadFromFile(WriteFile("twice.note", "first event"), nullptr);
    EXPECT_EQ(extractor->GetContentStream().GetSize(), 2 * 12);
    const auto event = static_cast<TZemFileInfoGDSPluginBridge&>(*extractor).ReceivedEvent();
    EXPECT_EQ(&event->Schema(), &TGDSFileEventSchema);
}

TEST_F(GDSPluginBridgeTest, FailingPluginIsABadFormatError) {
    ASSERT_EQ(Register(), 1);
    auto extractor = Extractor();
    EXPECT_THROW(extractor->LoadFromFile(WriteFile("fail.note", "x"), nullptr),
                 Readers::EZemFileInfoBadFormatError);
    vcl::TMemoryStream stream;
    EXPECT_THROW(extractor->LoadFromStream(stream, nullptr), EZemFileInfoGDSPluginBridgeError);
}

TEST_F(GDSPluginBridgeTest, RegistrationFollowsTheOptionStateAndEarlierExtractors) {
    EXPECT_EQ(Register(false), 0);
    EXPECT_EQ(m_repository.CreateFileInfo(".note"), nullptr);

    m_repository.Register(std::make_unique<TBuiltInText>());
    // A disabled component, one whose library is outside the folder, one whose library is
    // missing and one without a class registration are skipped; the program's own key counts.
    AddComponent(kGDSComponentsKey, "{00000000-0000-0000-0000-000000000001}", false, {u"off"});
    RegisterClass("{00000000-0000-0000-0000-000000000002}", "../libTextPlugin.so");
    AddComponent(kGDSComponentsKey, "{00000000-0000-0000-0000-000000000002}", true, {u"esc"});
    RegisterClass("{00000000-0000-0000-0000-000000000003}", "libMissing.so");
    AddComponent(kGDSComponentsKey, "{00000000-0000-0000-0000-000000000003}", true, {u"gone"});
    AddComponent(kGDSComponentsKey, "{00000000-0000-0000-0000-000000000004}", true, {u"unreg"});
    AddComponent(std::string(kProgramKey) + "\\PluginBridge\\Google", kClassID, true, {u"memo"});
    EXPECT_EQ(Register(), 2);
    EXPECT_EQ(Extractor(".txt")->ClassName(), "TBuiltInText");
    EXPECT_EQ(Extractor(".memo")->ClassName(), "TZemFileInfoGDSPluginBridge");
    for (const char* extension : {".off", ".esc", ".gone", ".unreg"}) {
        EXPECT_EQ(m_repository.CreateFileInfo(extension), nullptr) << extension;
    }
}

TEST_F(GDSPluginBridgeTest, IntegrationLibraryIsToldTheOption) {
    const std::string library = std::string(VREL_TEST_PLUGIN_FOLDER) + "/libRegistrar.so";
    // Kept loaded here, so that its counts survive the bridge's unloading.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    const auto calls =
        reinterpret_cast<std::int32_t (*)(std::int32_t)>(::dlsym(handle, "RegistrarCalls"));
    ASSERT_NE(calls, nullptr);
    std::filesystem::create_directories(m_folder + "Branding");
    App::SetBrandingFolderForTesting(m_folder + "Branding/");
    EXPECT_FALSE(UpdateComponentRegistrar(true));  // no library named, none beside the program
    std::ofstream(m_folder + "Branding/branding.ini")
        << "[ApplicationCore]\nBrandingIntegrationLibname=" << library << "\n";
    EXPECT_TRUE(UpdateComponentRegistrar(false));
    EXPECT_EQ(calls(0), 1);
    EXPECT_EQ(calls(1), 0);
    EXPECT_TRUE(UpdateComponentRegistrar(true));
    EXPECT_EQ(calls(1), 1);
    std::ofstream(m_folder + "Branding/branding.ini")
        << "[ApplicationCore]\nBrandingIntegrationLibname=libNoSuchIntegration.so\n";
    EXPECT_FALSE(UpdateComponentRegistrar(true));
    App::SetBrandingFolderForTesting("");
    ::dlclose(handle);
}

}  // namespace
}  // namespace crawlers::plugins
