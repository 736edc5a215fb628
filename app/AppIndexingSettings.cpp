/*
 * Gives the indexing code its settings by key name, taken from the application's configuration
 * where a key of a fitting type exists and from m_defaults otherwise. Every getter and setter
 * first calls Find, which turns the name into a section, an index and a type. Reads and writes
 * follow the same choice, so a value that was set is read back from the same place.
 */
#include "app/AppIndexingSettings.h"

#include "appconfig/AppConfig.h"
#include "vcl/StringCompare.h"

namespace App {

namespace {

// A null section means that the key was not found; the index and kind count only when it is set.
// The section belongs to the configuration and is looked up again on every call.
struct TKeyRef {
    Zem::TBaseConfigSection* section = nullptr;
    std::int32_t index = -1;
    vcl::TTypeKind kind = vcl::TTypeKind::tkInteger;
};

// Splits "Autoupdates\category\name" and searches the section of that category; any other key is
// searched whole in the user section. For "Autoupdates\Mail\On" the prefix has 12 characters, the
// next backslash is at 16, the category is "Mail" and the name "On". The prefix must match in
// case, while category and name are compared without regard to case. A missing second backslash or
// an unknown category gives an empty reference.
TKeyRef Find(const std::string& key) {
    TKeyRef ref;
    TAppConfig& config = GetAppConfig();
    Zem::TBaseConfigSection* section = &config.UserSection();
    std::string name = key;
    const std::string prefix = "Autoupdates\\";
    if (key.compare(0, prefix.size(), prefix) == 0) {
        const std::size_t slash = key.find('\\', prefix.size());
        if (slash == std::string::npos) {
            return ref;
        }
        const std::string category = key.substr(prefix.size(), slash - prefix.size());
        section = nullptr;
        for (std::int32_t i = 0; i < kRefreshCategoryCount; ++i) {
            if (vcl::SameText(category, RefreshCategoryName(i))) {
                section = &config.GetRefreshSection(i);
            }
        }
        name = key.substr(slash + 1);
        if (section == nullptr) {
            return ref;
        }
    }
    // The loop does not stop at a match, so the last key of that name would count.
    for (std::int32_t i = 0; i < section->KeyCount(); ++i) {
        if (vcl::SameText(section->Key(i).name, name)) {
            ref.section = section;
            ref.index = i;
            ref.kind = section->Key(i).kind;
        }
    }
    return ref;
}

}  // namespace

std::int32_t TAppIndexingSettings::GetInteger(const std::string& key) {
    const TKeyRef ref = Find(key);
    if (ref.section == nullptr) {
        return m_defaults.GetInteger(key);
    }
    // GetBoolean comes through here as well, so a boolean key is answered as 1 or 0. String and
    // float keys go to m_defaults.
    if (ref.kind == vcl::TTypeKind::tkBoolean) {
        return ref.section->GetBoolean(ref.index) ? 1 : 0;
    }
    return ref.kind == vcl::TTypeKind::tkInteger ? ref.section->GetInteger(ref.index)
                                                 : m_defaults.GetInteger(key);
}

bool TAppIndexingSettings::GetBoolean(const std::string& key) {
    return GetInteger(key) != 0;
}

// No conversion takes place: a key of another type is read from m_defaults, just like an unknown
// one.
std::string TAppIndexingSettings::GetString(const std::string& key) {
    const TKeyRef ref = Find(key);
    return ref.section != nullptr && ref.kind == vcl::TTypeKind::tkString
               ? ref.section->GetString(ref.index)
               : m_defaults.GetString(key);
}

double TAppIndexingSettings::GetFloat(const std::string& key) {
    const TKeyRef ref = Find(key);
    return ref.section != nullptr && ref.kind == vcl::TTypeKind::tkFloat
               ? ref.section->GetFloat(ref.index)
               : m_defaults.GetFloat(key);
}

void TAppIndexingSettings::SetInteger(const std::string& key, std::int32_t value) {
    const TKeyRef ref = Find(key);
    if (ref.section == nullptr) {
        m_defaults.SetInteger(key, value);
    } else if (ref.kind == vcl::TTypeKind::tkBoolean) {
        // A boolean key keeps only zero or not zero: 5 is stored as true and reads back as 1.
        ref.section->SetBoolean(ref.index, value != 0);
    } else if (ref.kind == vcl::TTypeKind::tkInteger) {
        ref.section->SetInteger(ref.index, value);
    } else {
        m_defaults.SetInteger(key, value);
    }
}

void TAppIndexingSettings::SetBoolean(const std::string& key, bool value) {
    SetInteger(key, value ? 1 : 0);
}

void TAppIndexingSettings::SetString(const std::string& key, const std::string& value) {
    const TKeyRef ref = Find(key);
    if (ref.section != nullptr && ref.kind == vcl::TTypeKind::tkString) {
        ref.section->SetString(ref.index, value);
    } else {
        m_defaults.SetString(key, value);
    }
}

void TAppIndexingSettings::SetFloat(const std::string& key, double value) {
    const TKeyRef ref = Find(key);
    if (ref.section != nullptr && ref.kind == vcl::TTypeKind::tkFloat) {
        ref.section->SetFloat(ref.index, value);
    } else {
        m_defaults.SetFloat(key, value);
    }
}

std::string TAppIndexingSettings::DataFolder() {
    return GetUserDataFolder();
}

}  // namespace App
