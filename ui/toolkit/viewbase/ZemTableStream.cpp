// The table's streams, in a file of their own: the mark-up parser and the layout stay free of
// the core library's persistence (the fuzz target builds them alone).
#include <string>

#include "Zem/ClassRepository.h"
#include "toolkit/viewbase/ZemTable.h"
#include "vcl/Persistent.h"
#include "vcl/Stream.h"

namespace toolkit {

namespace {

constexpr char kDefaultDefinition[] = "<table><col><tr><td></table>";

// The published properties of a table as its streams carry them.
class TZemTableProperties : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetTableDefinition() const { return m_definition; }
    void SetTableDefinition(const std::string& definition) { m_definition = definition; }

    std::string m_definition = kDefaultDefinition;
};

vcl::TClass TZemTableProperties::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TZemTableProperties>("TableDefinition",
                                                 &TZemTableProperties::GetTableDefinition,
                                                 &TZemTableProperties::SetTableDefinition),
    }};
    static const vcl::TClassInfo info{"TZemTable", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

}  // namespace

void TZemTable::SaveToStream(vcl::TStream& stream) {
    TZemTableProperties properties;
    properties.m_definition = TableDefinition();
    Zem::SavePersistentToStream(properties, stream);
}

void TZemTable::LoadFromStream(vcl::TStream& stream) {
    TZemTableProperties properties;
    Zem::LoadPersistentFromStream(properties, stream, false);
    SetTableDefinition(properties.m_definition);
}

}  // namespace toolkit
