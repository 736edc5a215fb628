// Field IDs of the index schema that the mail and contacts crawlers fill and query (the file
// fields are in crawlers/CrawlerServices.h).
// Thread-safe: constants.
#pragma once

#include <cstdint>

// The contact fields, shared by the Outlook, address-book, messenger and Thunderbird contacts.
namespace Crawlers::ContactFields {

constexpr std::int32_t kContactType = 7000;
constexpr std::int32_t kContactName = 7001;
constexpr std::int32_t kContactFullName = 7002;
constexpr std::int32_t kContactEmail = 7003;
constexpr std::int32_t kContactHomePhone = 7004;
constexpr std::int32_t kContactWorkPhone = 7005;
constexpr std::int32_t kContactCellPhone = 7006;
constexpr std::int32_t kContactSigninName = 7007;
constexpr std::int32_t kContactWorkFax = 7008;
constexpr std::int32_t kContactWorkWebPage = 7009;
constexpr std::int32_t kContactCompanyName = 7010;
constexpr std::int32_t kContactWorkCountry = 7011;
constexpr std::int32_t kContactWorkCity = 7012;
constexpr std::int32_t kContactOfficeLocation = 7013;
constexpr std::int32_t kContactWorkPostalCode = 7014;
constexpr std::int32_t kContactWorkState = 7015;
constexpr std::int32_t kContactWorkStreetAddress = 7016;
constexpr std::int32_t kContactJobTitle = 7017;
constexpr std::int32_t kContactHomeFax = 7018;
constexpr std::int32_t kContactHomeWebPage = 7019;
constexpr std::int32_t kContactHomeCountry = 7020;
constexpr std::int32_t kContactHomeState = 7021;
constexpr std::int32_t kContactHomePostalCode = 7022;
constexpr std::int32_t kContactHomeCity = 7023;
constexpr std::int32_t kContactHomeStreetAddress = 7024;
constexpr std::int32_t kContactEmail2 = 7025;
constexpr std::int32_t kContactEmail3 = 7026;
constexpr std::int32_t kContactStoreID = 7027;
constexpr std::int32_t kContactWorkDisplayAddress = 7028;
constexpr std::int32_t kContactHomeDisplayAddress = 7029;

}  // namespace Crawlers::ContactFields

namespace Crawlers::MailFields {

constexpr std::int32_t kEmailType = 6000;
constexpr std::int32_t kEmailFrom = 6001;
constexpr std::int32_t kEmailTo = 6002;
constexpr std::int32_t kEmailSubject = 6003;
constexpr std::int32_t kEmailDateSent = 6004;
constexpr std::int32_t kEmailImportance = 6005;
constexpr std::int32_t kEmailIsAttachment = 6007;
constexpr std::int32_t kEmailAttachExt = 6008;
constexpr std::int32_t kEmailIsMessage = 6009;
constexpr std::int32_t kEmailDateReceived = 6010;
constexpr std::int32_t kEmailStoreID = 6011;
constexpr std::int32_t kEmailOffline = 6012;
constexpr std::int32_t kEmailHasAttachments = 6013;
constexpr std::int32_t kEmailDate = 6015;
constexpr std::int32_t kEmailOEIdentity = 6016;
using ContactFields::kContactType;

}  // namespace Crawlers::MailFields
