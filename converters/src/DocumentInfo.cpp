/*
 * Collects the properties of one document for the converters to fill and others to read. Values
 * with no member of their own live in m_fields, a map whose keys compare without regard to ASCII
 * case; the constants below are the agreed spellings of its standard keys. ExtractOLEFields is the
 * bulk path in: it asks a compound-document storage for its numbered and named properties, sends
 * title and author to members, and puts the rest into the map through StandardFieldName or the
 * storing Field.
 */
#include "DocumentInfo.h"

#include "VrelBase/StringUtil.h"
#include "VrelFile/PropertyStorage.h"
#include "VrelFile/Storage.h"

namespace DudovOduvuzaruvNS {

const std::string DocumentInfo::APP_NAME = "Application";
const std::string DocumentInfo::CATEGORY = "Category";
const std::string DocumentInfo::COMMENTS = "Comments";
const std::string DocumentInfo::COMPANY = "Company";
const std::string DocumentInfo::CREATOR = "Creator";
const std::string DocumentInfo::KEYWORDS = "Keywords";
const std::string DocumentInfo::LAST_AUTHOR = "LastAuthor";
const std::string DocumentInfo::MANAGER = "Manager";
const std::string DocumentInfo::PRESENTATION_TARGET = "PresentationTarget";
const std::string DocumentInfo::PRODUCER = "Producer";
const std::string DocumentInfo::SUBJECT = "Subject";
const std::string DocumentInfo::TEMPLATE = "TemplateDocument";
const std::string DocumentInfo::TITLE_OF_PARTS = "TitleOfParts";
const std::string DocumentInfo::MODIFICATION_DATE = "ModificationDate";
const std::string DocumentInfo::BYTE_COUNT = "NumberOfBytes";
const std::string DocumentInfo::CHAR_COUNT = "NumberOfCharacters";
const std::string DocumentInfo::DOC_SECURITY = "DocumentSecurity";
const std::string DocumentInfo::HIDDEN_SLIDE_COUNT = "NumberOfHiddenSlides";
const std::string DocumentInfo::LINE_COUNT = "NumberOfLines";
const std::string DocumentInfo::MMCLIP_COUNT = "NumberOfMultimediaClips";
const std::string DocumentInfo::NOTE_COUNT = "NumberOfNotes";
const std::string DocumentInfo::PAGE_COUNT = "NumberOfPages";
const std::string DocumentInfo::PARAGRAPH_COUNT = "NumberOfParagraphs";
const std::string DocumentInfo::REVISION_NUMBER = "RevisionNumber";
const std::string DocumentInfo::SLIDE_COUNT = "NumberOfSlides";
const std::string DocumentInfo::WORD_COUNT = "NumberOfWords";
const std::string DocumentInfo::CREATION_DATE = "CreationDate";
const std::string DocumentInfo::LAST_PRINTED_TIME = "LastPrintedDate";

// Field returns values by reference, so a failed lookup needs an object that outlives the call;
// this shared one serves every miss.
const Vrel::Variant DocumentInfo::EMPTY_FIELD{Vrel::WString()};

namespace {

// The field of each standard property from 2 on (0 and 1 are the title and author members).
const std::string* StandardFieldName(int property) {
    // The position in this table is the property number, so the order must follow the numbering in
    // PropertyStorage: property 6 gives KEYWORDS. An entry added or moved in the middle would
    // silently file later properties under wrong names.
    static const std::string* const kNames[] = {
        nullptr,
        nullptr,
        &DocumentInfo::APP_NAME,
        &DocumentInfo::CATEGORY,
        &DocumentInfo::COMMENTS,
        &DocumentInfo::COMPANY,
        &DocumentInfo::KEYWORDS,
        &DocumentInfo::LAST_AUTHOR,
        &DocumentInfo::MANAGER,
        &DocumentInfo::PRESENTATION_TARGET,
        &DocumentInfo::SUBJECT,
        &DocumentInfo::TEMPLATE,
        &DocumentInfo::TITLE_OF_PARTS,
        &DocumentInfo::BYTE_COUNT,
        &DocumentInfo::CHAR_COUNT,
        &DocumentInfo::DOC_SECURITY,
        &DocumentInfo::HIDDEN_SLIDE_COUNT,
        &DocumentInfo::LINE_COUNT,
        &DocumentInfo::MMCLIP_COUNT,
        &DocumentInfo::NOTE_COUNT,
        &DocumentInfo::PAGE_COUNT,
        &DocumentInfo::PARAGRAPH_COUNT,
        &DocumentInfo::REVISION_NUMBER,
        &DocumentInfo::SLIDE_COUNT,
        &DocumentInfo::WORD_COUNT,
        &DocumentInfo::CREATION_DATE,
        &DocumentInfo::LAST_PRINTED_TIME,
        &DocumentInfo::MODIFICATION_DATE,
    };
    // Negative numbers and those past the table (28 and up) have no standard field and yield null,
    // as slots 0 and 1 do.
    if (property < 0 || property >= static_cast<int>(std::size(kNames))) {
        return nullptr;
    }
    return kNames[property];
}

}  // namespace

// Until a converter sets it, the date is DateTime::minimum, so readers can compare with that to
// tell that none was given.
DocumentInfo::DocumentInfo()
    : m_originalCharset(static_cast<Vrel::CHARSET>(0)),
      m_date(Vrel::DateTime::minimum),
      m_copyProtected(false) {}

void DocumentInfo::Field(const std::string& name, const Vrel::Variant& value) {
    std::string key = name;
    Vrel::StripLeadingBlanks(key);
    Vrel::StripTrailingBlanks(key);
    if (key.empty()) {
        return;
    }
    auto found = m_fields.find(key);
    if (found != m_fields.end()) {
        found->second = value;
    } else {
        m_fields.emplace(key, value);
    }
}

// The name is looked up as given, without the stripping done on storing: a value stored under "
// Subject " is found as "Subject" only. The reference stays valid until FieldClear or the end of
// this object, but a later store under the same name changes what it shows.
const Vrel::Variant& DocumentInfo::Field(const std::string& name) const {
    auto found = m_fields.find(name);
    return found != m_fields.end() ? found->second : EMPTY_FIELD;
}

// Tells a missing field from one stored with an empty value, which the reading Field alone can't
// do.
bool DocumentInfo::FieldExists(const std::string& name) const {
    return m_fields.find(name) != m_fields.end();
}

// Nothing is cleared first: members and fields that the storage has no property for keep their
// earlier values.
void DocumentInfo::ExtractOLEFields(const VrelFile::OLE::Storage& storage) {
    VrelFile::OLE::PropertyStorage::NumberedMap numbered;
    VrelFile::OLE::PropertyStorage::NamedMap named;
    storage.Properties(numbered, named);
    for (const auto& [property, value] : numbered) {
        if (property == VrelFile::OLE::PropertyStorage::Title) {
            m_title = value.AsWString();
        } else if (property == VrelFile::OLE::PropertyStorage::Author) {
            // Title and author are caught before the table lookup, because their slots there are
            // null and they would otherwise be dropped.
            m_author = value.AsWString();
        } else if (const std::string* field = StandardFieldName(property)) {
            m_fields[*field] = value;
        }
    }
    for (const auto& [name, value] : named) {
        // User-defined names come from the document, so they go through Field to be stripped, and
        // blank ones are skipped. One named "Title" becomes a map field and leaves m_title alone.
        Field(name, value);
    }
}

}  // namespace DudovOduvuzaruvNS
