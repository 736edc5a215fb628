// What the queue file streams of an operation class, for the tests that pin it: the published
// property list as text, and a check that each property's getter gives back what its setter took.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Object.h"
#include "vcl/Persistent.h"

namespace Crawlers::testing {

inline const char* KindName(vcl::TTypeKind kind) {
    switch (kind) {
        case vcl::TTypeKind::tkInteger:
            return "int";
        case vcl::TTypeKind::tkEnumeration:
            return "enum";
        case vcl::TTypeKind::tkSet:
            return "set";
        case vcl::TTypeKind::tkBoolean:
            return "bool";
        case vcl::TTypeKind::tkFloat:
            return "float";
        case vcl::TTypeKind::tkString:
            return "str";
        case vcl::TTypeKind::tkWString:
            return "wstr";
        case vcl::TTypeKind::tkClass:
            return "class";
    }
    return "?";
}

// "Name:kind" per property in GetPropList order, separated by spaces; "=N" follows a default,
// "!" marks a property without setter (not streamed).
inline std::string DescribePropList(vcl::TClass cls) {
    std::string text;
    for (const vcl::TPropInfo* prop : vcl::GetPropList(cls)) {
        if (!text.empty()) {
            text += ' ';
        }
        text += prop->name + ':' + KindName(prop->kind);
        if (prop->defaultValue) {
            text += '=' + std::to_string(*prop->defaultValue);
        }
        if (!prop->HasSetter()) {
            text += '!';
        }
    }
    return text;
}

// Sets every streamed property of a new instance (in list order) to a value of its own, then
// reads each back: the names whose getter does not give their value back. Topics are not
// checked where a crawling type follows them (setting the type sets its topic).
inline std::vector<std::string> MiswiredProperties(vcl::TClass cls) {
    std::unique_ptr<vcl::TObject> object(cls->construct(nullptr));
    const std::vector<const vcl::TPropInfo*> props = vcl::GetPropList(cls);
    auto ordinal = [](const vcl::TPropInfo& prop, std::size_t index) -> std::int64_t {
        switch (prop.kind) {
            case vcl::TTypeKind::tkBoolean:
                return prop.defaultValue.value_or(0) == 0 ? 1 : 0;
            case vcl::TTypeKind::tkEnumeration:
                return static_cast<std::int64_t>(prop.enumInfo->names.size()) - 1;
            case vcl::TTypeKind::tkSet:
                return 1;
            default:
                return static_cast<std::int64_t>(index) + 100;
        }
    };
    auto text = [](std::size_t index) { return "value " + std::to_string(index); };
    for (std::size_t i = 0; i < props.size(); ++i) {
        const vcl::TPropInfo& prop = *props[i];
        if (prop.setOrd) {
            prop.setOrd(*object, ordinal(prop, i));
        } else if (prop.setFloat) {
            prop.setFloat(*object, static_cast<double>(i) + 0.5);
        } else if (prop.setStr) {
            prop.setStr(*object, text(i));
        } else if (prop.setWStr) {
            const std::string narrow = text(i);
            prop.setWStr(*object, std::u16string(narrow.begin(), narrow.end()));
        }
    }
    const bool topicsDerived =
        std::any_of(props.begin(), props.end(),
                    [](const vcl::TPropInfo* prop) { return prop->name == "CrawlingType"; });
    std::vector<std::string> wrong;
    for (std::size_t i = 0; i < props.size(); ++i) {
        const vcl::TPropInfo& prop = *props[i];
        if (topicsDerived && prop.name == "Topics") {
            continue;
        }
        bool same = true;
        if (prop.setOrd) {
            same = prop.getOrd(*object) == ordinal(prop, i);
        } else if (prop.setFloat) {
            same = prop.getFloat(*object) == static_cast<double>(i) + 0.5;
        } else if (prop.setStr) {
            same = prop.getStr(*object) == text(i);
        } else if (prop.setWStr) {
            const std::string narrow = text(i);
            same = prop.getWStr(*object) == std::u16string(narrow.begin(), narrow.end());
        }
        if (!same) {
            wrong.push_back(prop.name);
        }
    }
    return wrong;
}

// A class and its published properties as DescribePropList gives them.
struct TPropListRow {
    vcl::TClass cls;
    std::string properties;
};

// Each row's class publishes the row's properties.
inline void ExpectPropLists(const std::vector<TPropListRow>& rows) {
    for (const TPropListRow& row : rows) {
        SCOPED_TRACE(row.cls->name);
        EXPECT_EQ(DescribePropList(row.cls), row.properties);
    }
}

// Each constructible class of the rows reads back what was set (MiswiredProperties).
inline void ExpectPropertiesReadBack(const std::vector<TPropListRow>& rows) {
    for (const TPropListRow& row : rows) {
        if (row.cls->construct == nullptr) {
            continue;
        }
        SCOPED_TRACE(row.cls->name);
        EXPECT_EQ(MiswiredProperties(row.cls), std::vector<std::string>{});
    }
}

}  // namespace Crawlers::testing
