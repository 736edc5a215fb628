#include "integration/ComponentRegistration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "configtest/ConfigTestFolder.h"
#include "platform/SafeArray.h"

namespace Integration {
namespace {

namespace reg = platform::registry;
using crawlers::plugins::TGDSPluginInfoList;

constexpr char kPlugin[] = "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}";
constexpr char kUnregistered[] = "{11111111-2222-3333-4444-555555555555}";
constexpr char kProgId[] = "Acme.Indexer";

class TFakeProvider : public TComponentRegisterProvider {
public:
    bool IsServiceComponent(const std::string& classId) override {
        return serviceComponents.count(classId) != 0;
    }
    bool ConfirmInstall(const std::string&, const std::string& text) override {
        questions.push_back(text);
        return accept;
    }
    std::set<std::string> serviceComponents;
    std::vector<std::string> questions;
    bool accept = true;
};

// An array of alternating names and values as a plug-in hands it over.
class TDescription {
public:
    explicit TDescription(const std::vector<const char16_t*>& entries, bool lastIsNumber = false) {
        platform::SAFEARRAYBOUND bound{static_cast<std::uint32_t>(entries.size()), 0};
        m_array = platform::SafeArrayCreate(platform::VT_VARIANT, 1, &bound);
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(entries.size()); ++i) {
            platform::VARIANT element;
            platform::VariantInit(&element);
            if (lastIsNumber && i + 1 == static_cast<std::int32_t>(entries.size())) {
                element.vt = platform::VT_I4;
                element.lVal = 7;
            } else {
                element.vt = platform::VT_BSTR;
                element.bstrVal = platform::SysAllocString(entries[i]);
            }
            platform::SafeArrayPutElement(m_array, &i, &element);
            platform::VariantClear(&element);
        }
        platform::VariantInit(&value);
        value.vt = platform::VT_ARRAY | platform::VT_VARIANT;
        value.byref = m_array;
    }
    ~TDescription() { platform::SafeArrayDestroy(m_array); }
    TDescription(const TDescription&) = delete;
    TDescription& operator=(const TDescription&) = delete;
    platform::VARIANT value;

private:
    platform::SAFEARRAY* m_array;
};

TDescription GoodDescription() {
    return TDescription(
        {u"Title", u"Acme notes", u"Description", u"Notes files", u"Icon", u"acme.ico"});
}

class ComponentRegistrationTest : public App::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        const std::string server = m_root + "acme.so";
        std::ofstream(server) << "plug-in";
        Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_ALL_ACCESS);
        classes.OpenKey(std::string("\\CLSID\\") + kPlugin + "\\InprocServer32", true);
        classes.WriteString("", server);
        classes.OpenKey(std::string("\\") + kProgId + "\\CLSID", true);
        classes.WriteString("", kPlugin);
        // A class whose server file is gone.
        classes.OpenKey(std::string("\\CLSID\\") + kUnregistered + "\\InprocServer32", true);
        classes.WriteString("", m_root + "gone.so");
    }
    // The components the program's plug-in host reads from the bridge key.
    static std::vector<std::string> HostedComponents() {
        TGDSPluginInfoList list(reg::HKEY_CURRENT_USER,
                                App::GetBaseRegistryKey() + "\\PluginBridge\\Google");
        list.Load();
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            ids.push_back(list[i].ClassID);
        }
        return ids;
    }
    static std::int32_t ResultOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const EComponentRegistrarError& error) {
            return error.Result();
        }
        return 0;
    }
    TFakeProvider m_provider;
};

TEST_F(ComponentRegistrationTest, AnAcceptedPluginIsRecordedWhereTheHostReadsIt) {
    struct Case {
        const char* name;
        std::string argument;
    };
    const std::string lower = "{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}";
    const Case cases[] = {
        {"class id", kPlugin}, {"lower-case class id", lower}, {"ProgID", kProgId}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        m_provider.questions.clear();
        auto bridge = CreateComponentRegisterBridge(m_provider);
        TDescription description = GoodDescription();
        auto registration = bridge->RegisterComponent(row.argument, description.value);
        ASSERT_NE(registration, nullptr);
        ASSERT_EQ(m_provider.questions.size(), 1u);
        EXPECT_NE(m_provider.questions[0].find("Acme notes - (Notes files)"), std::string::npos);
        EXPECT_EQ(HostedComponents(), std::vector<std::string>{kPlugin});
        auto stored = crawlers::plugins::TGDSPluginInfo::Create(
            kPlugin, reg::HKEY_CURRENT_USER, "\\" + App::GetGooglePluginBridgeRegistryKey(), true);
        EXPECT_EQ(stored->Title, u"Acme notes");
        EXPECT_EQ(stored->Description, u"Notes files");
        EXPECT_EQ(stored->Icon, u"acme.ico");
        EXPECT_TRUE(stored->Enabled);
        EXPECT_EQ(stored->Status, 0);
        bridge->UnregisterComponent(row.argument);
        EXPECT_TRUE(HostedComponents().empty());
    }
}

