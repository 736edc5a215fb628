#include "search/categories/email/OutlookExpressMessages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "Zem/TempFilesClerk.h"
#include "platform/Utf16.h"
#include "search/categories/email/MboxMessageStore.h"

namespace search::email {
namespace {

bool WriteNewFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        return false;
    }
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// The reference's text up to its first "|".
std::string Untailed(const std::string& text) {
    return text.substr(0, text.find('|'));
}

bool Matches(const Readers::TOutlookExpressSMMessage& message, const std::string& reference) {
    static const std::string kById = "messageid:";
    static const std::string kByIndex = "messageindex:";
    if (reference.rfind(kById, 0) == 0) {
        const std::string wanted = reference.substr(kById.size());
        return !message.MessageIDText.empty() && wanted.rfind(message.MessageIDText, 0) == 0;
    }
    if (reference.rfind(kByIndex, 0) == 0) {
        const std::string number = Untailed(reference.substr(kByIndex.size()));
        std::uint32_t index = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), index);
        return !number.empty() && error == std::errc() && end == number.data() + number.size() &&
               message.MessageIndex == index;
    }
    return message.GetUniqueKey() == Untailed(reference);
}

}  // namespace

bool SplitOutlookExpressData(const std::string& data, TOutlookExpressData& fields) {
    fields = TOutlookExpressData();
    const std::size_t kindEnd = data.find('|');
    if (kindEnd == std::string::npos) {
        return false;
    }
    fields.kind = data.substr(0, kindEnd);
    const std::size_t lengthEnd = data.find('|', kindEnd + 1);
    if (lengthEnd == std::string::npos) {
        return false;
    }
    std::size_t length = 0;
    const auto [end, error] =
        std::from_chars(data.data() + kindEnd + 1, data.data() + lengthEnd, length);
    if (error != std::errc() || end != data.data() + lengthEnd) {
        length = 0;
    }
    const std::size_t bodyStart = lengthEnd + 1;
    length = std::min(length, data.size() - bodyStart);
    fields.body = data.substr(bodyStart, length);
    std::size_t position = bodyStart + length;
    if (position >= data.size() || data[position] != '|') {
        return false;
    }
    const std::size_t fileEnd = data.find('|', position + 1);
    if (fileEnd == std::string::npos) {
        return false;
    }
    fields.messageFile = data.substr(position + 1, fileEnd - position - 1);
    fields.reference = data.substr(fileEnd + 1);
    return true;
}

bool WriteOutlookExpressBody(const std::string& data, vcl::TStream& stream, std::string& mimeType) {
    if (data.find('|') == std::string::npos) {
        return false;
    }
    TOutlookExpressData fields;
    // The body is read even when the fields after it are damaged.
    SplitOutlookExpressData(data, fields);
    std::string kind = fields.kind;
    for (char& c : kind) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    mimeType = kind == ".txt" ? "text/plain" : "text/html";
    if (!fields.body.empty()) {
        stream.Write(fields.body.data(), static_cast<std::int32_t>(fields.body.size()));
    }
    stream.SetPosition(0);
    return true;
}

std::unique_ptr<Readers::TOutlookExpressSMMessage> FindOutlookExpressMessage(
    const std::string& data) {
    TOutlookExpressData fields;
    if (!SplitOutlookExpressData(data, fields) || fields.messageFile.empty()) {
        return nullptr;
    }
    std::vector<std::unique_ptr<Readers::TOutlookExpressSMMessage>> messages;
    try {
        Readers::TDBXFileReader reader;
        reader.ReadMessages(fields.messageFile, messages, false, false);
    } catch (const std::exception&) {
        return nullptr;
    }
    for (auto& message : messages) {
        if (Matches(*message, fields.reference)) {
            return std::move(message);
        }
    }
    return nullptr;
}

std::string SaveOutlookExpressMessageAsEml(const std::string& data) {
    std::unique_ptr<Readers::TOutlookExpressSMMessage> message = FindOutlookExpressMessage(data);
    if (message == nullptr) {
        return std::string();
    }
    std::string source;
    try {
        source = message->GetBodySource();
    } catch (const std::exception&) {
        return std::string();
    }
    if (!source.empty() && source.back() == '\0') {
        source.pop_back();
    }
    std::string path;
    try {
        path = Zem::GetTempFilesClerk().CreateTempFileWithExt("", ".eml");
    } catch (const std::exception&) {
        return std::string();
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return std::string();
    }
    const bool written =
        source.empty() || std::fwrite(source.data(), 1, source.size(), file) == source.size();
    if (std::fclose(file) != 0 || !written) {
        return std::string();
    }
    return path;
}

std::string SaveOutlookExpressPart(Readers::TOutlookExpressBodyPart& part,
                                   const std::string& folder) {
    if (auto* embedded = dynamic_cast<Readers::TOutlookExpressMessageBodyPart*>(&part)) {
        const std::string path = folder + "/OEMessage.eml";
        return WriteNewFile(path, embedded->RawContent) ? path : std::string();
    }
    if (auto* binary = dynamic_cast<Readers::TOutlookExpressBinaryBodyPart*>(&part)) {
        const std::string name = SafeAttachmentFileName(platform::Utf16ToUtf8(binary->GetText()));
        if (name.empty()) {
            return std::string();
        }
        const std::string path = folder + "/" + name;
        vcl::TMemoryStream& content = binary->Content;
        const std::string bytes(static_cast<const char*>(content.Memory()),
                                static_cast<std::size_t>(content.GetSize()));
        return WriteNewFile(path, bytes) ? path : std::string();
    }
    return std::string();
}

}  // namespace search::email
