#include "integration/ComponentRegistration.h"

#include <algorithm>
#include <cctype>

#include "Zem/EscapeString.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "integration/ComponentRegistrar.h"
#include "platform/SafeArray.h"
#include "platform/ShellWindow.h"

namespace Integration {

namespace reg = platform::registry;
using crawlers::plugins::TGDSPluginInfo;

namespace {

// A description longer than this is no plug-in's: refused before it is read.
constexpr std::int32_t kMaxDescriptionEntries = 64;

class TNotInstalledProvider : public TComponentRegisterProvider {
public:
    bool IsServiceComponent(const std::string& classId) override {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        return registry.KeyExists(std::string(crawlers::plugins::kGDSComponentsKey) + "\\" +
                                  classId);
    }
    bool ConfirmInstall(const std::string& caption, const std::string& text) override {
        return platform::shell::ShowMessageBox(caption, text,
                                               platform::shell::TBoxKind::kQuestion) == 1;
    }
};

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameText(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

bool TextOf(platform::SAFEARRAY* array, std::int32_t index, std::u16string& text) {
    platform::VARIANT element;
    platform::VariantInit(&element);
    if (platform::SafeArrayGetElement(array, &index, &element) != 0) {
        return false;
    }
    const bool isText = element.vt == platform::VT_BSTR;
    if (isText) {
        text = element.bstrVal == nullptr
                   ? std::u16string()
                   : std::u16string(element.bstrVal, platform::SysStringLen(element.bstrVal));
    }
    platform::VariantClear(&element);
    return isText;
}

}  // namespace

TComponentRegisterProvider& NotInstalledComponentRegisterProvider() {
    static TNotInstalledProvider provider;
    return provider;
}

bool ParseComponentDescription(const platform::VARIANT& description, std::u16string& title,
                               std::u16string& text, std::u16string& icon) {
    if (description.vt != (platform::VT_ARRAY | platform::VT_VARIANT) ||
        description.byref == nullptr) {
        return false;
    }
    auto* array = static_cast<platform::SAFEARRAY*>(description.byref);
    std::int32_t low = 0;
    std::int32_t high = -1;
    if (platform::SafeArrayGetDim(array) != 1 ||
        platform::SafeArrayGetLBound(array, 1, &low) != 0 ||
        platform::SafeArrayGetUBound(array, 1, &high) != 0) {
        return false;
    }
    const std::int64_t count = static_cast<std::int64_t>(high) - low + 1;
    if (count < 0 || count % 2 != 0 || count > kMaxDescriptionEntries) {
        return false;
    }
    std::u16string values[3];
    for (std::int32_t index = low; index < high; index += 2) {
        std::u16string name;
        std::u16string value;
        if (!TextOf(array, index, name) || !TextOf(array, index + 1, value)) {
            return false;
        }
        static const char16_t* const kNames[] = {u"Title", u"Description", u"Icon"};
        for (int which = 0; which < 3; ++which) {
            if (SameText(name, kNames[which])) {
                values[which] = value;
            }
        }
    }
    title = values[0];
    text = values[1];
    icon = values[2];
    return true;
}

std::string NormalizeComponentGuid(const std::string& text, bool checkRegistered) {
    if (crawlers::plugins::IsClassIDText(text)) {
        const std::string classId = Upper(text);
        if (!checkRegistered || IsComServerRegistered(classId)) {
            return classId;
        }
    }
    // A ProgID names a key of its own: a text with a separator or an empty one names none.
    if (!text.empty() && text.find('\\') == std::string::npos &&
        !crawlers::plugins::IsClassIDText(text)) {
        Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_READ);
        std::string classId;
        if (classes.TryOpenKey("\\" + text + "\\CLSID") && classes.TryReadString("", classId) &&
            crawlers::plugins::IsClassIDText(classId)) {
            return Upper(classId);
        }
    }
    throw EComponentRegistrarError(kInvalidClassString, "Invalid class id or ProgID: " + text);
}

TComponentRegistration::TComponentRegistration(std::unique_ptr<TGDSPluginInfo> record)
    : m_record(std::move(record)) {}

void TComponentRegistration::RegisterExtension(const std::u16string& extension) {
    const std::string shown = Zem::WideToUtf8(extension);
    if (extension.empty()) {
        throw EComponentRegistrarError(kInvalidArgument, "Invalid extension");
    }
    for (const std::u16string& known : m_record->Extensions) {
        if (SameText(known, extension)) {
            throw EComponentRegistrarError(kExtensionAlreadyRegistered,
                                           "Extension already registered: " + shown);
        }
    }
    m_record->Extensions.push_back(extension);
    try {
        m_record->Save();
    } catch (...) {
        m_record->Extensions.pop_back();
        throw;
    }
}

TComponentRegister::TComponentRegister(TComponentRegisterProvider& provider, reg::HKEY root,
                                       std::string keyPath, bool checkService)
    : m_provider(provider),
      m_root(root),
      m_keyPath(std::move(keyPath)),
      m_checkService(checkService) {}

bool TComponentRegister::RecordExists(const std::string& classId) const {
    Zem::TZemRegistry registry(m_root, reg::KEY_READ);
    return registry.KeyExists(m_keyPath + "\\" + classId);
}

std::unique_ptr<TComponentRegistration> TComponentRegister::RegisterComponent(
    const std::string& componentGuidOrProgId, const platform::VARIANT& description) {
    const std::string classId = NormalizeComponentGuid(componentGuidOrProgId, true);
    if (RecordExists(classId) || (m_checkService && m_provider.IsServiceComponent(classId))) {
        throw EComponentRegistrarError(kComponentAlreadyRegistered,
                                       "Component already registered: " + classId);
    }
    std::u16string title;
    std::u16string text;
    std::u16string icon;
    if (!ParseComponentDescription(description, title, text, icon)) {
        throw EComponentRegistrarError(kInvalidArgument, "Invalid component description");
    }
    const std::string question = "Do you want to install the following new indexing plug-in?\n" +
                                 Zem::WideToUtf8(title) + " - (" + Zem::WideToUtf8(text) + ")";
    if (!m_provider.ConfirmInstall("Indexing plug-in installation", question)) {
        throw EComponentRegistrarError(kCancelledByUser, "Installation cancelled by the user");
    }
    auto record = std::make_unique<TGDSPluginInfo>(classId, m_root, m_keyPath);
    record->Title = title;
    record->Description = text;
    record->Icon = icon;
    record->Enabled = true;
    record->Status = 0;
    record->Save();
    return std::make_unique<TComponentRegistration>(std::move(record));
}

void TComponentRegister::UnregisterComponent(const std::string& componentGuidOrProgId) {
    const std::string classId = NormalizeComponentGuid(componentGuidOrProgId, false);
    if (!RecordExists(classId)) {
        throw EComponentRegistrarError(kComponentNotRegistered,
                                       "Component not registered: " + classId);
    }
    Zem::TZemRegistry registry(m_root, reg::KEY_ALL_ACCESS);
    registry.DeleteKey(m_keyPath + "\\" + classId);
}

std::unique_ptr<TComponentRegister> CreateComponentRegisterBridge(
    TComponentRegisterProvider& provider) {
    return std::make_unique<TComponentRegister>(
        provider, reg::HKEY_CURRENT_USER, "\\" + App::GetGooglePluginBridgeRegistryKey(), true);
}

}  // namespace Integration
