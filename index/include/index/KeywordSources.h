// Keyword sources: how an indexing operation hands the text of one document to the index piece
// by piece (wide or 8-bit), chains of sources, and the source over a strings adapter.
// Not thread-safe: a source is read by one thread, the indexing thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "index/CustomFields.h"

namespace IndexEngine {

class TDesktopIndexKeywordSourceBase {
public:
    virtual ~TDesktopIndexKeywordSourceBase() = default;
    // The next piece of text (any length, may end inside a word); false and empty at the end.
    virtual bool ReadWide(std::u16string& piece) = 0;
    virtual bool ReadAnsi(std::string& piece) = 0;
};

// Produces wide text; ReadAnsi converts it to the system 8-bit code page.
class TDesktopIndexKeywordSourceBaseWide : public TDesktopIndexKeywordSourceBase {
public:
    bool ReadAnsi(std::string& piece) override;
};

// Produces 8-bit text; ReadWide converts it to wide.
class TDesktopIndexKeywordSourceBaseAnsi : public TDesktopIndexKeywordSourceBase {
public:
    bool ReadWide(std::u16string& piece) override;
};

// An ordered chain of owned sources: an exhausted source is freed and the next one asked.
class TDesktopIndexKeywordSources : public TDesktopIndexKeywordSourceBase {
public:
    void Add(std::unique_ptr<TDesktopIndexKeywordSourceBase> source);
    bool ReadWide(std::u16string& piece) override;
    bool ReadAnsi(std::string& piece) override;
    std::size_t Count() const { return m_sources.size(); }

private:
    std::vector<std::unique_ptr<TDesktopIndexKeywordSourceBase>> m_sources;
};

// Yields the strings of an adapter, one per read.
class TDesktopIndexStringsAdapterKeywordSource : public TDesktopIndexKeywordSourceBaseWide {
public:
    explicit TDesktopIndexStringsAdapterKeywordSource(
        vcl::IPtr<IDesktopIndexStringsAdapter> adapter)
        : m_adapter(std::move(adapter)) {}
    bool ReadWide(std::u16string& piece) override;

private:
    vcl::IPtr<IDesktopIndexStringsAdapter> m_adapter;
    std::int32_t m_next = 0;
};

}  // namespace IndexEngine
