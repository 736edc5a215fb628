// The values that the mailbox, message and attachment operations of the file-based mail sources
// publish under the same names, in small groups (the mailbox file, a message's place in it, its
// subject, an attachment's place in the message, a message's summary values, the Eudora folder)
// so that an operation holds only the groups it publishes; and the builder of their rows in a
// class's property table: each class lists which of them it publishes, in its own order.
// Threading: as the operation that holds them (the queue thread).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Persistent.h"

namespace Crawlers {

// The mailbox (or summary) file and its modification time at the crawl.
class TMailboxFileProperties {
public:
    std::string GetFilePath() const { return m_filePath; }
    void SetFilePath(const std::string& value) { m_filePath = value; }
    double GetFileTimeStamp() const { return m_fileTimeStamp; }
    void SetFileTimeStamp(double value) { m_fileTimeStamp = value; }

protected:
    ~TMailboxFileProperties() = default;

    std::string m_filePath;
    double m_fileTimeStamp = 0;
};

// Where a message lies: its byte range in its mailbox file, its folder and its date.
class TMailMessagePlaceProperties {
public:
    std::uint32_t GetMessageOffset() const { return m_messageOffset; }
    void SetMessageOffset(std::uint32_t value) { m_messageOffset = value; }
    std::uint32_t GetMessageSize() const { return m_messageSize; }
    void SetMessageSize(std::uint32_t value) { m_messageSize = value; }
    std::string GetMessageFile() const { return m_messageFile; }
    void SetMessageFile(const std::string& value) { m_messageFile = value; }
    std::string GetFolder() const { return m_folder; }
    void SetFolder(const std::string& value) { m_folder = value; }
    double GetMessageDateTime() const { return m_messageDateTime; }
    void SetMessageDateTime(double value) { m_messageDateTime = value; }

protected:
    ~TMailMessagePlaceProperties() = default;

    std::uint32_t m_messageOffset = 0;
    std::uint32_t m_messageSize = 0;
    std::string m_messageFile;
    std::string m_folder;
    double m_messageDateTime = 0;
};

// A message's subject (published by message operations, not by attachment operations).
class TMailSubjectProperties {
public:
    std::string GetSubject() const { return m_subject; }
    void SetSubject(const std::string& value) { m_subject = value; }

protected:
    ~TMailSubjectProperties() = default;

    std::string m_subject;
};

// Where an attachment lies in its message: its name, its part index and the chain of the
// enclosing attached messages' part indexes.
class TMailAttachmentPlaceProperties {
public:
    std::string GetAttachmentName() const { return m_attachmentName; }
    void SetAttachmentName(const std::string& value) { m_attachmentName = value; }
    std::int32_t GetAttachmentIndex() const { return m_attachmentIndex; }
    void SetAttachmentIndex(std::int32_t value) { m_attachmentIndex = value; }
    std::string GetAttachmentPrefix() const { return m_attachmentPrefix; }
    void SetAttachmentPrefix(const std::string& value) { m_attachmentPrefix = value; }

protected:
    ~TMailAttachmentPlaceProperties() = default;

    std::string m_attachmentName;
    std::int32_t m_attachmentIndex = 0;
    std::string m_attachmentPrefix;
};

// The values a folder's summary gives for a message.
class TMailSummaryProperties {
public:
    std::string GetRowID() const { return m_rowID; }
    void SetRowID(const std::string& value) { m_rowID = value; }
    std::string GetSender() const { return m_sender; }
    void SetSender(const std::string& value) { m_sender = value; }
    std::string GetRecipients() const { return m_recipients; }
    void SetRecipients(const std::string& value) { m_recipients = value; }
    double GetDocDate() const { return m_docDate; }
    void SetDocDate(double value) { m_docDate = value; }

protected:
    ~TMailSummaryProperties() = default;

    std::string m_rowID;
    std::string m_sender;
    std::string m_recipients;
    double m_docDate = 0;
};

// The Eudora folder the mailbox lies in.
class TEudoraFolderProperties {
public:
    std::string GetEudoraFolder() const { return m_eudoraFolder; }
    void SetEudoraFolder(const std::string& value) { m_eudoraFolder = value; }

protected:
    ~TEudoraFolderProperties() = default;

