// The properties of the document being converted: fixed ones (URI, title, author, file type,
// charset, summary, date, copy protection) and named fields, filled by the converters and read
// by the devices and the flat entry points. One conversion at a time; the count is interlocked.
#pragma once

#include <map>
#include <string>

#include "Vrel/DateTime.h"
#include "Vrel/Variant.h"
#include "VrelBase/RefCount.h"
#include "VrelBase/StringCompare.h"
#include "VrelCharset/Charset.h"

namespace VrelFile::OLE {
class Storage;
}

namespace DudovOduvuzaruvNS {

class DocumentInfo : public Vrel::CountedObject<DocumentInfo> {
public:
    using FieldMap = std::map<std::string, Vrel::Variant, Vrel::NoCase>;

    static const std::string APP_NAME, CATEGORY, COMMENTS, COMPANY, CREATOR, KEYWORDS, LAST_AUTHOR,
        MANAGER, PRESENTATION_TARGET, PRODUCER, SUBJECT, TEMPLATE, TITLE_OF_PARTS,
        MODIFICATION_DATE, BYTE_COUNT, CHAR_COUNT, DOC_SECURITY, HIDDEN_SLIDE_COUNT, LINE_COUNT,
        MMCLIP_COUNT, NOTE_COUNT, PAGE_COUNT, PARAGRAPH_COUNT, REVISION_NUMBER, SLIDE_COUNT,
        WORD_COUNT, CREATION_DATE, LAST_PRINTED_TIME;

    DocumentInfo();
    DocumentInfo(const DocumentInfo&) = delete;
    DocumentInfo& operator=(const DocumentInfo&) = delete;

    // Stores under the name with blanks stripped from both ends; a blank name stores nothing.
    // An existing field of the same name (ASCII case aside) keeps its first spelling.
    void Field(const std::string& name, const Vrel::Variant& value);
    // The value, or an empty wide string for a field that does not exist.
    const Vrel::Variant& Field(const std::string& name) const;
    bool FieldExists(const std::string& name) const;
    FieldMap::const_iterator FieldBegin() const { return m_fields.begin(); }
    FieldMap::const_iterator FieldEnd() const { return m_fields.end(); }
    void FieldClear() { m_fields.clear(); }

    const Vrel::WString& URI() const { return m_uri; }
    void URI(const Vrel::WString& value) { m_uri = value; }
    const Vrel::WString& Title() const { return m_title; }
    void Title(const Vrel::WString& value) { m_title = value; }
    const Vrel::WString& Author() const { return m_author; }
    void Author(const Vrel::WString& value) { m_author = value; }
    const Vrel::WString& FileType() const { return m_fileType; }
    void FileType(const Vrel::WString& value) { m_fileType = value; }
    const Vrel::WString& Summary() const { return m_summary; }
    void Summary(const Vrel::WString& value) { m_summary = value; }
    Vrel::CHARSET OriginalCharset() const { return m_originalCharset; }
    void OriginalCharset(Vrel::CHARSET value) { m_originalCharset = value; }
    const Vrel::DateTime& Date() const { return m_date; }
    void Date(const Vrel::DateTime& value) { m_date = value; }
    bool DocumentCopyProtected() const { return m_copyProtected; }
    void DocumentCopyProtected(bool value) { m_copyProtected = value; }

    // Takes the summary, document-summary and user-defined properties of a compound document:
    // title and author into the fixed members, the others under their field names, named
    // user-defined properties last (so they replace standard fields of the same name).
    void ExtractOLEFields(const VrelFile::OLE::Storage& storage);

protected:
    ~DocumentInfo() = default;

private:
    friend class Vrel::CountedObject<DocumentInfo>;

    static const Vrel::Variant EMPTY_FIELD;

    mutable Vrel::SPRefCounter m_refCount;
    FieldMap m_fields;
    Vrel::WString m_uri;
    Vrel::WString m_title;
    Vrel::WString m_author;
    Vrel::WString m_fileType;
    Vrel::CHARSET m_originalCharset;
    Vrel::WString m_summary;
    Vrel::DateTime m_date;
    bool m_copyProtected;
};

}  // namespace DudovOduvuzaruvNS
