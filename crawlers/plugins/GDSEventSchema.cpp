// The schema tables; the registry of names is a sorted table searched without regard to case.
#include "plugins/GDSEventSchema.h"

#include <algorithm>
#include <iterator>

#include "Zem/WideLowerCase.h"

namespace crawlers::plugins {

namespace {

// The mandatory mark, one bit above the 16-bit variant type. VT_BSTR + M is 8 + 65536 = 65544;
// AddProperties gets 8 back with the low mask and the mark from bit 16.
constexpr std::uint32_t M = 65536;

// A table holds just what its schema adds to its parent. These rows reach the other schemas
// through the parent chain, which makes content and format mandatory for them too.
constexpr TGDSSchemaRow kIndexableRows[] = {
    {u"content", platform::VT_BSTR + M},      {u"format", platform::VT_BSTR + M},
    {u"native_size", platform::VT_UI8},       {u"thumbnail", platform::VT_ARRAY},
    {u"thumbnail_format", platform::VT_BSTR},
};
constexpr TGDSSchemaRow kEmailRows[] = {
    {u"mail_header", platform::VT_BSTR}, {u"subject", platform::VT_BSTR},
    {u"from", platform::VT_BSTR},        {u"to", platform::VT_BSTR},
    {u"cc", platform::VT_BSTR},          {u"bcc", platform::VT_BSTR},
    {u"replyto", platform::VT_BSTR},     {u"received", platform::VT_DATE + M},
    {u"folder_name", platform::VT_BSTR},
};
constexpr TGDSSchemaRow kIMRows[] = {
    {u"conversation_id", platform::VT_UI4}, {u"message_time", platform::VT_DATE + M},
    {u"title", platform::VT_BSTR},          {u"user_name", platform::VT_BSTR},
    {u"buddy_name", platform::VT_BSTR + M},
};
constexpr TGDSSchemaRow kFileRows[] = {
    {u"uri", platform::VT_BSTR + M},
    {u"last_modified_time", platform::VT_DATE + M},
    {u"title", platform::VT_BSTR},
    {u"author", platform::VT_BSTR},
};
constexpr TGDSSchemaRow kWebPageRows[] = {
    {u"bookmarked", platform::VT_BOOL},
    {u"interaction_period", platform::VT_DATE},
};
constexpr TGDSSchemaRow kMediaFileRows[] = {
    {u"width", platform::VT_UI4},          {u"height", platform::VT_UI4},
    {u"bit_rate", platform::VT_UI4},       {u"data_rate", platform::VT_UI4},
    {u"channels", platform::VT_UI4},       {u"comment", platform::VT_BSTR},
    {u"length", platform::VT_UI8},         {u"original_date", platform::VT_DATE},
    {u"album_title", platform::VT_BSTR},   {u"artist", platform::VT_BSTR},
    {u"genre", platform::VT_BSTR},         {u"lyrics", platform::VT_BSTR},
    {u"track_number", platform::VT_UI4},   {u"info_tip", platform::VT_BSTR},
    {u"year_published", platform::VT_UI4},
};

}  // namespace

// Root of the chain. It is missing from the list in FindSchemaClass, so a plug-in cannot create an
// event of this schema by name.
const TGDSEventSchema TGDSIndexableEventSchema(nullptr, u"Google.Desktop.Indexable", kIndexableRows,
                                               std::size(kIndexableRows));
const TGDSEventSchema TGDSEmailEventSchema(&TGDSIndexableEventSchema, u"Google.Desktop.Email",
                                           kEmailRows, std::size(kEmailRows));
const TGDSEventSchema TGDSIMEventSchema(&TGDSIndexableEventSchema, u"Google.Desktop.IM", kIMRows,
                                        std::size(kIMRows));
const TGDSEventSchema TGDSFileEventSchema(&TGDSIndexableEventSchema, u"Google.Desktop.File",
                                          kFileRows, std::size(kFileRows));
const TGDSEventSchema TGDSWebPageEventSchema(&TGDSFileEventSchema, u"Google.Desktop.WebPage",
                                             kWebPageRows, std::size(kWebPageRows));
// Adds no rows, so it has the same nine properties as its parent. It still needs its own object,
// because schemas are told apart by address.
const TGDSEventSchema TGDSTextFileEventSchema(&TGDSFileEventSchema, u"Google.Desktop.TextFile",
                                              nullptr, 0);
const TGDSEventSchema TGDSMediaFileEventSchema(&TGDSFileEventSchema, u"Google.Desktop.MediaFile",
                                               kMediaFileRows, std::size(kMediaFileRows));

// Sums the rows along the parent chain: a media file has 15 of its own, 4 from the file schema and
// 5 from the root, 24 in total.
std::int32_t TGDSEventSchema::GetPropertyCount() const {
    const std::int32_t own = static_cast<std::int32_t>(m_rowCount);
    return m_parent == nullptr ? own : own + m_parent->GetPropertyCount();
}

void TGDSEventSchema::AddProperties(TGDSEventPropertyInfoList& list) const {
    // Parents go first, so the list runs from the root's rows to the schema's own. Rows are
    // appended, and what the list already holds stays.
    if (m_parent != nullptr) {
        m_parent->AddProperties(list);
    }
    for (std::size_t i = 0; i < m_rowCount; ++i) {
        TGDSEventPropertyInfo info;
        info.Name = m_rows[i].Name;
        info.VarType = static_cast<std::uint16_t>(m_rows[i].TypeAndFlag & 0xFFFFu);
        info.Mandatory = (m_rows[i].TypeAndFlag & M) != 0;
        list.push_back(std::move(info));
    }
}

bool SameWideText(std::u16string_view a, std::u16string_view b) {
    // Comparing the sizes first spares the lower-cased copies for most unequal names. It also
    // means that texts of different length never match.
    return a.size() == b.size() && Zem::WideLowerCase(a) == Zem::WideLowerCase(b);
}

// Returns a schema with static lifetime, which the caller does not own, or null for an unknown
// name. Callers may compare the result by address.
const TGDSEventSchema* FindSchemaClass(std::u16string_view name) {
    // Sorted by name, as the registry keeps them.
    static const TGDSEventSchema* const kRegistered[] = {
        &TGDSEmailEventSchema,     &TGDSFileEventSchema,     &TGDSIMEventSchema,
        &TGDSMediaFileEventSchema, &TGDSTextFileEventSchema, &TGDSWebPageEventSchema,
    };
    const std::u16string wanted = Zem::WideLowerCase(name);
    // The search is linear, so a new schema is found wherever it stands in the list.
    const auto found = std::find_if(std::begin(kRegistered), std::end(kRegistered),
                                    [&](const TGDSEventSchema* schema) {
                                        return Zem::WideLowerCase(schema->GetName()) == wanted;
                                    });
    return found == std::end(kRegistered) ? nullptr : *found;
}

}  // namespace crawlers::plugins
