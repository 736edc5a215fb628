#include "services/update/UpdateInformation.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "Zem/FileHelpers.h"
#include "Zem/HtmlEscapes.h"
#include "Zem/NotificationCtrl.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolders.h"
#include "platform/Utf16.h"
#include "services/update/InstalledComponentsRegistry.h"
#include "services/update/SignatureVerifier.h"
#include "vcl/StringCompare.h"

namespace Services::Update {

namespace {

// ---- Reading: a scanner of start tags, empty-element tags and end tags ----

struct TTag {
    enum Kind { Start, Empty, End } kind = Start;
    std::string name;                                             // lower case
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower case

    const std::string* Attribute(const std::string& lowerName) const {
        for (const auto& a : attributes) {
            if (a.first == lowerName) {
                return &a.second;
            }
        }
        return nullptr;
    }
};

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return out;
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
        out += '?';
        return;
    }
    std::u16string units;
    if (code < 0x10000) {
        units += static_cast<char16_t>(code);
    } else {
        units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    out += platform::Utf16ToUtf8(units);
}

// Character references and the five predefined entities decoded; anything else as written.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string entity = s.substr(i + 1, semi - i - 1);
        if (entity == "amp") {
            out += '&';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "apos") {
            out += '\'';
        } else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            char* end = nullptr;
            const std::string digits = entity.substr(hex ? 2 : 1);
            const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (digits.empty() || *end != '\0') {
                out += s[i];
                continue;
            }
            AppendUtf8(out, code);
        } else {
            out += s[i];
            continue;
        }
        i = semi;
    }
    return out;
}

class TScanner {
public:
    explicit TScanner(const std::string& text) : m_text(text) {}

