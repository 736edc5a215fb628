#include "mapi/MapiBinding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "MapiTestProvider.h"
#include "Zem/ErrorLog.h"
#include "platform/MainLoop.h"

#include <thread>

namespace MailReaders::testing {
namespace {

TEST(MapiBindingTest, WithoutAProviderEveryCallIsNotImplemented) {
    SetMapiProvider(nullptr);
    const std::int32_t logged = Zem::GetErrorLogCount();
    EXPECT_EQ(MAPIInitialize(1), E_NOTIMPL);
    EXPECT_EQ(Zem::GetErrorLogCount(), logged + 1) << "logged once per attempt";
    std::shared_ptr<IMapiSessionObject> session = std::make_shared<TFixtureSession>();
    EXPECT_EQ(MAPILogonEx(0, "", "", 0x62, session), E_NOTIMPL);
    EXPECT_EQ(session, nullptr) << "the out session is cleared";
    try {
        CheckMapiResult(E_NOTIMPL, nullptr);
        FAIL();
    } catch (const EZemMapiErrorWithCode& e) {
        EXPECT_EQ(e.ErrorCode(), E_NOTIMPL);
        EXPECT_EQ(e.Message(), "Unknown MAPI error(0x80004001)");
    }
    EXPECT_NO_THROW(CheckMapiResult(MAPI_W_ERRORS_RETURNED, nullptr)) << "warnings pass";
}

TEST(MapiBindingTest, ErrorTexts) {
    struct Case {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {5, "Insuffisient memory"},
        {0x8004010F, "At least one recipient in the lpAdrList parameter cannot be resolved."},
        {0x80070057, "Invalid parameter or flag!"},
        {0x12345678, "Unknown MAPI error(0x12345678)"},
        {0x80040119, "Unknown MAPI error(0x80040119)"},  // extended, without an object
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetMapiErrorText(static_cast<HRESULT>(c.code), nullptr), c.text) << c.code;
    }
    TFixtureSession object;
    EXPECT_EQ(GetMapiErrorText(MAPI_E_EXTENDED_ERROR, &object), "Unknown MAPI error(0x80040119)");
    object.lastError = "store offline";
    EXPECT_EQ(
        GetMapiErrorText(MAPI_E_EXTENDED_ERROR, &object),
        "Mapi Extended Error: \"store offline\" for component: \"fixture\". LowLevel:0 Context:0");
}

TEST(MapiBindingTest, EntryIdsAndTheirHexForm) {
    struct Case {
        const char* hex;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"00A1ff", {0x00, 0xA1, 0xFF}},
        {"00a1FF", {0x00, 0xA1, 0xFF}},
        {"00A1F", {0x00, 0xA1}},  // an odd last character is ignored
        {"00G1", {}},             // a non-hex character: empty
        {"", {}},
    };
    for (const auto& c : cases) {
        const TZemEntryID id = TZemEntryID::CreateFromHex(c.hex);
        EXPECT_EQ(id.Bytes(), c.bytes) << c.hex;
    }
    EXPECT_EQ(TZemEntryID::CreateFromHex("00a1ff").GetHexString(), "00A1FF");
    EXPECT_TRUE(TZemEntryID::CreateFromBinary({0x07, 1}).IsLongTerm());
    EXPECT_FALSE(TZemEntryID::CreateFromBinary({0x80, 1}).IsLongTerm()) << "short-term";
    EXPECT_FALSE(TZemEntryID().IsLongTerm());
    EXPECT_THROW(TZemEntryID(TMapiPropValue{PR_DISPLAY_NAME, std::string("x")}),
                 EZemMapiErrorWithCode);
}

TEST(MapiBindingTest, PropertyValuesAndHelpers) {
    // A property the object could not return comes back with the error type: absent.
    const TZemPropValues values({{PR_ENTRYID, std::vector<std::uint8_t>{1, 2}},
                                 {(PR_DISPLAY_NAME & 0xFFFF0000u) | PT_ERROR, std::int32_t(0)}});
    EXPECT_TRUE(values.HasValue(PR_ENTRYID));
    EXPECT_FALSE(values.HasValue(PR_DISPLAY_NAME));
    try {
        values.GetValue(PR_DISPLAY_NAME);
        FAIL();
    } catch (const EZemMapiErrorWithCode& e) {
        EXPECT_EQ(e.ErrorCode(), MAPI_E_NOT_FOUND);
    }
    EXPECT_EQ(values.GetEntryID(PR_ENTRYID).GetHexString(), "0102");
    EXPECT_EQ(GetPrimarySMTPAddress(
                  {PR_EMS_AB_PROXY_ADDRESSES,
                   std::vector<std::string>{"X400:c=de", "smtp:second@x.org", "SMTP:first@x.org"}}),
              "first@x.org");
    EXPECT_EQ(GetPrimarySMTPAddress(
                  {PR_EMS_AB_PROXY_ADDRESSES, std::vector<std::string>{"smtp:only@x.org"}}),
              "");
    EXPECT_EQ(PROP_TYPE(PR_ENTRYID), PT_BINARY);
    EXPECT_EQ(PROP_ID(PR_ENTRYID), 0x0FFFu);
    EXPECT_EQ(PropTagArraySize(3), 20u);
    EXPECT_EQ(MapiObjectTypeToKind(1), motStore);
    EXPECT_EQ(MapiObjectTypeToKind(11), motSession);
    EXPECT_EQ(MapiObjectTypeToKind(0), motMailMessage);
    EXPECT_EQ(MapiObjectTypeToKind(99), motStore);
}