    std::string m_eudoraFolder;
};

enum class TMailMessageProperty {
    FilePath,
    FileTimeStamp,
    MessageOffset,
    MessageSize,
    Subject,
    MessageFile,
    Folder,
    MessageDateTime,
    AttachmentName,
    AttachmentIndex,
    AttachmentPrefix,
    RowID,
    Sender,
    Recipients,
    DocDate,
    EudoraFolder,
};

// The row of the shared property Property of C, which holds the group the property belongs to
// (a class that names a property of a group it does not hold does not compile). The accessors
// are C's: a setter that C declares again (with an effect of its own) is the one the filer calls.
template <typename C, TMailMessageProperty Property>
vcl::TPropInfo MailMessagePropertyRow() {
    using P = TMailMessageProperty;
    if constexpr (Property == P::FilePath) {
        return vcl::StringProperty<C>("FilePath", &C::GetFilePath, &C::SetFilePath);
    } else if constexpr (Property == P::FileTimeStamp) {
        return vcl::FloatProperty<C>("FileTimeStamp", &C::GetFileTimeStamp, &C::SetFileTimeStamp);
    } else if constexpr (Property == P::MessageOffset) {
        return vcl::IntegerProperty<C, std::uint32_t>("MessageOffset", &C::GetMessageOffset,
                                                      &C::SetMessageOffset);
    } else if constexpr (Property == P::MessageSize) {
        return vcl::IntegerProperty<C, std::uint32_t>("MessageSize", &C::GetMessageSize,
                                                      &C::SetMessageSize);
    } else if constexpr (Property == P::Subject) {
        return vcl::StringProperty<C>("Subject", &C::GetSubject, &C::SetSubject);
    } else if constexpr (Property == P::MessageFile) {
        return vcl::StringProperty<C>("MessageFile", &C::GetMessageFile, &C::SetMessageFile);
    } else if constexpr (Property == P::Folder) {
        return vcl::StringProperty<C>("Folder", &C::GetFolder, &C::SetFolder);
    } else if constexpr (Property == P::MessageDateTime) {
        return vcl::FloatProperty<C>("MessageDateTime", &C::GetMessageDateTime,
                                     &C::SetMessageDateTime);
    } else if constexpr (Property == P::AttachmentName) {
        return vcl::StringProperty<C>("AttachmentName", &C::GetAttachmentName,
                                      &C::SetAttachmentName);
    } else if constexpr (Property == P::AttachmentIndex) {
        return vcl::IntegerProperty<C, std::int32_t>("AttachmentIndex", &C::GetAttachmentIndex,
                                                     &C::SetAttachmentIndex);
    } else if constexpr (Property == P::AttachmentPrefix) {
        return vcl::StringProperty<C>("AttachmentPrefix", &C::GetAttachmentPrefix,
                                      &C::SetAttachmentPrefix);
    } else if constexpr (Property == P::RowID) {
        return vcl::StringProperty<C>("RowID", &C::GetRowID, &C::SetRowID);
    } else if constexpr (Property == P::Sender) {
        return vcl::StringProperty<C>("Sender", &C::GetSender, &C::SetSender);
    } else if constexpr (Property == P::Recipients) {
        return vcl::StringProperty<C>("Recipients", &C::GetRecipients, &C::SetRecipients);
    } else if constexpr (Property == P::DocDate) {
        return vcl::FloatProperty<C>("DocDate", &C::GetDocDate, &C::SetDocDate);
    } else {
        static_assert(Property == P::EudoraFolder);
        return vcl::StringProperty<C>("EudoraFolder", &C::GetEudoraFolder, &C::SetEudoraFolder);
    }
}

// The property table of C: the shared properties named, in that order, then C's own rows.
template <typename C, TMailMessageProperty... Shared>
vcl::TPropertyTable MailMessagePropertyTable(std::vector<vcl::TPropInfo> own = {}) {
    vcl::TPropertyTable table;
    (table.properties.push_back(MailMessagePropertyRow<C, Shared>()), ...);
    for (vcl::TPropInfo& row : own) {
        table.properties.push_back(std::move(row));
    }
    return table;
}

}  // namespace Crawlers
