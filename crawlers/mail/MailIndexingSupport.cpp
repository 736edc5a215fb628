#include "crawlers/mail/MailIndexingSupport.h"

#include "Zem/StringHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FileInfoKeywordSource.h"
#include "platform/Locale.h"
#include "readers/media/FileInfoRegistration.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

namespace {

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

}  // namespace

bool IndexOutlookExpressMailsSetting() {
    return User().GetBoolean(App::UserKeys::IndexOutlookExpressMails);
}

bool DisableOEMailIndexingSetting() {
    return App::GetAppConfig().GlobalSection().GetBoolean(App::GlobalKeys::DisableOEMailIndexing);
}

std::string InitialDefaultIdentitySetting() {
    return User().GetString(App::UserKeys::InitialDefaultIdentity);
}

bool IndexEudoraMailsSetting() {
    return User().GetBoolean(App::UserKeys::IndexEudoraMails);
}

std::string EudoraProfileToIndexSetting() {
    return User().GetString(App::UserKeys::EudoraProfileToIndex);
}

void AddFieldKeywords(IDesktopIndexKeywordCollector& keywords,
                      const TDesktopIndexCustomFieldsListWrapper& fields) {
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        keywords.AddCustomField(fields.GetItem(i));
    }
}

std::string MailLocationFolder(const std::string& folderPath) {
    std::string location = folderPath;
    for (char& c : location) {
        if (c == '\\') {
            c = '/';
        } else if (c == '/') {
            c = '\\';
        }
    }
    return location;
}

std::u16string TrimWideText(const std::u16string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] <= u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] <= u' ') {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::int64_t MailImportance(const std::string& header) {
    const std::string text = Zem::Trim(header);
    if (vcl::CompareText(text, "High") == 0) {
        return 2;
    }
    return vcl::CompareText(text, "Low") == 0 ? 0 : 1;
}

bool IsMailAttachmentPart(const Readers::TMBOXMessageBodyPart& part) {
    return dynamic_cast<const Readers::TMBOXMessageBinaryBodyPart*>(&part) != nullptr ||
           dynamic_cast<const Readers::TMBOXMessageMessageBodyPart*>(&part) != nullptr;
}

bool HasMailAttachmentParts(
    const std::vector<std::unique_ptr<Readers::TMBOXMessageBodyPart>>& parts) {
    for (const auto& part : parts) {
        if (IsMailAttachmentPart(*part)) {
            return true;
        }
    }
    return false;
}

std::string NameExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) {
        return {};
    }
    return name.substr(dot);
}

std::int32_t ExtractMailAttachment(vcl::TStream& content, const std::string& extension,
                                   const IndexEngine::TIndexingOperation& operation,
                                   IndexEngine::TDesktopIndexKeywordSources& sources,
                                   IDesktopIndexKeywordCollector& keywords,
                                   TDesktopIndexCustomFieldsListWrapper& fields,
                                   std::string& title) {
    Readers::TAttachmentOptions options;
    options.indexAsText =
        !extension.empty() &&
        FileIndexingFilter().GetExtensionIndexingModeForTopics(kFileTopics, extension) == fimAsText;
    options.maxContentIndexingFileSize = SkipDocumentsLargerThanXMBSetting();
    options.skipShortAudio = SkipShortAudioSetting();
    options.skipSmallPicture = SkipSmallPictureSetting();
    std::int32_t cancelFlag = operation.IsCancelled() ? -1 : 0;
    Readers::TPropertyPairs properties;
    const std::int32_t result = Readers::ExtractAttachmentContent(
        [&sources](std::unique_ptr<Readers::TZemFileInfo> extractor) {
            Readers::TZemFileInfo* owned = extractor.release();
            if (owned->ContentIsUnicode()) {
                sources.Add(std::make_unique<TZemFileInfoKeywordSource>(owned, true));
            } else {
                sources.Add(std::make_unique<TZemFileInfoKeywordSourceAnsi>(owned, true));
            }
        },
        content, extension, &cancelFlag, false, properties, options,
        Readers::GetFileInfoRepository());
    if (result == Readers::arCancelled || operation.IsCancelled()) {
        return Readers::arCancelled;
    }
    TMailOperationStopCheck stop(operation);
    for (const auto& [name, value] : properties) {
        if (name == "Title") {
            title = value;
        }
        const std::int32_t fieldID = fields.Definitions().IDOfName(name);
        if (fieldID >= 0 && name != "Content") {
            fields.AddField(fieldID, platform::AnsiToWide(value));
        } else if (!keywords.AddText(value, nullptr, &stop)) {
            return Readers::arCancelled;
        }
    }
    return result;
}

}  // namespace Crawlers
