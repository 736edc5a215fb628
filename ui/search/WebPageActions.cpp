#include "search/WebPageActions.h"

#include <algorithm>

#include "Zem/HtmlEscapes.h"
#include "gui/Bitmap.h"
#include "index/DesktopIndex.h"
#include "platform/Utf16.h"
#include "queue/ExecutionQueue.h"
#include "search/DesktopClipboard.h"
#include "search/ResultSearchFrame.h"
#include "search/SearchEnvironment.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/render/DropSource.h"
#include "vcl/StringCompare.h"

namespace search {

namespace {

bool StartsWithScheme(const std::string& url, const char* scheme) {
    const std::string prefix = std::string(scheme) + "://";
    return url.size() > prefix.size() &&
           vcl::AsciiLowerCase(url.substr(0, prefix.size())) == prefix;
}

}  // namespace

bool IsWebPageAddress(const std::string& url) {
    if (!StartsWithScheme(url, "http") && !StartsWithScheme(url, "https")) {
        return false;
    }
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::string NotAWebPageText(const std::string& url) {
    return "\"" + url +
           "\" is not the address of a web page. Only http and https addresses are opened.";
}

TSearchEnvironment* EnvironmentOfItem(const TViewItem& item) {
    if (auto* frame = dynamic_cast<TBaseResultSearchFrm*>(item.SearchFrame())) {
        return &frame->Environment();
    }
    return DefaultSearchEnvironment();
}

bool OpenWebPage(TSearchEnvironment& environment, const std::string& url) {
    if (!IsWebPageAddress(url)) {
        environment.ShowError(NotAWebPageText(url));
        return false;
    }
    environment.OpenURLInBrowser(url);
    return true;
}

bool OpenWebPageOfItem(TViewItem& item, const std::string& url) {
    TSearchEnvironment* environment = EnvironmentOfItem(item);
    return environment != nullptr && OpenWebPage(*environment, url);
}

void ShowLoadingPage(IPreviewBrowser& browser) {
    try {
        browser.ShowMessagePage(kPageLoading);
    } catch (const IndexEngine::EAssertionFailed&) {
        throw;
    } catch (const std::exception&) {
    }
}

std::string CannotPreviewPage(const std::string& what, const std::string& address) {
    const std::string escaped = Zem::EscapeMarkup(address, Zem::kEscapeApostrophe);
    const std::string target =
        IsWebPageAddress(address) ? "<a href=\"" + escaped + "\">" + escaped + "</a>" : escaped;
    return "<html><head><meta charset=\"utf-8\"></head>"
           "<body style=\"font-family: Verdana; font-size: 9pt; color: black; background: white; "
           "margin: 15px\">"
           "<p><b>This " +
           what +
           " cannot be previewed.</b></p>"
           "<p>Click " +
           target + " to open it in your web browser.</p></body></html>";
}

std::string SiteOfAddress(const std::string& url) {
    std::string host = url;
    const std::size_t scheme = host.find("://");
    if (scheme != std::string::npos) {
        host.erase(0, scheme + 3);
    }
    host.erase(0, std::min(host.size(), host.find_first_not_of('/')));
    const std::size_t slash = host.find('/');
    if (slash != std::string::npos) {
        host.resize(slash);
    }
    return host;
}

bool ReadDocumentTexts(IndexEngine::TDesktopIndex& index, std::int32_t documentId,
                       const std::vector<std::int32_t>& fieldIds, std::vector<std::string>& texts,
                       std::string& uri) {
    texts.assign(fieldIds.size(), std::string());
    uri.clear();
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string wideUri;
    if (!index.GetDocumentFields(documentId, true, values, fieldIds, data, false, date, wideUri)) {
        return false;
    }
    uri = platform::Utf16ToUtf8(wideUri);
    for (const IndexEngine::TDesktopIndexCustomFieldInfo& value : values) {
        const auto at = std::find(fieldIds.begin(), fieldIds.end(), value.fieldID);
        std::u16string text;
        if (at != fieldIds.end() && IndexEngine::GetStoredText(value.value, text)) {
            texts[static_cast<std::size_t>(at - fieldIds.begin())] = platform::Utf16ToUtf8(text);
        }
    }
    return true;
}

namespace {

constexpr std::int32_t kTheWebImage = 8;

gui::TFont LinkFont() {
    gui::TFont font;
    font.color = gui::clHyperlink;
    font.style = gui::fsUnderline;
    return font;
}

}  // namespace

// ---- TWebPageViewItem ----

std::unique_ptr<TViewItemCommander> TWebPageViewItem::CreateCommander() {
    return std::make_unique<TWebPageCommander>(*this);
}

bool TWebPageViewItem::GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height) {
    toolkit::LoadApplicationIcon(icon, IconIndex(), width, height);
    return !icon.Empty();
}

void TWebPageViewItem::GetActions(TContextualCommanderOperationList& list) {
    AddContextualCommanderOperation(list, kActionOpen, kTheWebImage, "Open page");
}

void TWebPageViewItem::ShowPopupMenu(gui::TPoint screenPoint) {
    TViewItemCommanderPopupMenu menu(*this);
    menu.AddAction(kActionOpen, "&Open page");
    menu.AddSeparator();
    menu.AddAction(kActionCopy, "&Copy address");
    menu.Popup(screenPoint);
}

bool TWebPageViewItem::StartDrag() {
    const std::string address = PageAddress();
    if (address.empty()) {
        return false;
    }
    toolkit::TUrlDropSourceData data;
    data.title = PageName();
    data.url = address;
    toolkit::ExecuteDragDrop(data);
    return true;
}

// ---- TWebPageCommander ----

bool TWebPageCommander::CanExecute(std::int32_t actionId, const TActionArgs&) {
    switch (actionId) {
        case kActionOpen:
            return true;
        case kActionCopy:
            return !Item().URL().empty();
        default:
            return false;
    }
}

void TWebPageCommander::Execute(std::int32_t actionId, TActionResult&, const TActionArgs&) {
    switch (actionId) {
        case kActionOpen:
            OpenWebPageOfItem(Item(), static_cast<TWebPageViewItem&>(Item()).PageAddress());
            break;
        case kActionCopy:
            CopyTextToClipboard(Item().URL());
            break;
        default:
            break;
    }
}

// ---- TWebPagePreviewFrm ----

TWebPagePreviewFrm::TWebPagePreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread,
                                       std::unique_ptr<IPreviewBrowser> browser)
    : TPreviewBrowserFrm(environment, thread, std::move(browser)) {
    SetPreviewDelay(kWebPagePreviewDelay);
}

