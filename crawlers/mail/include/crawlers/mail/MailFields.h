// Field IDs of the index schema that the mail and contacts crawlers fill and query (the file
// fields are in crawlers/CrawlerServices.h).
// Thread-safe: constants.
#pragma once

#include <cstdint>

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
constexpr std::int32_t kContactType = 7000;

}  // namespace Crawlers::MailFields
