// The published table builder: fills a row table from the published properties of the object
// the row shows. "property" elements become a property's value as text, or a progress bar, a
// check mark or a group button driven by it; "visible" conditions show or hide cells and
// elements; true Boolean properties and the hot cell switch on prefixed style attributes; in
// measuring mode the widest sample texts stand in for values. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/render/CustomViewTable.h"
#include "vcl/Persistent.h"

namespace toolkit {

// Marks a float property of a class as a date-time (days since 1899-12-30).
void RegisterDateTimeProperty(vcl::TClass cls, const std::string& name);
bool IsDateTimeProperty(vcl::TClass cls, const vcl::TPropInfo& info);
// The run-time's FormatDateTime for the formats the mark-up uses ("c" and the d, m, y, h, n,
// s, z, am/pm and quoted-literal tokens), in US English.
std::string FormatDateTime(const std::string& format, double value);

// The texts of Boolean values and of a missing value.
extern const char* const kTrueText;
extern const char* const kFalseText;
extern const char* const kNotAvailableText;

class TZemPublishedTableBuilder : public TZemCustomViewTableBuilder {
public:
    using TZemCustomViewTableBuilder::TZemCustomViewTableBuilder;

    bool SetupCellRenderer(TBuilderCallbackObject& callback) override;
    bool AcceptElement(TBuilderCallbackObject& callback) override;
    void GetElementText(TBuilderCallbackObject& callback, std::string& text) override;
    void SetupContentObject(TBuilderCallbackObject& callback) override;
    void GetCellStyle(TBuilderCallbackObject& callback, TStyleObject& style) override;
    void GetTagStyle(TBuilderCallbackObject& callback, TStyleObject& style) override;
    void Build() override;

    virtual vcl::TObject* GetCurrentObject() = 0;
    virtual vcl::TClass GetItemClass() = 0;

    bool EvaluateCondition(const std::string& expression, bool defaultValue);
    bool EvaluateVisible(const TAttributeLines& attributes);
    void AnalyzeElement(TBuilderCallbackObject& callback);
    void ApplyStateStyles(TBuilderCallbackObject& callback, TStyleObject& style);

    std::string propertyName;
    const vcl::TPropInfo* propInfo = nullptr;
    std::uint8_t elementKind = 0;  // 0 text, 1 progress bar, 2 check box, 3 group button

private:
    std::string PropertyText(vcl::TObject& object, const TZemTableCellContentObject& element);
    std::string SampleText(const TZemTableCellContentObject& element);
};

}  // namespace toolkit