    // The next tag; false at the end. Comments, declarations, processing instructions and
    // text between tags are skipped.
    bool Next(TTag& tag) {
        for (;;) {
            const std::size_t open = m_text.find('<', m_pos);
            if (open == std::string::npos) {
                return false;
            }
            if (m_text.compare(open, 4, "<!--") == 0) {
                const std::size_t end = m_text.find("-->", open + 4);
                m_pos = end == std::string::npos ? m_text.size() : end + 3;
                continue;
            }
            if (m_text.compare(open, 2, "<?") == 0 || m_text.compare(open, 2, "<!") == 0) {
                const std::size_t end = m_text.find('>', open);
                m_pos = end == std::string::npos ? m_text.size() : end + 1;
                continue;
            }
            return ReadTag(open, tag);
        }
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool ReadTag(std::size_t open, TTag& tag) {
        tag = TTag();
        std::size_t p = open + 1;
        if (p < m_text.size() && m_text[p] == '/') {
            tag.kind = TTag::End;
            ++p;
        }
        const std::size_t nameStart = p;
        while (p < m_text.size() && !IsSpace(m_text[p]) && m_text[p] != '>' && m_text[p] != '/') {
            ++p;
        }
        tag.name = Lower(m_text.substr(nameStart, p - nameStart));
        for (;;) {
            while (p < m_text.size() && IsSpace(m_text[p])) {
                ++p;
            }
            if (p >= m_text.size()) {
                m_pos = m_text.size();
                return true;
            }
            if (m_text[p] == '>') {
                m_pos = p + 1;
                return true;
            }
            if (m_text[p] == '/') {
                if (tag.kind == TTag::Start) {
                    tag.kind = TTag::Empty;
                }
                ++p;
                continue;
            }
            const std::size_t attrStart = p;
            while (p < m_text.size() && !IsSpace(m_text[p]) && m_text[p] != '=' &&
                   m_text[p] != '>' && m_text[p] != '/') {
                ++p;
            }
            std::string name = Lower(m_text.substr(attrStart, p - attrStart));
            while (p < m_text.size() && IsSpace(m_text[p])) {
                ++p;
            }
            std::string value;
            if (p < m_text.size() && m_text[p] == '=') {
                ++p;
                while (p < m_text.size() && IsSpace(m_text[p])) {
                    ++p;
                }
                if (p < m_text.size() && (m_text[p] == '"' || m_text[p] == '\'')) {
                    const char quote = m_text[p];
                    const std::size_t end = m_text.find(quote, p + 1);
                    const std::size_t stop = end == std::string::npos ? m_text.size() : end;
                    value = Unescape(m_text.substr(p + 1, stop - p - 1));
                    p = end == std::string::npos ? m_text.size() : end + 1;
                } else {
                    const std::size_t valueStart = p;
                    while (p < m_text.size() && !IsSpace(m_text[p]) && m_text[p] != '>') {
                        ++p;
                    }
                    value = Unescape(m_text.substr(valueStart, p - valueStart));
                }
            }
            if (name.empty()) {
                ++p;  // a stray character: never stand still
                continue;
            }
            tag.attributes.emplace_back(std::move(name), std::move(value));
        }
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

bool ToBool(const std::string& s) {
    return Lower(s) == "true";
}

std::int32_t ToInt(const std::string& s) {
    if (s.empty() || s.size() > 11) {
        return 0;
    }
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) {
        return 0;
    }
    return static_cast<std::int32_t>(v);
}

void ApplyAttributes(const TTag& tag, TSoftwareComponentItem& e) {
    for (const auto& [name, value] : tag.attributes) {
        if (name == "name")
            e.Name = value;
        else if (name == "guid")
            e.GUID = value;
        else if (name == "updatefilename")
            e.UpdateFileName = value;
        else if (name == "destinationpath")
            e.DestinationPath = value;
        else if (name == "version")
            e.Version = ToInt(value);
        else if (name == "downloadsize")
            e.DownloadSize = ToInt(value);
        else if (name == "installedsize")
            e.InstalledSize = ToInt(value);
        else if (name == "licenseprefix")
            e.LicensePrefix = value;
        else if (name == "scriptfilename")
            e.ScriptFileName = value;
        else if (name == "hidecomponent")
            e.Hidden = ToBool(value);
        else if (name == "updateonly")
            e.UpdateOnly = ToBool(value);
        else if (name == "forceupdate")
            e.ForceUpdate = ToBool(value);
        else if (name == "forcepath")
            e.ForcePath = ToBool(value);
        else if (name == "language")
            e.Language = value;
        else if (name == "parentguid")
            e.ItemParent = value;
        else if (name == "updatelocation")
            e.UpdateLocation = value;
        else if (name == "minbuildversion")
            e.MinBuildNumber = ToInt(value);
        else if (name == "maxbuildversion")
            e.MaxBuildNumber = ToInt(value);
        else if (name == "requirereboot")
            e.RequireReboot = ToBool(value);
        else if (name == "requireapprestart")
            e.RequireApplicationRestart = ToBool(value);
        else if (name == "newupdatepath")
            e.NewUpdateInformationPath = value;
        else if (name == "newupdatefile")
            e.NewUpdateInformationFile = value;
        else if (name == "parameters")
            e.Parameters = value;
        else if (name == "baseversiondisplay")
            e.BaseVersionDisplay = value;
        else if (name == "displaymode")
            e.DisplayMode = value;
        else if (name == "changeonrestart")
            e.ChangeOnRestart = ToBool(value);
        else if (name == "isonline") {
            if (ToBool(value)) {
                e.UpdateFileType = TUpdateFileType::ufHttp;
            }
        } else if (name == "rsasignatureaddress")
            e.RSASignatureAddress = value;
        else if (name == "rsasignaturefile")
            e.RSASignatureFile = value;
        else if (name == "nouserprompt")
            e.NoUserPrompt = ToBool(value);
        else if (name == "notshared")
            e.NotShared = ToBool(value);
    }
}

void TakeText(const TTag& tag, const std::string& attribute, const std::string& language,
              std::string& property) {
    const std::string* value = tag.Attribute(attribute);
    if (value == nullptr) {
        return;
    }
    const std::string* lang = tag.Attribute("language");
    if (lang != nullptr) {
        if (*lang == language) {
            property = *value;
        }
    } else if (property.empty()) {
        property = *value;
    }
}

void ApplyChild(const TTag& tag, const std::string& language, TSoftwareComponentItem& e) {
    auto get = [&](const char* name) {
        const std::string* v = tag.Attribute(name);
        return v == nullptr ? std::string() : *v;
    };
    if (tag.name == "dependencies") {
        e.Dependencies.Add(get("guid"));
    } else if (tag.name == "conflicts") {
        e.Conflicts.Add(get("guid"));
    } else if (tag.name == "application") {
        TApplicationVersion& a = e.AddApplication(get("guid"));
        a.MinVersion = ToInt(get("minversion"));
        a.MaxVersion = ToInt(get("maxversion"));
    } else if (tag.name == "description") {
        TakeText(tag, "string", language, e.Description);
    } else if (tag.name == "informationurl") {
        TakeText(tag, "url", language, e.InformationUrl);
    } else if (tag.name == "displayname") {
        TakeText(tag, "string", language, e.DisplayName);
    } else if (tag.name == "registerdll") {
        e.RegisterDllList.push_back(get("filename"));
    } else if (tag.name == "filedependencies") {
        e.FileDependencies.push_back(TFileDependencies{get("filename"), ToInt(get("minversion"))});
    } else if (tag.name == "installedfiles") {
        e.InstalledFileList.push_back(get("filename"));
    }
}

// ---- Writing ----

// Attribute values keep their line ends and tabs when read again.
std::string Escape(const std::string& s) {
    return Zem::EscapeMarkup(s, Zem::kEscapeLineEnds);
}

bool WantWritten(const TSoftwareComponentItem& e, bool includeNotShared) {
    if (e.NotShared && !includeNotShared) {
        return false;
    }
    if (e.NewStatus == TUpdateStatus::usInstall && !e.SoftwareUpdate) {
        return true;
    }
    return (e.CurrentStatus == TUpdateStatus::usInstall ||
            e.CurrentStatus == TUpdateStatus::usInstalledNewVersionNotAvailable ||
            e.CurrentStatus == TUpdateStatus::usNewVersionAvailable) &&
           e.NewStatus != TUpdateStatus::usNotInstalled;
}

void WriteEntry(const TSoftwareComponentItem& e, std::string& out) {
    auto attr = [&](const char* name, const std::string& value) {
        out += "\t\t";
        out += name;
        out += "=\t\t\t\"" + Escape(value) + "\"\r\n";
    };
    auto boolean = [](bool b) { return std::string(b ? "true" : "false"); };
    out += "\t<component\r\n";
    attr("name", e.Name);
    attr("guid", e.GUID);
    attr("updatefilename", e.UpdateFileName);
    attr("destinationpath", e.DestinationPath);
    attr("language", e.Language);
    attr("version", std::to_string(e.Version));
    attr("baseversiondisplay", e.BaseVersionDisplay);
    attr("downloadsize", std::to_string(e.DownloadSize));
    attr("installedsize", std::to_string(e.InstalledSize));
    attr("licenseprefix", e.LicensePrefix);
    attr("scriptfilename", e.ScriptFileName);
    attr("parentguid", e.ItemParent);
    attr("hidecomponent", boolean(e.Hidden));
    attr("updateonly", boolean(e.UpdateOnly));
    attr("forcepath", boolean(e.ForcePath));
    attr("forceupdate", boolean(e.ForceUpdate));
    attr("updatelocation", e.EffectiveUpdateLocation());
    attr("requirereboot", boolean(e.RequireReboot));
    attr("requireapprestart", boolean(e.RequireApplicationRestart));
    attr("changeonrestart", boolean(e.ChangeOnRestart));
    attr("parameters", e.Parameters);
    attr("displaymode", e.DisplayMode);
    attr("rsasignatureaddress", e.EffectiveRSASignatureAddress());
    attr("rsasignaturefile", e.RSASignatureFile);
    out += "\t>\r\n";
    auto child = [&](const char* element, const char* attribute, const std::string& value,
                     const std::string& extra = std::string()) {
        out += "\t\t<";
        out += element;
        out += "\t\t\t";
        out += attribute;
        out += "=\t\t\t\"" + Escape(value) + "\"" + extra + "/>\r\n";
    };
    for (std::size_t i = 0; i < e.Dependencies.Count(); ++i) {
        child("Dependencies", "GUID", e.Dependencies.Guid(i));
    }
    for (std::size_t i = 0; i < e.Conflicts.Count(); ++i) {
        child("Conflicts", "GUID", e.Conflicts.Guid(i));
    }
    for (const TApplicationVersion& a : e.Applications) {
        child("Application", "GUID", a.GUID);
    }
    for (const std::string& f : e.RegisterDllList) {
        child("RegisterDll", "FileName", f);
    }
    for (const TFileDependencies& d : e.FileDependencies) {
        child("FileDependencies", "FileName", d.FileName,
              "\tMinVersion=\"" + std::to_string(d.MinVersion) + "\"");
    }
    for (const std::string& f : e.InstalledFileList) {
        child("InstalledFiles", "FileName", f);
    }
    child("Description", "String", e.Description);
    child("DisplayName", "String", e.DisplayName);
    child("InformationUrl", "Url", e.InformationUrl);
    out += "\t</component>\r\n";
}

}  // namespace

void TUpdateInformationStream::LoadComponents(TSoftwareComponentList& list) {
    list.Clear();
    TScanner scanner(Text);
    TTag tag;
    while (scanner.Next(tag)) {
        if (tag.kind != TTag::Start ||
            (tag.name != "components" && tag.name != "softwareupdates")) {
            continue;
        }
        const bool software = tag.name == "softwareupdates";
        const std::string group = tag.name;
        const std::string entryName = software ? "software" : "component";
        while (scanner.Next(tag) && !(tag.kind == TTag::End && tag.name == group)) {
            if (tag.name != entryName || tag.kind == TTag::End) {
                continue;
            }
            auto e = std::make_unique<TSoftwareComponentItem>();
            e->SoftwareUpdate = software;
            ApplyAttributes(tag, *e);
            if (tag.kind == TTag::Start) {
                while (scanner.Next(tag) && !(tag.kind == TTag::End && tag.name == entryName)) {
                    if (tag.kind == TTag::Empty) {
                        ApplyChild(tag, Language, *e);
                    }
                }
            }
            if (FilterLanguage && !e->Language.empty() &&
                vcl::AnsiCompareText(e->Language, Language) != 0) {
                continue;
            }
            list.Add(e.release());
        }
    }
}

void TUpdateInformationStream::SaveComponents(const TSoftwareComponentList& list,
                                              bool includeNotShared) {
    std::string out = "<softwarecomponentupdate>\r\n  <components>";
    bool any = false;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (WantWritten(*list[i], includeNotShared)) {
            WriteEntry(*list[i], out);
            any = true;
        }
    }
    Text = any ? out + "  </components>\r\n</softwarecomponentupdate>" : std::string();
}