TEST_F(ComponentRegistrationTest, RefusedRegistrationsLeaveNoTrace) {
    struct Case {
        const char* name;
        std::string argument;
        int description;  // 0 good, 1 odd count, 2 a number, 3 no array
        bool serviceKnows;
        bool accept;
        std::int32_t result;
        bool asked;
    };
    const Case cases[] = {
        {"server file gone", kUnregistered, 0, false, true, kInvalidClassString, false},
        {"unknown ProgID", "Acme.Missing", 0, false, true, kInvalidClassString, false},
        {"ProgID naming another key", std::string(kProgId) + "\\..", 0, false, true,
         kInvalidClassString, false},
        {"empty text", "", 0, false, true, kInvalidClassString, false},
        {"known to the service", kPlugin, 0, true, true, kComponentAlreadyRegistered, false},
        {"odd description", kPlugin, 1, false, true, kInvalidArgument, false},
        {"non-text entry", kPlugin, 2, false, true, kInvalidArgument, false},
        {"no array", kPlugin, 3, false, true, kInvalidArgument, false},
        {"declined", kPlugin, 0, false, false, kCancelledByUser, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        m_provider.questions.clear();
        m_provider.serviceComponents.clear();
        if (row.serviceKnows) {
            m_provider.serviceComponents.insert(kPlugin);
        }
        m_provider.accept = row.accept;
        auto bridge = CreateComponentRegisterBridge(m_provider);
        TDescription good = GoodDescription();
        TDescription odd({u"Title", u"Acme notes", u"Icon"});
        TDescription number({u"Title", u"Acme notes", u"Status", u"x"}, true);
        platform::VARIANT empty;
        platform::VariantInit(&empty);
        const platform::VARIANT* descriptions[] = {&good.value, &odd.value, &number.value, &empty};
        EXPECT_EQ(ResultOf([&] {
                      bridge->RegisterComponent(row.argument, *descriptions[row.description]);
                  }),
                  row.result);
        EXPECT_EQ(m_provider.questions.size(), row.asked ? 1u : 0u);
        EXPECT_TRUE(HostedComponents().empty());
    }
}

TEST_F(ComponentRegistrationTest, ASecondRegistrationOfAComponentIsRefused) {
    auto bridge = CreateComponentRegisterBridge(m_provider);
    TDescription description = GoodDescription();
    bridge->RegisterComponent(kPlugin, description.value);
    EXPECT_EQ(ResultOf([&] { bridge->RegisterComponent(kProgId, description.value); }),
              kComponentAlreadyRegistered);
    EXPECT_EQ(m_provider.questions.size(), 1u);
}

TEST_F(ComponentRegistrationTest, ExtensionsAreAddedOnceEach) {
    auto bridge = CreateComponentRegisterBridge(m_provider);
    TDescription description = GoodDescription();
    auto registration = bridge->RegisterComponent(kPlugin, description.value);
    registration->RegisterExtension(u"acn");
    registration->RegisterExtension(u"acx");
    std::string message;
    try {
        registration->RegisterExtension(u"ACN");
        ADD_FAILURE() << "a second registration of an extension was accepted";
    } catch (const EComponentRegistrarError& error) {
        EXPECT_EQ(error.Result(), kExtensionAlreadyRegistered);
        message = error.Message();
    }
    EXPECT_NE(message.find("ACN"), std::string::npos);
    EXPECT_EQ(ResultOf([&] { registration->RegisterExtension(u""); }), kInvalidArgument);
    auto stored = crawlers::plugins::TGDSPluginInfo::Create(
        kPlugin, reg::HKEY_CURRENT_USER, "\\" + App::GetGooglePluginBridgeRegistryKey(), true);
    EXPECT_EQ(stored->Extensions, (std::vector<std::u16string>{u"acn", u"acx"}));
}

TEST_F(ComponentRegistrationTest, UnregisteringAnUnknownComponentFails) {
    auto bridge = CreateComponentRegisterBridge(m_provider);
    EXPECT_EQ(ResultOf([&] { bridge->UnregisterComponent(kPlugin); }), kComponentNotRegistered);
    // Without the server check a class id whose server is gone is still a class id.
    EXPECT_EQ(ResultOf([&] { bridge->UnregisterComponent(kUnregistered); }),
              kComponentNotRegistered);
    EXPECT_EQ(ResultOf([&] { bridge->UnregisterComponent("not a class"); }), kInvalidClassString);
}

TEST_F(ComponentRegistrationTest, WithoutTheServiceTheQuestionIsDeclinedOffscreen) {
    auto bridge = CreateComponentRegisterBridge();
    TDescription description = GoodDescription();
    EXPECT_EQ(ResultOf([&] { bridge->RegisterComponent(kPlugin, description.value); }),
              kCancelledByUser);
    // The service's component list is the registry store's.
    Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    user.OpenKey(std::string(crawlers::plugins::kGDSComponentsKey) + "\\" + kPlugin, true);
    EXPECT_EQ(ResultOf([&] { bridge->RegisterComponent(kPlugin, description.value); }),
              kComponentAlreadyRegistered);
    EXPECT_TRUE(HostedComponents().empty());
}

}  // namespace
}  // namespace Integration