TEST(MapiBindingTest, WithoutAProviderEveryEntryPointAnswersNotImplemented) {
    SetMapiProvider(nullptr);
    void* buffer = &buffer;
    EXPECT_EQ(MAPIAllocateBuffer(16, &buffer), E_NOTIMPL);
    EXPECT_EQ(buffer, nullptr);
    buffer = &buffer;
    EXPECT_EQ(MAPIAllocateMore(16, nullptr, &buffer), E_NOTIMPL);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(MAPIFreeBuffer(nullptr), E_NOTIMPL);
    fixture::TFixtureTable table({{{PR_ENTRYID, TEntryIdBytes{1}}}});
    std::vector<TMapiRow> rows(3);
    EXPECT_EQ(HrQueryAllRows(&table, {PR_ENTRYID}, nullptr, nullptr, 0, rows), E_NOTIMPL);
    EXPECT_TRUE(rows.empty());
    FreeProws(rows);
    auto stream = std::make_shared<TMapiMemoryStream>("x");
    std::shared_ptr<IMapiStream> uncompressed = stream;
    EXPECT_EQ(WrapCompressedRTFStream(stream, 0, uncompressed), E_NOTIMPL);
    EXPECT_EQ(uncompressed, nullptr);
    fixture::TFixtureMessage message;
    TMapiPropValue value{PR_ENTRYID, false};
    EXPECT_EQ(HrGetOneProp(&message, PR_ENTRYID, value), E_NOTIMPL);
    std::shared_ptr<IMapiAdviseSink> wrapped;
    EXPECT_EQ(HrThisThreadAdviseSink(nullptr, wrapped), E_NOTIMPL);
    EXPECT_EQ(MAPIGetDefaultMalloc(), nullptr);
    std::shared_ptr<IMsgSessionObject> msgSession;
    EXPECT_EQ(OpenIMsgSession(nullptr, 0, msgSession), E_NOTIMPL);
    CloseIMsgSession(nullptr);
    std::shared_ptr<IMapiMessage> onStorage;
    EXPECT_EQ(OpenIMsgOnIStg(nullptr, nullptr, nullptr, 0, onStorage), E_NOTIMPL);
    EXPECT_THROW(TZemRows(table, {PR_ENTRYID}), EZemMapiErrorWithCode);
}

class MapiHelpersTest : public MapiFixtureTest {};

TEST_F(MapiHelpersTest, BuffersAreFreedWithTheirRoot) {
    void* root = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(32, &root), S_OK);
    void* more = nullptr;
    ASSERT_EQ(MAPIAllocateMore(64, root, &more), S_OK);
    void* evenMore = nullptr;
    ASSERT_EQ(MAPIAllocateMore(8, more, &evenMore), S_OK) << "a block's block joins the root";
    std::memset(more, 0xAB, 64);
    EXPECT_EQ(MAPIFreeBuffer(more), MAPI_E_INVALID_PARAMETER) << "only the root frees";
    int stranger = 0;
    void* refused = &refused;
    EXPECT_EQ(MAPIAllocateMore(8, &stranger, &refused), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(MAPIFreeBuffer(root), S_OK);  // frees all three (the sanitizer build sees leaks)
    EXPECT_EQ(MAPIFreeBuffer(nullptr), S_OK);
}