TPreviewStatus TWebPagePreviewFrm::StartPreview(const std::shared_ptr<TViewItem>& item) {
    auto* page = dynamic_cast<TWebPageViewItem*>(item.get());
    if (page == nullptr || !CanStartPreview()) {
        return kPreviewFailed;
    }
    ShowLoadingPage(Browser());
    const std::string target = PreviewTarget(*page);
    if (IsWebPageAddress(target)) {
        Browser().Navigate(target);
    } else {
        Browser().LoadHtml(CannotPreviewPage(ItemNoun(), page->PageAddress()));
    }
    return 0;
}

// ---- TWebPageDetailsFrm ----

TWebPageDetailsFrm::TWebPageDetailsFrm(std::int32_t linkLeft) {
    m_link.bounds = gui::Bounds(linkLeft, 0, 0, kFrameHeight);
    SetBounds(0, 0, kDesignWidth, kFrameHeight);
}

void TWebPageDetailsFrm::ShowItem(TViewItem& item) {
    auto* page = dynamic_cast<TWebPageViewItem*>(&item);
    m_link.caption = page != nullptr ? page->PageAddress() : std::string();
    m_link.hint = m_link.caption;
    FitUrlLink();
}

void TWebPageDetailsFrm::ClearItem() {
    m_link.caption.clear();
    m_link.hint.clear();
    FitUrlLink();
}

void TWebPageDetailsFrm::FitUrlLink() {
    gui::TBitmap measure(1, 1);
    gui::TCanvas& canvas = measure.Canvas();
    canvas.font = LinkFont();
    const std::int32_t height = canvas.TextHeight("Ag");
    const std::int32_t width = m_link.caption.empty() ? 0 : canvas.TextWidth(m_link.caption);
    const std::int32_t room = std::max(0, LinkRight() - m_link.bounds.left);
    m_link.bounds =
        gui::Bounds(m_link.bounds.left, m_link.bounds.top, std::min(width, room), height);
}

void TWebPageDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    TCustomFileDetailsFrm::Paint(canvas, update);
    if (m_link.caption.empty() || m_link.bounds.Width() <= 0) {
        return;
    }
    canvas.brush.style = gui::TBrushStyle::bsClear;
    canvas.font = LinkFont();
    gui::TRect place = m_link.bounds;
    canvas.DrawText(place, m_link.caption,
                    gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_END_ELLIPSIS);
}

void TWebPageDetailsFrm::MouseUp(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                 std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft && m_link.bounds.Contains(gui::TPoint{x, y})) {
        UrlLinkClick();
    }
}

void TWebPageDetailsFrm::UrlLinkClick() {
    TViewItem* item = Item();
    if (item != nullptr && item->CanExecuteAction(kActionOpen)) {
        TActionResult ignored;
        item->RunAction(kActionOpen, ignored);
    }
}

}  // namespace search
