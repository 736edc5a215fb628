// The event schemas of indexing plug-ins: which properties an event of each schema may carry,
// their value types and which are mandatory, each schema adding its own table after its
// parent's. Immutable tables: safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"

namespace crawlers::plugins {

struct TGDSEventPropertyInfo {
    std::u16string Name;
    std::uint16_t VarType = 0;
    bool Mandatory = false;
};
using TGDSEventPropertyInfoList = std::vector<TGDSEventPropertyInfo>;

// One row of a schema table: the type in the low 16 bits, 65536 added for mandatory.
struct TGDSSchemaRow {
    const char16_t* Name;
    std::uint32_t TypeAndFlag;
};

// A schema class: compared by identity (the bridge accepts exactly the file schemas).
class TGDSEventSchema {
public:
    constexpr TGDSEventSchema(const TGDSEventSchema* parent, const char16_t* name,
                              const TGDSSchemaRow* rows, std::size_t rowCount)
        : m_parent(parent), m_name(name), m_rows(rows), m_rowCount(rowCount) {}

    std::int32_t GetPropertyCount() const;
    // Appends the parents' properties first, then this schema's own.
    void AddProperties(TGDSEventPropertyInfoList& list) const;
    std::u16string GetName() const { return m_name; }
    const TGDSEventSchema* Parent() const { return m_parent; }

private:
    const TGDSEventSchema* m_parent;
    const char16_t* m_name;
    const TGDSSchemaRow* m_rows;
    std::size_t m_rowCount;
};

extern const TGDSEventSchema TGDSIndexableEventSchema;
extern const TGDSEventSchema TGDSEmailEventSchema;
extern const TGDSEventSchema TGDSIMEventSchema;
extern const TGDSEventSchema TGDSFileEventSchema;
extern const TGDSEventSchema TGDSWebPageEventSchema;
extern const TGDSEventSchema TGDSTextFileEventSchema;
extern const TGDSEventSchema TGDSMediaFileEventSchema;

// The schema registered for a name (without regard to case), or null. The indexable schema is
// a base only and is not registered.
const TGDSEventSchema* FindSchemaClass(std::u16string_view name);

// Case-insensitive comparison of names and identifiers.
bool SameWideText(std::u16string_view a, std::u16string_view b);

}  // namespace crawlers::plugins