TEST_F(MapiHelpersTest, WholeTablesWithColumnsRestrictionAndLimit) {
    fixture::TFixtureTable table({
        {{PR_ENTRYID, TEntryIdBytes{1}}, {PR_DISPLAY_NAME, std::string("one")}},
        {{PR_ENTRYID, TEntryIdBytes{2}}},
        {{PR_ENTRYID, TEntryIdBytes{3}}, {PR_DISPLAY_NAME, std::string("three")}},
    });
    std::vector<TMapiRow> rows;
    ASSERT_EQ(HrQueryAllRows(&table, {PR_DISPLAY_NAME, PR_ENTRYID}, nullptr, nullptr, 0, rows),
              S_OK);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0].tag, PROP_TAG(PT_ERROR, PROP_ID(PR_DISPLAY_NAME))) << "a missing column";
    EXPECT_EQ(rows[1][1].tag, PR_ENTRYID);
    EXPECT_EQ(HrQueryAllRows(&table, {PR_ENTRYID}, nullptr, nullptr, 2, rows),
              MAPI_E_TABLE_TOO_BIG);
    TMapiRestriction only;
    only.value = {PR_DISPLAY_NAME, std::string("three")};
    ASSERT_EQ(HrQueryAllRows(&table, {PR_ENTRYID}, &only, nullptr, 1, rows), S_OK);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<TEntryIdBytes>(rows[0][0].value), (TEntryIdBytes{3}));
    TMapiSortOrder order{{PR_DISPLAY_NAME}};
    EXPECT_EQ(HrQueryAllRows(&table, {PR_ENTRYID}, nullptr, &order, 0, rows), MAPI_E_NO_SUPPORT);
    EXPECT_EQ(HrQueryAllRows(nullptr, {PR_ENTRYID}, nullptr, nullptr, 0, rows),
              MAPI_E_INVALID_PARAMETER);

    TZemRows all(table, {PR_ENTRYID, PR_DISPLAY_NAME});
    ASSERT_EQ(all.GetRowCount(), 3);
    std::vector<std::string> names;
    for (; !all.Eof(); all.Next()) {
        names.push_back(all.GetRow().GetString(PR_DISPLAY_NAME, "-"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"one", "-", "three"}));
    EXPECT_THROW(all.GetRow(), EZemMapiErrorWithCode) << "past the end";
    table.result = MAPI_E_NO_ACCESS;
    try {
        TZemRows failing(table, {PR_ENTRYID});
        FAIL();
    } catch (const EZemMapiErrorWithCode& e) {
        EXPECT_EQ(e.ErrorCode(), MAPI_E_NO_ACCESS);
    }
}

TEST_F(MapiHelpersTest, OnePropertyAndPropertySets) {
    fixture::TFixtureMessage message;
    message.Set(PR_DISPLAY_NAME, std::string("Hello"));
    TMapiPropValue value{0, false};
    ASSERT_EQ(HrGetOneProp(&message, PR_DISPLAY_NAME, value), S_OK);
    EXPECT_EQ(std::get<std::string>(value.value), "Hello");
    EXPECT_EQ(HrGetOneProp(&message, PR_ENTRYID, value), MAPI_E_NOT_FOUND);
    const TZemPropValues values = TZemPropValues::Create(message, {PR_DISPLAY_NAME, PR_ENTRYID});
    EXPECT_TRUE(values.HasValue(PR_DISPLAY_NAME));
    EXPECT_FALSE(values.HasValue(PR_ENTRYID)) << "returned as an error value";
    message.getPropsResult = MAPI_E_NO_ACCESS;
    EXPECT_EQ(HrGetOneProp(&message, PR_DISPLAY_NAME, value), MAPI_E_NO_ACCESS);
    EXPECT_THROW(TZemPropValues::Create(message, {PR_DISPLAY_NAME}), EZemMapiErrorWithCode);
}

class CountingSink : public IMapiAdviseSink {
public:
    std::uint32_t OnNotify(const std::vector<TMapiNotification>& notifications) override {
        calls += static_cast<int>(notifications.size());
        thread = std::this_thread::get_id();
        return 0;
    }
    int calls = 0;
    std::thread::id thread;
};

TEST_F(MapiHelpersTest, NotificationsReachTheAdvisingThreadThroughItsLoop) {
    auto sink = std::make_shared<CountingSink>();
    std::shared_ptr<IMapiAdviseSink> wrapped;
    ASSERT_EQ(HrThisThreadAdviseSink(sink, wrapped), S_OK);
    EXPECT_EQ(wrapped, sink) << "a thread without a loop takes them at once";

    platform::TMainLoop loop;
    SetNotificationLoop(&loop);
    ASSERT_EQ(HrThisThreadAdviseSink(sink, wrapped), S_OK);
    SetNotificationLoop(nullptr);
    std::thread other([&] { wrapped->OnNotify({TMapiNotification{}, TMapiNotification{}}); });
    other.join();
    EXPECT_EQ(sink->calls, 0) << "not before the loop runs";
    loop.ProcessPending();
    EXPECT_EQ(sink->calls, 2);
    EXPECT_EQ(sink->thread, std::this_thread::get_id());
    wrapped->OnNotify({TMapiNotification{}});
    EXPECT_EQ(sink->calls, 3) << "on the loop's own thread at once";
    EXPECT_EQ(HrThisThreadAdviseSink(nullptr, wrapped), MAPI_E_INVALID_PARAMETER);
}

}  // namespace
}  // namespace MailReaders::testing
