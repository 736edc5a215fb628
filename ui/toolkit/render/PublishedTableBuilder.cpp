/*
 * Fills a markup table from the published properties of the current object: their values become
 * text, progress bars, check marks, group glyphs, style attributes and visibility conditions.
 * AcceptElement stores what it finds out about an element in elementKind, propertyName and
 * propInfo, and GetElementText and SetupContentObject read these members, so they must run after
 * it for the same element. While measuring is set, texts and conditions use samples and defaults
 * instead of property values.
 */
#include "toolkit/render/PublishedTableBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "Zem/DateTimeHelpers.h"

namespace toolkit {

const char* const kTrueText = "Yes";
const char* const kFalseText = "No";
const char* const kNotAvailableText = "n/a";

namespace {

// The set is created on first use, so a registration made during static initialization in another
// source file finds it ready. Names are stored in lower case; lookups must lower theirs too.
std::set<std::pair<vcl::TClass, std::string>>& DateTimeProperties() {
    static std::set<std::pair<vcl::TClass, std::string>> registry;
    return registry;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The Boolean properties of a class in alphabetical order of their names.
const std::vector<const vcl::TPropInfo*>& BooleanProperties(vcl::TClass cls) {
    // The list is built once per class. Adding a class to a std::map does not move the vectors
    // already in it, so references returned earlier stay valid.
    static std::map<vcl::TClass, std::vector<const vcl::TPropInfo*>> cache;
    auto it = cache.find(cls);
    if (it != cache.end()) {
        return it->second;
    }
    std::vector<const vcl::TPropInfo*> list;
    for (const vcl::TPropInfo* info : vcl::GetPropList(cls)) {
        if (info->kind == vcl::TTypeKind::tkBoolean) {
            list.push_back(info);
        }
    }
    // ApplyStateStyles applies attributes in this order, so the sort fixes which of two true
    // properties comes last: Checked goes before Enabled however the class declares them.
    std::sort(list.begin(), list.end(), [](const vcl::TPropInfo* a, const vcl::TPropInfo* b) {
        return Lower(a->name) < Lower(b->name);
    });
    return cache.emplace(cls, std::move(list)).first->second;
}

std::string LoremIpsum() {
    static const std::string text = [] {
        const std::string passage =
            "Lorem ipsum dolor sit amet, consectetaur adipisicing elit, sed do eiusmod tempor "
            "incididunt ut "
            "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation "
            "ullamco laboris "
            "nisi ut aliquip ex ea commodo consequat. Duis aute irure dolor in reprehenderit in "
            "voluptate velit "
            "esse cillum dolore eu fugiat nulla pariatur. Excepteur sint occaecat cupidatat non "
            "proident, sunt in "
            "culpa qui officia deserunt mollit anim id est laborum. ";
        std::string out;
        while (out.size() < 814) {
            out += passage;
        }
        out.resize(814);
        return out;
    }();
    return text;
}

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

void RegisterDateTimeProperty(vcl::TClass cls, const std::string& name) {
    DateTimeProperties().emplace(cls, Lower(name));
}

// Climbs the parent chain, so a registration for a class also covers its descendants. A registered
// property that is not floating-point is still not treated as a date.
bool IsDateTimeProperty(vcl::TClass cls, const vcl::TPropInfo& info) {
    if (info.kind != vcl::TTypeKind::tkFloat) {
        return false;
    }
    for (vcl::TClass c = cls; c != nullptr; c = c->parent) {
        if (DateTimeProperties().count({c, Lower(info.name)}) != 0) {
            return true;
        }
    }
    return false;
}

std::string FormatDateTime(const std::string& format, double value) {
    const Zem::TDateTimeFields f = Zem::DecodeDateTime(value);
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    // Day 0 has to land on Saturday, so 6 is added before the remainder. The extra 7 keeps the
    // index from going negative, since % keeps the sign of its left side: day -1 gives (-1 + 7 +
    // 6) % 7 = 5, Friday.
    const int weekday =
        static_cast<int>(((static_cast<std::int64_t>(std::floor(value)) % 7) + 7 + 6) % 7);
    std::string out;
    bool twelveHour = false;
    // The hour token usually stands in front of the AM/PM marker, so the format is searched for a
    // marker before output starts; otherwise h would already be printed in 24-hour form.
    for (std::size_t k = 0; k + 1 < format.size() + 1; ++k) {
        if (Lower(format.substr(k, 5)) == "am/pm" || Lower(format.substr(k, 3)) == "a/p") {
            twelveHour = true;
        }
    }
    std::size_t i = 0;
    while (i < format.size()) {
        // Matching uses a lowered copy, so tokens work in either case. The longer token of a
        // family is tested first: with yy ahead of yyyy, a four-digit year would print as two
        // two-digit ones.
        const std::string rest = Lower(format.substr(i));
        auto starts = [&rest](const char* token) { return rest.rfind(token, 0) == 0; };
        const char c = format[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = format.find(c, i + 1);
            // Quoted text is copied without its quotes and without token lookup. A quote that is
            // not closed runs to the end of the format.
            out += format.substr(i + 1, (end == std::string::npos ? format.size() : end) - i - 1);
            i = end == std::string::npos ? format.size() : end + 1;
        } else if (starts("c")) {
            // The token c stands for date plus time, and the time is left out when the value has
            // no fraction. The two inner formats contain no c, so the recursion ends after one
            // level.
            out += FormatDateTime("m/d/yyyy", value);
            if (value - std::floor(value) != 0) {
                out += " " + FormatDateTime("h:nn:ss AM/PM", value);
            }
            ++i;
        } else if (starts("yyyy")) {
            out += std::to_string(f.year);
            i += 4;
        } else if (starts("yy")) {
            out += TwoDigits(f.year % 100);
            i += 2;
        } else if (starts("mmmm")) {
            out += kMonths[f.month - 1];
            i += 4;
        } else if (starts("mmm")) {
            out += std::string(kMonths[f.month - 1]).substr(0, 3);
            i += 3;
        } else if (starts("mm")) {
            out += TwoDigits(f.month);
            i += 2;
        } else if (starts("m")) {
            out += std::to_string(f.month);
            ++i;
        } else if (starts("dddd")) {
            out += kDays[weekday];
            i += 4;
        } else if (starts("ddd")) {
            out += std::string(kDays[weekday]).substr(0, 3);
            i += 3;
        } else if (starts("dd")) {
            out += TwoDigits(f.day);
            i += 2;
        } else if (starts("d")) {
            out += std::to_string(f.day);
            ++i;
        } else if (starts("hh") || starts("h")) {
            int h = f.hour;
            if (twelveHour) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                h = h % 12 == 0 ? 12 : h % 12;
            }
            const bool two = starts("hh");
            out += two ? TwoDigits(h) : std::to_string(h);
            i += two ? 2 : 1;
        } else if (starts("nn") || starts("n")) {
            const bool two = starts("nn");
            out += two ? TwoDigits(f.minute) : std::to_string(f.minute);
            i += two ? 2 : 1;
        } else if (starts("ss") || starts("s")) {
            const bool two = starts("ss");
            out += two ? TwoDigits(f.second) : std::to_string(f.second);
            i += two ? 2 : 1;
        } else if (starts("zzz")) {
            char b[8];
            std::snprintf(b, sizeof b, "%03d", f.millisecond);
            out += b;
            i += 3;
        } else if (starts("am/pm")) {
            // The marker is consumed as a whole, or its m would be read as a month token. Its case
            // in the format does not matter: this form prints capitals, a/p a small letter.
            out += f.hour < 12 ? "AM" : "PM";
            i += 5;
        } else if (starts("a/p")) {
            out += f.hour < 12 ? "a" : "p";
            i += 3;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Reads the expression as a property name, optionally after "not ". A property of ordinal or float
// kind is true when not zero, a string when not empty. With no object, no such property or another
// kind the default stands, and the negation applies to it as well: "not X" with default true then
// gives false.
bool TZemPublishedTableBuilder::EvaluateCondition(const std::string& expression,
                                                  bool defaultValue) {
    // During measuring the default is returned as it is, without the negation, so the answer does
    // not depend on the object at hand.
    if (measuring) {
        return defaultValue;
    }
    std::string name = expression;
    bool negate = false;
    if (name.rfind("not ", 0) == 0) {
        negate = true;
        name = name.substr(4);
    }
    bool answer = defaultValue;
    vcl::TObject* object = GetCurrentObject();
    const vcl::TPropInfo* info =
        object != nullptr ? vcl::GetPropInfo(object->ClassType(), name) : nullptr;
    if (info != nullptr) {
        switch (info->kind) {
            case vcl::TTypeKind::tkInteger:
            case vcl::TTypeKind::tkEnumeration:
            case vcl::TTypeKind::tkBoolean:
                answer = info->getOrd && info->getOrd(*object) != 0;
                break;
            case vcl::TTypeKind::tkFloat:
                answer = info->getFloat && info->getFloat(*object) != 0;
                break;
            case vcl::TTypeKind::tkString:
                answer = info->getStr && !info->getStr(*object).empty();
                break;
            case vcl::TTypeKind::tkWString:
                answer = info->getWStr && !info->getWStr(*object).empty();
                break;
            default:
                break;
        }
    }
    return negate ? !answer : answer;
}

// A cell or element without the attribute is visible. The default of true also keeps conditional
// ones in while measuring, so that they take part in the measurement.
bool TZemPublishedTableBuilder::EvaluateVisible(const TAttributeLines& attributes) {
    std::string value;
    if (!FindAttribute(attributes, "visible", value)) {
        return true;
    }
    return EvaluateCondition(value, true);
}

// Clears the three members first, so an element that is not a property cannot inherit the kind or
// property of the one before. elementKind stays 0 for plain text; 1, 2 and 3 select the progress
// bar, check mark and group glyph in SetupContentObject. If several of the words are present, the
// first one tested wins.
void TZemPublishedTableBuilder::AnalyzeElement(TBuilderCallbackObject& callback) {
    elementKind = 0;
    propertyName.clear();
    propInfo = nullptr;
    const TZemTableCellContentObject* element = callback.contentObject;
    if (element == nullptr || element->tag != "property") {
        return;
    }
    propertyName = AttributeValue(element->attributes, "name");
    vcl::TClass cls = GetItemClass();
    propInfo =
        cls != nullptr && !propertyName.empty() ? vcl::GetPropInfo(cls, propertyName) : nullptr;
    if (HasBareWord(element->attributes, "progressbar")) {
        elementKind = 1;
    } else if (HasBareWord(element->attributes, "checkbox")) {
        elementKind = 2;
    } else if (HasBareWord(element->attributes, "groupbutton")) {
        elementKind = 3;
    }
}

bool TZemPublishedTableBuilder::SetupCellRenderer(TBuilderCallbackObject& callback) {
    if (!TZemCustomViewTableBuilder::SetupCellRenderer(callback)) {
        return false;
    }
    return EvaluateVisible(callback.cell->attributeStrings);
}

// AnalyzeElement runs after the base class and the visible condition have agreed, so an element
// refused there leaves the members as they were. A property the class does not have is dropped,
// except while measuring.
bool TZemPublishedTableBuilder::AcceptElement(TBuilderCallbackObject& callback) {
    if (!TZemCustomViewTableBuilder::AcceptElement(callback) ||
        !EvaluateVisible(callback.contentObject->attributes)) {
        return false;
    }
    AnalyzeElement(callback);
    return callback.contentObject->tag != "property" || propInfo != nullptr || measuring;
}

std::string TZemPublishedTableBuilder::SampleText(const TZemTableCellContentObject& element) {
    switch (propInfo->kind) {
        case vcl::TTypeKind::tkInteger:
            // A signed 64-bit number takes at most 20 characters with its sign, so 21 digits cover
            // the longest.
            return std::string(21, '9');
        case vcl::TTypeKind::tkBoolean:
            return std::string(kTrueText).size() > std::string(kFalseText).size() ? kTrueText
                                                                                  : kFalseText;
        case vcl::TTypeKind::tkFloat:
            if (IsDateTimeProperty(GetItemClass(), *propInfo)) {
                std::string format = AttributeValue(element.attributes, "datetimeformat");
                // The sample value has a time part, so the default format c prints both date and
                // time; the X leaves room for one more character.
                return FormatDateTime(format.empty() ? "c" : format, 36872.993035) + "X";
            }
            // The en dash (the 8-bit 150 of code page 1252) as one code point.
            return "\xE2\x80\x93"
                   "922337203685477.5808";
        default:
            // Enumerations, sets and strings end up here. Markup can avoid this long text with a
            // lengthreference attribute, which GetElementText takes before calling this method.
            return LoremIpsum();
    }
}

// An empty result tells GetElementText to show the emptytext attribute or the n/a text, so a
// missing string getter, a date of zero and an empty set all end there.
std::string TZemPublishedTableBuilder::PropertyText(vcl::TObject& object,
                                                    const TZemTableCellContentObject& element) {
    const vcl::TPropInfo& info = *propInfo;
    switch (info.kind) {
        case vcl::TTypeKind::tkInteger:
            return info.getOrd ? std::to_string(info.getOrd(object)) : std::string();
        case vcl::TTypeKind::tkBoolean:
            return info.getOrd && info.getOrd(object) != 0 ? kTrueText : kFalseText;
        case vcl::TTypeKind::tkEnumeration: {
            const std::int64_t ordinal = info.getOrd ? info.getOrd(object) : 0;
            // An ordinal with no name is printed as a number: with three names, 5 gives "5".
            if (info.enumInfo != nullptr && ordinal >= 0 &&
                ordinal < static_cast<std::int64_t>(info.enumInfo->names.size())) {
                return info.enumInfo->names[static_cast<std::size_t>(ordinal)];
            }
            return std::to_string(ordinal);
        }
        case vcl::TTypeKind::tkSet: {
            const auto bits = static_cast<std::uint32_t>(info.getOrd ? info.getOrd(object) : 0);
            std::string out;
            for (std::size_t i = 0;
                 info.enumInfo != nullptr && i < info.enumInfo->names.size() && i < 32; ++i) {
                // Bit i belongs to name i: with names A, B and C the value 5 (binary 101) gives
                // "A,C". The loop stops at 32 because shifting a 32-bit value further is
                // undefined.
                if ((bits & (1u << i)) != 0) {
                    out += (out.empty() ? "" : ",") + info.enumInfo->names[i];
                }
            }
            return out;
        }
        case vcl::TTypeKind::tkFloat: {
            const double value = info.getFloat ? info.getFloat(object) : 0;
            if (IsDateTimeProperty(GetItemClass(), info)) {
                if (value == 0) {
                    return std::string();
                }
                const std::string format = AttributeValue(element.attributes, "datetimeformat");
                return FormatDateTime(format.empty() ? "c" : format, value);
            }
            char b[40];
            // Fifteen significant digits hide binary rounding noise: 0.1 prints as 0.1, while 17
            // digits would show 0.10000000000000001.
            std::snprintf(b, sizeof b, "%.15g", value);
            return b;
        }
        case vcl::TTypeKind::tkString:
            return info.getStr ? info.getStr(object) : std::string();
        case vcl::TTypeKind::tkWString: {
            if (!info.getWStr) {
                return std::string();
            }
            const std::u16string wide = info.getWStr(object);
            std::u32string chars;
            for (std::size_t i = 0; i < wide.size(); ++i) {
                char32_t c = wide[i];
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                    wide[i + 1] <= 0xDFFF) {
                    // Joins a surrogate pair, so D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600; the extra ++i skips the low half. A half without its partner
                    // becomes U+FFFD below.
                    c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
                    ++i;
                } else if (c >= 0xD800 && c <= 0xDFFF) {
                    c = 0xFFFD;
                }
                chars += c;
            }
            return CharsToUtf8(chars);
        }
        default:
            return std::string();
    }
}

void TZemPublishedTableBuilder::GetElementText(TBuilderCallbackObject& callback,
                                               std::string& text) {
    TZemCustomViewTableBuilder::GetElementText(callback, text);
    if (propInfo == nullptr || callback.contentObject == nullptr) {
        return;
    }
    const TZemTableCellContentObject& element = *callback.contentObject;
    if (measuring) {
        // Replaces whatever the base class supplied, even with an empty string, which then leads
        // to SampleText.
        text = AttributeValue(element.attributes, "lengthreference");
    }
    if (!text.empty() || elementKind != 0) {
        return;
    }
    if (measuring) {
        text = SampleText(element);
        return;
    }
    vcl::TObject* object = GetCurrentObject();
    if (object != nullptr) {
        text = PropertyText(*object, element);
    }
    if (text.empty()) {
        std::string empty;
        // An emptytext attribute that is present but blank gives blank text; n/a appears when the
        // attribute is absent.
        text = FindAttribute(element.attributes, "emptytext", empty) ? empty : kNotAvailableText;
    }
}

void TZemPublishedTableBuilder::SetupContentObject(TBuilderCallbackObject& callback) {
    TZemCustomViewTableBuilder::SetupContentObject(callback);
    const TZemTableCellContentObject& element = *callback.contentObject;
    vcl::TObject* object = GetCurrentObject();
    auto ordinal = [this, object]() -> std::int64_t {
        if (propInfo != nullptr && object != nullptr && propInfo->getOrd) {
            return propInfo->getOrd(*object);
        }
        return 0;
    };
    const bool hasValue = propInfo != nullptr && object != nullptr;
    switch (elementKind) {
        case 1: {
            auto* bar = GetBuilderGraphicalObject<TProgressGraphicalObject>(callback);
            bar->dropShadow = HasBareWord(element.attributes, "dropshadow");
            if (hasValue) {
                // Clamped because a plain cast would wrap: 2147483648 stays at 2147483647 instead
                // of turning negative.
                bar->position = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(ordinal(), INT32_MIN, INT32_MAX));
            }
            break;
        }
        case 2: {
            auto* mark = GetBuilderGraphicalObject<TCheckmarkObject>(callback);
            if (hasValue) {
                mark->state = static_cast<std::uint8_t>(ordinal());
            }
            break;
        }
        case 3: {
            auto* glyph = GetBuilderGraphicalObject<TGroupGlyph>(callback);
            if (hasValue) {
                glyph->state = static_cast<std::uint8_t>(ordinal());
            }
            glyph->resourceName = AttributeValue(element.attributes, "GroupGlyphResName");
            if (!glyph->resourceName.empty()) {
                glyph->lowColorResourceName =
                    AttributeValue(element.attributes, "GroupGlyphLowColorResName");
            }
            break;
        }
        default:
            // A separator is not a property, so AnalyzeElement leaves its kind at 0 and it arrives
            // here along with plain text elements, which pass through untouched.
            if (element.tag == "separator") {
                auto* separator = GetBuilderGraphicalObject<TSeparatorGraphicalObject>(callback);
                const std::string orientation = AttributeValue(element.attributes, "orientation");
                if (EqualsIgnoreCase(orientation, "soVertical")) {
                    separator->SetOrientation(TSeparatorGraphicalObjectOrientation::soVertical);
                } else if (EqualsIgnoreCase(orientation, "soHorizontal")) {
                    separator->SetOrientation(TSeparatorGraphicalObjectOrientation::soHorizontal);
                }
                const std::string style = AttributeValue(element.attributes, "style");
                if (EqualsIgnoreCase(style, "ssBlank")) {
                    separator->style = TSeparatorGraphicalObjectStyle::ssBlank;
                } else if (EqualsIgnoreCase(style, "ssLine")) {
                    separator->style = TSeparatorGraphicalObjectStyle::ssLine;
                }
                std::int32_t size = 0;
                // Text that is not a number gives 0, and numbers are held between 0 and 1000: 5000
                // becomes 1000.
                separator->size = TryParseInt(AttributeValue(element.attributes, "size"), size)
                                      ? std::clamp(size, 0, 1000)
                                      : 0;
            }
            break;
    }
}

// Applies the hot attributes first and then the attributes named after each true Boolean property,
// in the order of BooleanProperties. GetCellStyle and GetTagStyle call it after the base class, so
// state attributes follow the style that class sets up.
void TZemPublishedTableBuilder::ApplyStateStyles(TBuilderCallbackObject& callback,
                                                 TStyleObject& style) {
    TZemCustomViewTableRenderer* renderer = GetRenderer();
    if (renderer != nullptr && item != nullptr && renderer->HotItemIndex() == item->index &&
        renderer->HotCell() == callback.cell && renderer->HotOverGraphicalRenderer()) {
        style.ApplyAttributes("hot");
    }
    vcl::TClass cls = GetItemClass();
    if (cls == nullptr) {
        return;
    }
    vcl::TObject* object = GetCurrentObject();
    for (const vcl::TPropInfo* info : BooleanProperties(cls)) {
        // While measuring, every Boolean property counts as true, whatever the object holds, so
        // the measured style includes the attributes of all these states.
        if (measuring || (object != nullptr && info->getOrd && info->getOrd(*object) != 0)) {
            style.ApplyAttributes(info->name);
        }
    }
}

void TZemPublishedTableBuilder::GetCellStyle(TBuilderCallbackObject& callback,
                                             TStyleObject& style) {
    TZemCustomViewTableBuilder::GetCellStyle(callback, style);
    ApplyStateStyles(callback, style);
}

void TZemPublishedTableBuilder::GetTagStyle(TBuilderCallbackObject& callback, TStyleObject& style) {
    TZemCustomViewTableBuilder::GetTagStyle(callback, style);
    ApplyStateStyles(callback, style);
}

void TZemPublishedTableBuilder::Build() {
    TZemCustomViewTableBuilder::Build();
    if (item == nullptr) {
        return;
    }
    std::string expression;
    // Set on each build that has an item, so a value from an earlier build does not linger. The
    // condition defaults to false, so an item is not marked as alternate while measuring.
    item->alternate = Table() != nullptr &&
                      FindAttribute(Table()->AttributeStrings(), "alternatebg", expression) &&
                      EvaluateCondition(expression, false);
}

}  // namespace toolkit
