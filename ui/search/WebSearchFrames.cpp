#include "search/WebSearchFrames.h"

#include <cstdlib>

#include "Zem/SplitString.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "appconfig/Branding.h"
#include "platform/RegistryStore.h"
#include "search/SearchEnvironment.h"
#include "search/ShellOpen.h"
#include "toolkit/images/ShellIcons.h"
#include "vcl/Stream.h"
#include "vcl/Strings.h"

namespace search {
namespace {

constexpr std::int32_t kWebIcon = 8;
const char kCustomCategoriesSection[] = "CustomWebSearchCategories";

TWebSearchRequestBuilder& Builder() {
    static TWebSearchRequestBuilder builder;
    return builder;
}

// The fields of a value split at every "|" (an empty value is one empty field).
std::vector<std::string> SplitFields(const std::string& text) {
    vcl::TStringList list;
    Zem::SplitString(text, '|', list);
    std::vector<std::string> fields;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        fields.push_back(list.Get(i));
    }
    return fields;
}

// > 0 standard, 0 not, negative or not a number: the class decides (-1).
std::int32_t StandardNumber(const std::string& field) {
    if (field.empty()) {
        return -1;
    }
    char* end = nullptr;
    const long value = std::strtol(field.c_str(), &end, 10);
    if (end == field.c_str() || *end != '\0' || value < 0) {
        return -1;
    }
    return value > 0 ? 1 : 0;
}

std::string WithoutFirstAmpersand(std::string text) {
    const std::size_t at = text.find('&');
    if (at != std::string::npos) {
        text.erase(at, 1);
    }
    return text;
}

}  // namespace

// Without a brand's branding.cfg there is no web search address: the category then says so
// and requests nothing.
const char kDefaultWebHomeUrl[] = "";
const char kDefaultWebQueryTemplate[] = "";
const char kNoWebSearchAddressText[] =
    "No web search address is set for this edition: the Web category has no page to show.";

void SetWebSearchRequestBuilder(TWebSearchRequestBuilder builder) {
    Builder() = std::move(builder);
}

std::string BuildWebSearchRequest(const std::string& query, const std::string& urlTemplate) {
    if (urlTemplate.empty() || !Builder()) {
        return std::string();
    }
    return Builder()(query, urlTemplate);
}

// ---- TWebSearchFrm ----

std::string TWebSearchFrm::ActiveFrameQuery() {
    TRegisteredSearchFrameList& list = GetRegisteredSearchFrames();
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        TSearchFrm* frame = list.GetItem(i).GetFrame();
        if (frame != nullptr && frame->Active()) {
            std::string text;
            frame->GetQueryText(text);
            return text;
        }
    }
    return std::string();
}

std::string TWebSearchFrm::TakeQuery(bool useActiveQuery) {
    std::string query;
    query.swap(PendingQuery);
    if (query.empty() && useActiveQuery) {
        query = ActiveFrameQuery();
    }
    return query;
}

void TWebSearchFrm::OpenURL(const std::string& url) {
    if (url.empty()) {
        if (m_environment != nullptr) {
            m_environment->ShowWebNotice(kNoWebSearchAddressText);
        }
        return;
    }
    if (m_environment != nullptr) {
        m_environment->OpenURLInBrowser(url);
    } else {
        ShellOpen(url);
    }
}

// ---- TTheWebFrm ----

const TSearchFrameClass& TTheWebFrm::FrameClass() const {
    return TheWebFrameClass();
}

void TTheWebFrm::TakeOverQuery() {
    std::string url =
        App::ExpandBrandingPlaceholders(App::GetBrandingConfigLine(2, kDefaultWebHomeUrl));
    const bool useLastQuery =
        App::GetBrandingUseLastQueryForWebSearch() &&
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::KeepKeywordsInTabs);
    if (useLastQuery || !PendingQuery.empty()) {
        const std::string urlTemplate = App::ExpandBrandingPlaceholders(
            App::GetBrandingConfigLine(3, kDefaultWebQueryTemplate));
        const std::string query = TakeQuery(true);
        const std::string search =
            query.empty() ? std::string() : BuildWebSearchRequest(query, urlTemplate);
        if (!search.empty()) {
            url = search;
        }
    }
    OpenURL(url);
}

// ---- TCustomCategoryWebFrm ----

const TSearchFrameClass& TCustomCategoryWebFrm::FrameClass() const {
    return CustomCategoryWebFrameClass();
}