TUpdateInformationFile::TUpdateInformationFile(std::string fileName, std::string language, NoRead)
    : TUpdateInformationStream(std::move(language)), FileName(std::move(fileName)) {}

TUpdateInformationFile::TUpdateInformationFile(std::string fileName, std::string language)
    : TUpdateInformationFile(std::move(fileName), std::move(language), NoRead{}) {
    std::string bytes;
    if (!platform::ReadWholeFile(FileName, bytes)) {
        throw EUpdateFileOpenError("Cannot open file \"" + FileName + "\"");
    }
    Text = ScrambleText(bytes);
}

std::unique_ptr<TUpdateInformationFile> TUpdateInformationFile::CreateForFile(
    const std::string& fileName, bool createNew, const std::string& language) {
    struct stat st {};
    if (createNew || ::stat(fileName.c_str(), &st) != 0) {
        const std::size_t slash = fileName.rfind('/');
        if (slash != std::string::npos) {
            platform::CreateFolders(fileName.substr(0, slash + 1));
        }
        return std::make_unique<TUpdateInformationFile>(fileName, language, NoRead{});
    }
    return std::make_unique<TUpdateInformationFile>(fileName, language);
}

void TUpdateInformationFile::SaveComponents(const TSoftwareComponentList& list,
                                            bool includeNotShared) {
    TUpdateInformationStream::SaveComponents(list, includeNotShared);
    if (!platform::WriteFileAtomically(FileName, ScrambleText(Text), 0644)) {
        throw EUpdateFileOpenError("Cannot write file \"" + FileName + "\"");
    }
}

TRSAUpdateInformationFile::TRSAUpdateInformationFile(const std::string& fileName,
                                                     const TGetPublicKey& onGetPublicKey,
                                                     std::string language)
    : TUpdateInformationStream(std::move(language)) {
    std::string bytes;
    if (!platform::ReadWholeFile(fileName, bytes)) {
        throw EUpdateFileOpenError("Cannot open file \"" + fileName + "\"");
    }
    std::string key;
    if (onGetPublicKey) {
        onGetPublicKey(key);
    }
    std::string payload;
    m_verified = VerifySignedFile(bytes, payload, key);
    if (!m_verified) {
        Zem::GetNotificationCtrl().Dispatch(kNotifyDescriptionNotVerified, this, {});
        return;
    }
    Text = ScrambleText(payload);
}

}  // namespace Services::Update
