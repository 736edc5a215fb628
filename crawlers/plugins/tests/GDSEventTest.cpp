// Events and factories as a plug-in sees them: through the host's C table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PluginRegistryTest.h"
#include "Zem/ZemRegistry.h"
#include "platform/RegistryStore.h"
#include "plugins/GDSEvent.h"

namespace crawlers::plugins {
namespace {

constexpr char16_t kClassID[] = u"{6A1D3C52-0F43-4C1B-9E2A-5B7D8C9E0F11}";

const std::uint16_t* U(const std::u16string& text) {
    return reinterpret_cast<const std::uint16_t*>(text.data());
}

GDSValue Text(const std::u16string& text) {
    GDSValue value{};
    value.type = GDS_VALUE_TEXT;
    value.length = static_cast<std::uint32_t>(text.size());
    value.u.text = U(text);
    return value;
}

GDSValue Integer(std::int64_t number) {
    GDSValue value{};
    value.type = GDS_VALUE_I8;
    value.u.i8 = number;
    return value;
}

GDSValue Date(double date) {
    GDSValue value{};
    value.type = GDS_VALUE_DATE;
    value.u.r8 = date;
    return value;
}

std::u16string LastMessage(const GDSHostApi* api) {
    std::vector<std::uint16_t> buffer(256);
    const std::uint32_t length = api->LastErrorMessage(buffer.data(), 256);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

class GDSEventTest : public testing::PluginRegistryTest {
protected:
    void SetUp() override {
        PluginRegistryTest::SetUp();
        Zem::TZemRegistry classes(platform::registry::HKEY_CLASSES_ROOT,
                                  platform::registry::KEY_ALL_ACCESS);
        classes.OpenKey("\\CLSID\\{6A1D3C52-0F43-4C1B-9E2A-5B7D8C9E0F11}\\ProgID", true);
        classes.WriteWideString("", u"Sample.TextIndexer.1");
        m_factory = TGDSEventFactoryImpl::Create(kClassID);
        m_factory->SetOnSend([this](const TGDSEventRef& event, std::uint32_t flags) {
            m_received.push_back(event);
            m_flags.push_back(flags);
        });
    }
    void TearDown() override {
        m_factory.reset();
        PluginRegistryTest::TearDown();
    }

    GDSEvent* NewEvent(const std::u16string& schema, std::int32_t expected = 0) {
        const std::u16string id = kClassID;
        GDSEvent* event = nullptr;
        EXPECT_EQ(
            m_api->CreateEvent(m_factory->Handle(), U(id), static_cast<std::uint32_t>(id.size()),
                               U(schema), static_cast<std::uint32_t>(schema.size()), &event),
            expected);
        return event;
    }
    std::int32_t Add(GDSEvent* event, const std::u16string& name, const GDSValue& value) {
        return m_api->AddProperty(event, U(name), static_cast<std::uint32_t>(name.size()), &value);
    }
    void FillTextFile(GDSEvent* event, bool withTime) {
        ASSERT_EQ(Add(event, u"content", Text(u"hello world")), 0);
        ASSERT_EQ(Add(event, u"format", Text(u"text/plain")), 0);
        ASSERT_EQ(Add(event, u"uri", Text(u"/home/u/a.txt")), 0);
        if (withTime) {
            ASSERT_EQ(Add(event, u"last_modified_time", Date(45000.5)), 0);
        }
    }

    const GDSHostApi* m_api = TGDSEventFactoryImpl::HostApi();
    std::shared_ptr<TGDSEventFactoryImpl> m_factory;
    std::vector<TGDSEventRef> m_received;
    std::vector<std::uint32_t> m_flags;
};

TEST_F(GDSEventTest, TextFileEventWithItsMandatoryPropertiesIsSentToTheReceiver) {
    GDSEvent* event = NewEvent(u"Google.Desktop.TextFile");
    ASSERT_NE(event, nullptr);
    FillTextFile(event, true);
    EXPECT_EQ(m_api->Send(event, 1), 0);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(&m_received[0]->Schema(), &TGDSTextFileEventSchema);
    EXPECT_EQ(m_flags[0], 1u);
    TGDSValue content;
    ASSERT_TRUE(m_received[0]->GetProperty(u"CONTENT", content));
    EXPECT_EQ(content.VarType, platform::VT_BSTR);
    EXPECT_EQ(content.Text, u"hello world");
}

TEST_F(GDSEventTest, MissingMandatoryPropertyFailsTheSend) {
    GDSEvent* event = NewEvent(u"Google.Desktop.TextFile");
    FillTextFile(event, false);
    EXPECT_EQ(m_api->Send(event, 1), platform::E_FAIL);
    EXPECT_EQ(LastMessage(m_api), u"Some mandatory properties are missing.");
    EXPECT_TRUE(m_received.empty());
    // Completed, it sends.
    ASSERT_EQ(Add(event, u"last_modified_time", Date(45000)), 0);
    EXPECT_EQ(m_api->Send(event, 1), 0);
}

TEST_F(GDSEventTest, FlagsAndSecondSend) {
    struct Case {
        std::uint32_t flags;
        std::int32_t result;
    };
    for (const Case& c :
         {Case{2, kErrorInvalidEventFlags}, Case{0, kErrorInvalidEventFlags},
          Case{16, kErrorInvalidEventFlags}, Case{1 | 4, kErrorInvalidEventFlags}, Case{17, 0}}) {
        SCOPED_TRACE(c.flags);
        GDSEvent* event = NewEvent(u"Google.Desktop.TextFile");
        FillTextFile(event, true);
        EXPECT_EQ(m_api->Send(event, c.flags), c.result);
        if (c.result != 0) {
            EXPECT_EQ(LastMessage(m_api), u"Invalid event flags.");
            continue;
        }
        EXPECT_EQ(m_api->Send(event, 1), platform::E_FAIL);
        EXPECT_EQ(LastMessage(m_api), u"Cannot send event twice.");
        EXPECT_EQ(Add(event, u"title", Text(u"late")), platform::E_FAIL);
        EXPECT_EQ(LastMessage(m_api), u"An event cannot be changed after it was sent.");
    }
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_flags[0], 17u);
}

TEST_F(GDSEventTest, PropertyNamesIgnoreCaseAndKeepTheCallersSpelling) {
    GDSEvent* event = NewEvent(u"google.desktop.file");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(Add(event, u"URI", Text(u"/a")), 0);
    EXPECT_EQ(Add(event, u"Uri", Text(u"/b")), 0);
    EXPECT_EQ(Add(event, u"mood", Text(u"x")), kErrorPropertyNotDefined);
    EXPECT_EQ(LastMessage(m_api), u"Property \"mood\" is not defined in schema.");
    const TGDSEventRef impl = TGDSEventImpl::FromHandle(event);
    TGDSValue uri;
    ASSERT_TRUE(impl->GetProperty(u"uri", uri));
    EXPECT_EQ(uri.Text, u"/b");
}

TEST_F(GDSEventTest, ValuesAreConvertedToThePropertysType) {
    struct Case {
        const char16_t* schema;
        const char16_t* property;
        GDSValue value;
        std::int32_t result;
        std::uint16_t storedType;
    };
    const std::u16string notADate = u"next tuesday";
    const std::u16string isoDate = u"2024-03-05 10:20:30";
    const std::u16string number = u"123";
    const Case cases[] = {
        {u"Google.Desktop.File", u"content", Integer(42), 0, platform::VT_BSTR},
        {u"Google.Desktop.Email", u"received", Text(notADate), kErrorTypeMismatch, 0},
        {u"Google.Desktop.Email", u"received", Text(isoDate), 0, platform::VT_DATE},
        {u"Google.Desktop.MediaFile", u"width", Text(number), 0, platform::VT_UI4},
        {u"Google.Desktop.MediaFile", u"width", Integer(-1), kErrorTypeMismatch, 0},
        {u"Google.Desktop.MediaFile", u"width", Integer(std::int64_t(1) << 32), kErrorTypeMismatch,
         0},
        {u"Google.Desktop.MediaFile", u"length", Integer(std::int64_t(1) << 40), 0,
         platform::VT_UI8},
        {u"Google.Desktop.WebPage", u"bookmarked", Integer(5), 0, platform::VT_BOOL},
        {u"Google.Desktop.File", u"thumbnail", Text(number), kErrorTypeMismatch, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.property, c.property + std::char_traits<char16_t>::length(c.property)));
        GDSEvent* event = NewEvent(c.schema);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(Add(event, c.property, c.value), c.result);
        TGDSValue stored;
        const bool present = TGDSEventImpl::FromHandle(event)->GetProperty(c.property, stored);
        EXPECT_EQ(present, c.result == 0);
        if (present) {
            EXPECT_EQ(stored.VarType, c.storedType);
        }
        if (c.result == kErrorTypeMismatch) {
            EXPECT_EQ(LastMessage(m_api), u"Invalid variant type.");
        }
    }
    GDSEvent* event = NewEvent(u"Google.Desktop.File");
    ASSERT_EQ(Add(event, u"content", Integer(42)), 0);
    TGDSValue content;
    TGDSEventImpl::FromHandle(event)->GetProperty(u"content", content);
    EXPECT_EQ(content.Text, u"42");
}

TEST_F(GDSEventTest, ComponentIdentifierMustBeTheFactorysClassOrProgramIdentifier) {
    struct Case {
        std::u16string id;
        std::int32_t result;
    };
    for (const Case& c :
         {Case{u"sample.textindexer.1", 0}, Case{u"{6a1d3c52-0f43-4c1b-9e2a-5b7d8c9e0f11}", 0},
          Case{u"Other.Indexer.1", platform::E_INVALIDARG}, Case{u"", platform::E_INVALIDARG}}) {
        const std::u16string schema = u"Google.Desktop.File";
        GDSEvent* event = reinterpret_cast<GDSEvent*>(1);
        EXPECT_EQ(m_api->CreateEvent(m_factory->Handle(), U(c.id),
                                     static_cast<std::uint32_t>(c.id.size()), U(schema),
                                     static_cast<std::uint32_t>(schema.size()), &event),
                  c.result);
        EXPECT_EQ(event == nullptr, c.result != 0);
    }
    EXPECT_EQ(LastMessage(m_api), u"The component identifier is not valid.");
}

TEST_F(GDSEventTest, OnlyRegisteredSchemasCanBeAskedFor) {
    EXPECT_EQ(NewEvent(u"Google.Desktop.Indexable", kErrorSchemaNotDefined), nullptr);
    EXPECT_EQ(LastMessage(m_api), u"Schema \"Google.Desktop.Indexable\" is not defined.");
    EXPECT_EQ(NewEvent(u"Google.Desktop.Spreadsheet", kErrorSchemaNotDefined), nullptr);
    struct Case {
        const char16_t* name;
        const TGDSEventSchema* schema;
        std::int32_t count;
    };
    for (const Case& c : {Case{u"Google.Desktop.Email", &TGDSEmailEventSchema, 14},
                          Case{u"GOOGLE.DESKTOP.IM", &TGDSIMEventSchema, 10},
                          Case{u"Google.Desktop.File", &TGDSFileEventSchema, 9},
                          Case{u"Google.Desktop.WebPage", &TGDSWebPageEventSchema, 11},
                          Case{u"Google.Desktop.TextFile", &TGDSTextFileEventSchema, 9},
                          Case{u"Google.Desktop.MediaFile", &TGDSMediaFileEventSchema, 24}}) {
        EXPECT_EQ(FindSchemaClass(c.name), c.schema);
        EXPECT_EQ(c.schema->GetPropertyCount(), c.count);
        GDSEvent* event = NewEvent(c.name);
        ASSERT_NE(event, nullptr);
        const auto& infos = TGDSEventImpl::FromHandle(event)->PropertyInfos();
        EXPECT_EQ(static_cast<std::int32_t>(infos.size()), c.count);
        EXPECT_TRUE(std::is_sorted(infos.begin(), infos.end(),
                                   [](const auto& a, const auto& b) { return a.Name < b.Name; }));
    }
    EXPECT_EQ(TGDSIndexableEventSchema.GetPropertyCount(), 5);
}

TEST_F(GDSEventTest, HandlesAndLengthsFromThePluginAreChecked) {
    const std::u16string id = kClassID;
    const std::u16string schema = u"Google.Desktop.File";
    GDSEvent* event = nullptr;
    int notAFactory = 0;
    EXPECT_EQ(m_api->CreateEvent(reinterpret_cast<GDSEventFactory*>(&notAFactory), U(id),
                                 static_cast<std::uint32_t>(id.size()), U(schema),
                                 static_cast<std::uint32_t>(schema.size()), &event),
              platform::E_POINTER);
    EXPECT_EQ(m_api->CreateEvent(m_factory->Handle(), nullptr, 10, U(schema),
                                 static_cast<std::uint32_t>(schema.size()), &event),
              platform::E_INVALIDARG);
    EXPECT_EQ(m_api->CreateEvent(m_factory->Handle(), U(id), static_cast<std::uint32_t>(id.size()),
                                 U(schema), static_cast<std::uint32_t>(schema.size()), nullptr),
              platform::E_POINTER);
    GDSEvent* real = NewEvent(schema);
    int notAnEvent = 0;
    EXPECT_EQ(Add(reinterpret_cast<GDSEvent*>(&notAnEvent), u"uri", Text(u"/a")),
              platform::E_POINTER);
    EXPECT_EQ(m_api->Send(nullptr, 1), platform::E_POINTER);
    GDSValue broken{};
    broken.type = GDS_VALUE_TEXT;
    broken.length = 5;
    EXPECT_EQ(Add(real, u"uri", broken), platform::E_POINTER);
    broken.length = 0xFFFFFFFFu;
    broken.u.text = U(id);
    EXPECT_EQ(Add(real, u"uri", broken), platform::E_INVALIDARG);
    broken.type = 0x77;
    EXPECT_EQ(Add(real, u"uri", broken), kErrorTypeMismatch);
    EXPECT_EQ(m_api->AddProperty(real, U(id), 0xFFFFFFFFu, &broken), kErrorPropertyNotDefined);
    EXPECT_EQ(m_api->AddProperty(real, nullptr, 0, nullptr), platform::E_POINTER);
    // A null text with no length is a null text.
    GDSValue nullText{};
    nullText.type = GDS_VALUE_TEXT;
    EXPECT_EQ(Add(real, u"content", nullText), 0);
    TGDSValue stored;
    ASSERT_TRUE(TGDSEventImpl::FromHandle(real)->GetProperty(u"content", stored));
    EXPECT_TRUE(stored.NullText);
    // Once the factory is gone, its handle and its events' handles are refused.
    GDSEventFactory* stale = m_factory->Handle();
    m_factory.reset();
    EXPECT_EQ(m_api->Send(real, 1), platform::E_POINTER);
    EXPECT_EQ(m_api->CreateEvent(stale, U(id), static_cast<std::uint32_t>(id.size()), U(schema),
                                 static_cast<std::uint32_t>(schema.size()), &event),
              platform::E_POINTER);
}

TEST_F(GDSEventTest, ReceiverFailureDoesNotReachThePluginAndErrorsArePerThread) {
    m_factory->SetOnSend([](const TGDSEventRef&, std::uint32_t) { throw std::runtime_error("x"); });
    GDSEvent* event = NewEvent(u"Google.Desktop.TextFile");
    FillTextFile(event, true);
    // A failure on another thread leaves this thread's message alone.
    EXPECT_EQ(m_api->Send(event, 2), kErrorInvalidEventFlags);
    std::thread other([&] {
        EXPECT_EQ(m_api->Send(event, 1), 0);
        EXPECT_EQ(m_api->Send(event, 1), platform::E_FAIL);
        EXPECT_EQ(LastMessage(m_api), u"Cannot send event twice.");
    });
    other.join();
    EXPECT_EQ(LastMessage(m_api), u"Invalid event flags.");
    EXPECT_TRUE(TGDSEventImpl::FromHandle(event)->Sent());
    // A buffer too small gets a terminated prefix and the whole length.
    std::uint16_t small[4];
    EXPECT_EQ(m_api->LastErrorMessage(small, 4), 20u);
    EXPECT_EQ(small[3], 0);
    EXPECT_EQ(m_api->LastErrorMessage(nullptr, 0), 20u);
}

}  // namespace
}  // namespace crawlers::plugins
