/*
 * Delivers keywords piece by piece from a chain of sources, as ANSI or wide text. The two base
 * classes each derive one form from the other by conversion, so a concrete source has to supply
 * just the one it is named for.
 */
#include "index/KeywordSources.h"

#include "platform/Locale.h"

namespace IndexEngine {

bool TDesktopIndexKeywordSourceBaseWide::ReadAnsi(std::string& piece) {
    std::u16string wide;
    bool more = ReadWide(wide);
    piece = platform::WideToAnsi(wide);
    return more;
}

bool TDesktopIndexKeywordSourceBaseAnsi::ReadWide(std::u16string& piece) {
    std::string ansi;
    bool more = ReadAnsi(ansi);
    piece = platform::AnsiToWide(ansi);
    return more;
}

void TDesktopIndexKeywordSources::Add(std::unique_ptr<TDesktopIndexKeywordSourceBase> source) {
    m_sources.push_back(std::move(source));
}

bool TDesktopIndexKeywordSources::ReadWide(std::u16string& piece) {
    while (!m_sources.empty()) {
        if (m_sources.front()->ReadWide(piece)) {
            return true;
        }
        // A source that returns false is destroyed, and whatever it put in piece is dropped. Its
        // last piece must therefore come with true.
        m_sources.erase(m_sources.begin());
    }
    piece.clear();
    return false;
}

bool TDesktopIndexKeywordSources::ReadAnsi(std::string& piece) {
    while (!m_sources.empty()) {
        if (m_sources.front()->ReadAnsi(piece)) {
            return true;
        }
        m_sources.erase(m_sources.begin());
    }
    piece.clear();
    return false;
}

bool TDesktopIndexStringsAdapterKeywordSource::ReadWide(std::u16string& piece) {
    piece.clear();
    // A missing adapter reads as an empty list.
    if (!m_adapter || m_next >= m_adapter->GetCount()) {
        return false;
    }
    m_adapter->GetItem(m_next++, piece);
    return true;
}

}  // namespace IndexEngine
