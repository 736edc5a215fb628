// A category's search frame made when it is first needed, so that a start builds only the
// frame of the tab it shows: the category's identifier, caption, picture, visibility and help
// page are known without the frame (they are the category's); showing the tab, a search (the
// automation's too), its results or anything else that reaches the frame makes it, and the
// hosts and handlers given before then are handed to it as it is made.
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/SearchFrames.h"

namespace App {

class TLazySearchFrame : public ISearchFrame {
public:
    using TBuilder = std::function<std::unique_ptr<ISearchFrame>()>;
    // The builder makes the frame (of a category that lists results) on first use.
    TLazySearchFrame(std::string identifier, std::string caption, TBuilder builder);
    ~TLazySearchFrame() override;

    std::string Identifier() const override { return m_identifier; }
    std::string Caption() const override { return m_caption; }
    bool ListsResults() const override { return true; }
    bool Built() const override { return m_frame != nullptr; }
    // Called once, straight after the frame is made (at once when it is made already).
    void SetBuiltHost(std::function<void()> host) override;

    // Before the frame is made these need no frame: it has no query, nothing to reset and
    // nothing to deactivate yet, and the hosts wait for it.
    std::string QueryText() const override;
    void ResetSearch() override;
    void Deactivate() override;
    void WindowHidden() override;
    void WindowShown() override;
    void SetPreviewHost(std::function<void(void* preview)> host) override;
    void SetOptionsHost(std::function<void(std::int32_t page)> host) override;
    void SetFrameHost(TSearchFrameHost host) override;
    void SetCrossCategoryHandler(
        std::function<void(const std::string& identifier, const std::string& query)> handler)
        override;

    // These make the frame.
    void SetQueryText(const std::string& query) override { Frame().SetQueryText(query); }
    void SetEncodedQueryText(const std::string& query) override {
        Frame().SetEncodedQueryText(query);
    }
    std::string SearchQueryText(const std::string& query) override {
        return Frame().SearchQueryText(query);
    }
    std::vector<std::string> ResultLines() override { return Frame().ResultLines(); }
    void ForEachResult(const std::function<bool(const TResultEntry&)>& visit) override {
        Frame().ForEachResult(visit);
    }
    bool Screen(platform::shell::TCategoryScreen& screen) override {
        return Frame().Screen(screen);
    }
    void QueryTyped(const std::string& text) override { Frame().QueryTyped(text); }
    void QueryEntered(const std::string& query) override { Frame().QueryEntered(query); }
    std::string StatusText() override { return Frame().StatusText(); }
    void TakeOverQuery(const std::string& activeQuery) override {
        Frame().TakeOverQuery(activeQuery);
    }
    void Activated() override { Frame().Activated(); }
    bool RefreshResults() override { return Frame().RefreshResults(); }
    bool HandleShortcut(std::uint16_t virtualKey, bool shift, bool ctrl, bool alt) override {
        return Frame().HandleShortcut(virtualKey, shift, ctrl, alt);
    }
    // The remembered searches are the frame's own (its controls name them).
    void ClearSearchHistory() override { Frame().ClearSearchHistory(); }

    // The frame, made now when it is not yet.
    ISearchFrame& Frame();

private:
    std::string m_identifier;
    std::string m_caption;
    TBuilder m_builder;
    std::unique_ptr<ISearchFrame> m_frame;
    std::function<void()> m_builtHost;
    std::function<void(void*)> m_previewHost;
    std::function<void(std::int32_t)> m_optionsHost;
    TSearchFrameHost m_frameHost;
    bool m_frameHostSet = false;
    std::function<void(const std::string&, const std::string&)> m_crossHandler;
};

}  // namespace App