void TCustomCategoryWebFrm::TakeOverQuery() {
    std::string url = HomeUrl;
    const bool useLastQuery =
        App::GetBrandingUseLastQueryForWebSearch() &&
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::KeepKeywordsInTabs);
    if (useLastQuery || !PendingQuery.empty()) {
        const std::string query = TakeQuery(true);
        const std::string search =
            query.empty() ? std::string() : BuildWebSearchRequest(query, QueryUrlTemplate);
        if (!search.empty()) {
            url = search;
        }
    }
    OpenURL(App::ExpandBrandingPlaceholders(url));
}

// ---- the classes ----

TTheWebFrameClass::TTheWebFrameClass() : TIndexTabFrameClass(App::UserKeys::ShowTabWeb) {}

std::unique_ptr<TSearchFrm> TTheWebFrameClass::Create(vcl::TObject* owner) const {
    return std::make_unique<TTheWebFrm>(owner, DefaultSearchEnvironment());
}

bool TTheWebFrameClass::GetTabIcon(gui::TIcon& icon, std::int32_t width, const std::string&,
                                   std::int32_t height) const {
    toolkit::LoadApplicationIcon(icon, kWebIcon, width, height);
    return true;
}

const TTheWebFrameClass& TheWebFrameClass() {
    static const TTheWebFrameClass cls;
    return cls;
}

std::unique_ptr<TSearchFrm> TCustomCategoryWebFrameClass::Create(vcl::TObject* owner) const {
    return std::make_unique<TCustomCategoryWebFrm>(owner, DefaultSearchEnvironment());
}

bool TCustomCategoryWebFrameClass::GetTabIcon(gui::TIcon& icon, std::int32_t width,
                                              const std::string& iconName,
                                              std::int32_t height) const {
    if (!iconName.empty()) {
        vcl::TMemoryStream stream;
        if (App::LoadBrandedStream(stream, iconName + ".ico") && stream.GetSize() > 0) {
            std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
            stream.SetPosition(0);
            stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            gui::TBitmap picture;
            if (picture.LoadFromData(bytes.data(), bytes.size())) {
                gui::TBitmap sized(width, height);
                sized.SetPixels(
                    width, height,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0).data());
                sized.Canvas().StretchDraw(gui::Bounds(0, 0, width, height), picture);
                icon.FromBitmap(sized);
                return true;
            }
        }
    }
    toolkit::LoadApplicationIcon(icon, kWebIcon, width, height);
    return true;
}

const TCustomCategoryWebFrameClass& CustomCategoryWebFrameClass() {
    static const TCustomCategoryWebFrameClass cls;
    return cls;
}

// ---- visibility of the custom categories ----

bool GetCustomWebCategoryVisible(const std::string& name) {
    Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER, platform::registry::KEY_READ);
    if (!registry.TryOpenKey("\\" + App::GetBaseRegistryKey())) {
        return true;
    }
    return registry.ReadBoolSafe("CWeb" + name, true);
}

void SetCustomWebCategoryVisible(const std::string& name, bool visible) {
    Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                               platform::registry::KEY_WRITE);
    if (!registry.TryOpenKey("\\" + App::GetBaseRegistryKey())) {
        return;
    }
    registry.WriteBoolSafe("CWeb" + name, visible);
}

// ---- registration ----

void RegisterWebSearchCategories(std::int32_t group) {
    std::vector<std::string> lines;
    if (!App::ReadBrandingIniSection(kCustomCategoriesSection, lines)) {
        RegisterSearchFrame(TheWebFrameClass(), group);
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, equals);
        const std::vector<std::string> fields = SplitFields(line.substr(equals + 1));
        if (fields.size() <= 5) {
            continue;
        }
        const std::string& caption = fields[2];
        TRegisteredSearchFrame& entry =
            RegisterSearchFrame(CustomCategoryWebFrameClass(), group, caption,
                                StandardNumber(fields[4]), name, fields[3]);
        auto* frame = dynamic_cast<TCustomCategoryWebFrm*>(entry.GetFrame());
        if (frame == nullptr) {
            continue;
        }
        if (!fields[0].empty()) {
            frame->QueryUrlTemplate = fields[0];
        }
        if (!fields[1].empty()) {
            frame->HomeUrl = fields[1];
        }
        frame->CategoryIndex = static_cast<std::int32_t>(i);
        frame->ReportName = fields[5].empty() ? WithoutFirstAmpersand(caption) : fields[5];
    }
}

}  // namespace search
