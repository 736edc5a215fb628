#include "mapi/MapiBinding.h"

#include <gtest/gtest.h>

#include "MapiTestProvider.h"
#include "Zem/ErrorLog.h"

namespace MailReaders::testing {
namespace {

TEST(MapiBindingTest, WithoutAProviderEveryCallIsNotImplemented) {
    SetMapiProvider(nullptr);
    const std::int32_t logged = Zem::GetErrorLogCount();
    EXPECT_EQ(MAPIInitialize(1), E_NOTIMPL);
    EXPECT_EQ(Zem::GetErrorLogCount(), logged + 1) << "logged once per attempt";
    std::shared_ptr<IMapiSessionObject> session = std::make_shared<FakeSessionObject>();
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
    FakeSessionObject object;
    EXPECT_EQ(GetMapiErrorText(MAPI_E_EXTENDED_ERROR, &object), "Unknown MAPI error(0x80040119)");
    object.hasLastError = true;
    EXPECT_EQ(GetMapiErrorText(MAPI_E_EXTENDED_ERROR, &object),
              "Mapi Extended Error: \"store offline\" for component: \"pst\". LowLevel:7 Context:9");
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
    EXPECT_EQ(GetPrimarySMTPAddress({PR_EMS_AB_PROXY_ADDRESSES,
                                     std::vector<std::string>{"X400:c=de", "smtp:second@x.org",
                                                              "SMTP:first@x.org"}}),
              "first@x.org");
    EXPECT_EQ(GetPrimarySMTPAddress({PR_EMS_AB_PROXY_ADDRESSES,
                                     std::vector<std::string>{"smtp:only@x.org"}}),
              "");
    EXPECT_EQ(PROP_TYPE(PR_ENTRYID), PT_BINARY);
    EXPECT_EQ(PROP_ID(PR_ENTRYID), 0x0FFFu);
    EXPECT_EQ(PropTagArraySize(3), 20u);
    EXPECT_EQ(MapiObjectTypeToKind(1), motStore);
    EXPECT_EQ(MapiObjectTypeToKind(11), motSession);
    EXPECT_EQ(MapiObjectTypeToKind(0), motMailMessage);
    EXPECT_EQ(MapiObjectTypeToKind(99), motStore);
}

}  // namespace
}  // namespace MailReaders::testing
