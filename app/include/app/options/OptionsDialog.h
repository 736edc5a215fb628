// The program's options dialog: its pages registered in the order of the tabs, the page a
// caller asks for, and what the window's OK starts when the indexing options changed: the
// configuration update operation (with the options as they were before the dialog) is queued
// and a running queue woken.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "crawlers/mail/ConfigUpdate.h"
#include "toolkit/controls/OptionManager.h"

namespace App {

// The registered pages (made once).
toolkit::TOptionManager& ProgramOptionManager();
// The page class of an options page number (0 general, 1 files, 2 e-mails, 3 favorites,
// 4 integrations, 5 index update, 6 advanced); empty for a page that is not there.
toolkit::TOptionPageClass OptionPageClassOf(std::int32_t page);
// The refresh links of the pages: once a page saved its part, the source's index is refreshed
// (its clean-up and crawl queued, the queue left as it is). While the main window runs the
// dialog its handler goes first (it resumes indexing paused by the user and takes its options
// snapshot again, so that OK does not redo what the link started).
// kFiles: the files page's (its clean-up, every file type); kWholeIndex: the advanced page's
// rebuild (a full clean-up, the queue resumed).
enum class TRefreshLink { kEmails, kContacts, kFavorites, kHistory, kFiles, kWholeIndex };
void SetRefreshLinkHandler(std::function<void(TRefreshLink)> handler);
void RefreshLinkClicked(TRefreshLink link);

// Shows the dialog on that page; true when it closed with OK.
bool RunOptionsDialog(std::int32_t page);
// What the window's OK starts when the indexing options changed (given the options as they
// were before the dialog): the configuration update operation queued (and the queue file saved), a
// queue that is not held woken.
void QueueConfigUpdate(std::unique_ptr<Crawlers::TConfigSnapshot> before);

}  // namespace App
