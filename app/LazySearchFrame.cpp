#include "app/LazySearchFrame.h"

#include <stdexcept>

namespace App {

TLazySearchFrame::TLazySearchFrame(std::string identifier, std::string caption, TBuilder builder)
    : m_identifier(std::move(identifier)),
      m_caption(std::move(caption)),
      m_builder(std::move(builder)) {}

TLazySearchFrame::~TLazySearchFrame() = default;

ISearchFrame& TLazySearchFrame::Frame() {
    if (m_frame) {
        return *m_frame;
    }
    std::unique_ptr<ISearchFrame> frame = m_builder();
    if (!frame) {
        throw std::logic_error("The search frame of \"" + m_identifier + "\" was not made");
    }
    // The frame gets its hosts in the order the window gives them to a frame made at once.
    if (m_optionsHost) {
        frame->SetOptionsHost(std::move(m_optionsHost));
    }
    if (m_frameHostSet) {
        frame->SetFrameHost(std::move(m_frameHost));
    }
    if (m_previewHost) {
        frame->SetPreviewHost(std::move(m_previewHost));
    }
    if (m_crossHandler) {
        frame->SetCrossCategoryHandler(std::move(m_crossHandler));
    }
    m_frame = std::move(frame);
    if (m_builtHost) {
        // Once: whatever the host asks of the frame finds it made.
        const std::function<void()> host = std::move(m_builtHost);
        m_builtHost = nullptr;
        host();
    }
    return *m_frame;
}

void TLazySearchFrame::SetBuiltHost(std::function<void()> host) {
    if (m_frame) {
        if (host) {
            host();
        }
        return;
    }
    m_builtHost = std::move(host);
}

std::string TLazySearchFrame::QueryText() const {
    return m_frame ? m_frame->QueryText() : std::string();
}

void TLazySearchFrame::ResetSearch() {
    if (m_frame) {
        m_frame->ResetSearch();
    }
}

void TLazySearchFrame::Deactivate() {
    if (m_frame) {
        m_frame->Deactivate();
    }
}

void TLazySearchFrame::WindowHidden() {
    if (m_frame) {
        m_frame->WindowHidden();
    }
}

void TLazySearchFrame::WindowShown() {
    if (m_frame) {
        m_frame->WindowShown();
    }
}

void TLazySearchFrame::SetPreviewHost(std::function<void(void*)> host) {
    if (m_frame) {
        m_frame->SetPreviewHost(std::move(host));
    } else {
        m_previewHost = std::move(host);
    }
}

void TLazySearchFrame::SetOptionsHost(std::function<void(std::int32_t)> host) {
    if (m_frame) {
        m_frame->SetOptionsHost(std::move(host));
    } else {
        m_optionsHost = std::move(host);
    }
}

void TLazySearchFrame::SetFrameHost(TSearchFrameHost host) {
    if (m_frame) {
        m_frame->SetFrameHost(std::move(host));
    } else {
        m_frameHost = std::move(host);
        m_frameHostSet = true;
    }
}

void TLazySearchFrame::SetCrossCategoryHandler(
    std::function<void(const std::string&, const std::string&)> handler) {
    if (m_frame) {
        m_frame->SetCrossCategoryHandler(std::move(handler));
    } else {
        m_crossHandler = std::move(handler);
    }
}

}  // namespace App
