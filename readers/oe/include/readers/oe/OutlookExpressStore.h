// The mail store of the 5.x mail client: its identities in the current user's registry, the
// folder database "Folders.dbx", the per-folder message files (".dbx", layout in DBXFormat.h)
// and the bodies of their messages, parsed into text, HTML, attachment and attached-message
// parts. Reads only. Not thread-safe: one reader, folder or message belongs to one thread at a
// time (the mail crawlers share a reader under a lock of their own).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Zem/ZemException.h"
#include "vcl/Stream.h"
#include "vcl/Strings.h"

namespace Readers {

class EZemOutlookExpressException
    : public vcl::ExceptionT<EZemOutlookExpressException, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EZemOutlookExpressException";
    using ExceptionT::ExceptionT;
};

class ELoadMessageBodyFailed
    : public vcl::ExceptionT<ELoadMessageBodyFailed, EZemOutlookExpressException> {
public:
    static constexpr char kClassName[] = "ELoadMessageBodyFailed";
    using ExceptionT::ExceptionT;
};

// A store file whose tree or records point outside the file or loop: the store is damaged and
// nothing read from it may be taken as complete.
class EDBXFileDamaged : public vcl::ExceptionT<EDBXFileDamaged, EZemOutlookExpressException> {
public:
    static constexpr char kClassName[] = "EDBXFileDamaged";
    using ExceptionT::ExceptionT;
};

class TOutlookExpressFolder {
public:
    std::int32_t ID = 0;
    std::int32_t ParentID = 0;
    std::string Name;
    // The full path of the folder's message file; empty when the record names none.
    std::string FileName;
    std::vector<std::unique_ptr<TOutlookExpressFolder>> SubFolders;
    TOutlookExpressFolder* Parent = nullptr;
};

// The names from the top folder down, joined with "\".
std::string GetOutlookExpressFolderPath(const TOutlookExpressFolder& folder);

class TOutlookExpressBodyPart {
public:
    virtual ~TOutlookExpressBodyPart() = default;
    virtual std::u16string GetText() const = 0;
    virtual void SetText(const std::u16string& text) = 0;

    std::string ContentType;
    std::vector<std::string> Headers;
};

using TOutlookExpressPartList = std::vector<std::unique_ptr<TOutlookExpressBodyPart>>;

class TOutlookExpressTextBodyPart : public TOutlookExpressBodyPart {
public:
    std::u16string GetText() const override { return m_text; }
    void SetText(const std::u16string& text) override { m_text = text; }

private:
    std::u16string m_text;
};

// GetText gives the HTML source.
class TOutlookExpressHTMLBodyPart : public TOutlookExpressTextBodyPart {
public:
    void SetText(const std::u16string& text) override;
    // The HTML as plain text, converted on the first call and kept.
    const std::u16string& GetPlainText();

private:
    std::u16string m_plain;
    bool m_plainDone = false;
};

// An attached message: its source as text, its header lines, and its own parts.
class TOutlookExpressMessageBodyPart : public TOutlookExpressTextBodyPart {
public:
    TOutlookExpressPartList Parts;
    // The message's own bytes (decoded from the enclosing part's transfer encoding): what a
    // saved copy of it holds.
    std::string RawContent;
};

// An attachment: GetText gives its name.
class TOutlookExpressBinaryBodyPart : public TOutlookExpressBodyPart {
public:
    std::u16string GetText() const override { return m_name; }
    void SetText(const std::u16string& text) override { m_name = text; }

    vcl::TMemoryStream Content;

private:
    std::u16string m_name;
};

class TOutlookExpressSMMessage {
public:
    std::u16string Subject;
    std::u16string SenderName;
    std::u16string SenderAddress;
    std::u16string ReceiverNames;
    std::u16string ReceiverAddresses;
    std::string MessageIDText;
    std::string FurtherText;
    // 0 low, 1 normal, 2 high.
    std::int32_t Priority = 1;
    double DateSent = 0;
    double DateReceived = 0;
    double DateSaved = 0;
    std::string DBXFile;
    std::uint32_t MessageIndex = 0;
    std::int64_t BodyOffset = 0;
    bool BodyInFile = false;
    bool BodyLoaded = false;
    double FileDateAtLoad = 0;
    std::string Source;
    TOutlookExpressPartList Parts;

    // Opens DBXFile and loads the body (false when the file is missing or the body cannot be
    // read whole); true at once when it is loaded already or not in the file.
    bool LoadBody(bool parse);
    // The same over the open message file. With budget, the bytes that the bodies of one file
    // may still take together: a body that would pass it fails, and a loaded one is taken off
    // (bodies of a sound file share no block, so all of them fit in the file once).
    bool LoadBodyFrom(vcl::TStream& file, bool parse, std::int64_t* budget = nullptr);
    // The source, loading it first; ELoadMessageBodyFailed when the body is in the file but
    // cannot be loaded.
    std::string GetBodySource();
    // "OE:" + DBXFile + "^" + MessageIDText, or the decimal MessageIndex without that text.
    std::string GetUniqueKey() const;
    // Decodes a message source into parts; the Subject, From and To headers set this message's
    // fields unless it is an attached message's source (ownFields false).
    void ParseMessageSource(const std::string& text, TOutlookExpressPartList& parts,
                            bool ownFields = true);

    // The last-write date-time of a file, 0 when it cannot be read; tests replace it.
    static std::function<double(const std::string& path)> FileDate;
};

// Splits a From or To value at every ",": names (the text before "<", quotes removed) and
// addresses (between "<" and ">", a blank for a piece without them), each joined with "; ".
void SplitAddressList(const std::u16string& value, std::u16string& names,
                      std::u16string& addresses);

class TDBXFileReader {
public:
    TDBXFileReader();
    ~TDBXFileReader();

    // Identities of the current user's registry.
    void GetIdentities(vcl::TStrings& list);
    std::int32_t GetIdentityCount(vcl::TStrings* userNames);
    std::string GetIdentityUserName(const std::string& id);
    std::string GetDefaultIdentityID();
    // The password store of the original platform does not exist here: always false.
    bool IdentityHasPassword(const std::string& id);
    // "Store Root" with environment variables expanded, no trailing separator; empty on error.
    std::string GetStoreRoot(const std::string& id);
    static std::string GetFoldersFileName(const std::string& storeRoot);
    bool GetIdentityEmailAddresses(const std::string& id, vcl::TStrings& list);

    // Reads a folder database into RootFolders (adding to what is there); false for a missing
    // file, a wrong signature or an empty tree. EDBXFileDamaged or a read error for a damaged
    // file.
    bool LoadFolders(const std::string& foldersFile, bool force);
    // Appends one message per record of a message file; nothing for a missing file or a wrong
    // signature. EDBXFileDamaged or a read error for a damaged file.
    void ReadMessages(const std::string& messageFile,
                      std::vector<std::unique_ptr<TOutlookExpressSMMessage>>& list, bool loadBodies,
                      bool parseBodies);

    bool Loaded = false;
    std::vector<std::unique_ptr<TOutlookExpressFolder>> RootFolders;
};

}  // namespace Readers
