#include "app/WebPageView.h"

#include "services/ExternalBrowsers.h"
#include "services/WebBrowserFrame.h"
#include "vcl/StringCompare.h"

namespace App {

bool IsWebPageAddress(const std::string& url) {
    const std::string lower = vcl::AsciiLowerCase(url.substr(0, 8));
    const bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    return web && Services::IsLaunchableURL(url);
}

TWebPageView::TWebPageView(std::function<void(const std::string& url)> openInBrowser)
    : m_frame(std::make_unique<Services::TWebBrowserFrm>(true)) {
    m_frame->SetConfinedToDocument(false);  // web pages follow their own links and redirects
    if (openInBrowser) {
        m_frame->OnOpenExternal = [openInBrowser](const std::string& url) {
            if (Services::IsLaunchableURL(url)) {
                openInBrowser(url);
            }
        };
    }
}

TWebPageView::~TWebPageView() = default;

bool TWebPageView::Navigate(const std::string& url) {
    if (!IsWebPageAddress(url)) {
        return false;
    }
    m_frame->Navigate(url);
    return true;
}

void TWebPageView::ShowNotice(const std::string& text) {
    m_frame->ShowMessageText(text);
}

void* TWebPageView::NativeWidget() const {
    return m_frame->Browser().View().NativeWidget();
}

}  // namespace App
