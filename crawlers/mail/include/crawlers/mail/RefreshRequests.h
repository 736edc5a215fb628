// The requests through which the program asks for the index, or one category of it, to be
// refreshed: each queues the category's clean-up when asked to, then the crawl of every source
// of the category that the options enable, and optionally lets the queue run. Options are read
// at the moment of the call. The crawls of the Outlook sources, the files and the Internet
// Explorer favorites are made here; every other source's crawler installs the factory of its
// crawl (and, for a contacts source, its availability test) at start-up.
// Threading: any thread; the operations go to the execution queue (or the crawlers' sink).
#pragma once

#include <cstdint>
#include <functional>

#include "index/IndexingOperation.h"

namespace Crawlers {

enum class TRefreshSource : std::uint8_t {
    OutlookExpressMail,
    ThunderbirdMail,
    EudoraMail,
    MozillaFavorites,
    FirefoxFavorites,
    NetscapeFavorites,
    IEHistory,
    MozillaHistory,
    FirefoxHistory,
    NetscapeHistory,
    WABContacts,
    MSNContacts,
    ThunderbirdContacts,
};

// The crawl of a source, or null when the source cannot be used now.
using TRefreshSourceFactory = std::function<IndexEngine::TIndexingOperation*()>;
// A null factory removes the source (nothing is queued for it).
void SetRefreshSource(TRefreshSource source, TRefreshSourceFactory factory,
                      std::function<bool()> available = {});

// Clean-up modes: 0 none, 1 the category's clean-up, 2 its clean-up as a full rebuild.
void ClearIndexingQueue();
void ResumeIndexing(bool clearFirst);
void PauseIndexing(bool cancelCurrent);
void RefreshFilesIndex(std::int32_t cleanupMode, bool resume, IndexEngine::TOperationTopics topics);
void RefreshFavoritesIndex(std::int32_t cleanupMode, bool resume);
void RefreshHistoryIndex(std::int32_t cleanupMode, bool resume);
void RefreshEmailsIndex(std::int32_t cleanupMode, bool resume);
// Client 0 Outlook, 1 Outlook Express, 3 Thunderbird, 4 Eudora; any other queues nothing.
void RefreshEmailClientIndex(std::int32_t client, bool resume);
void RefreshContactsIndex(std::int32_t cleanupMode, bool resume);
void RefreshWholeIndex(std::int32_t cleanupMode, bool clearFirst, bool resume);

// Switches the contact options of sources that are not available off.
void DisableUnavailableContactSources();

}  // namespace Crawlers
