// The program's sources of indexing beyond the files: the operation classes a saved work list
// may hold, the crawls that the refresh requests queue for each source (Thunderbird mail, the
// Mozilla-family favorites and history, the address books, Outlook), the refresh of a topic and
// the default mail-folder choices of a first run.
// Threading: the user-interface thread; a refresh only adds operations to the execution queue.
#pragma once

#include <cstdint>
#include <functional>

namespace App {

// Registers every operation class of the mail, browser and contact crawlers, the clean-ups and
// the configuration update; once per process, later calls do nothing.
void RegisterIndexingOperationClasses();

// Installs the crawls of the sources for the refresh requests while it lives (and Outlook's
// location form for the clean-ups of excluded folders); the destructor takes them out again.
class TIndexingSources {
public:
    TIndexingSources();
    ~TIndexingSources();
    TIndexingSources(const TIndexingSources&) = delete;
    TIndexingSources& operator=(const TIndexingSources&) = delete;
};

// Topics 0..3 (music, pictures, videos, files) queue the indexed folders through queueFolders;
// 4 favorites, 5 history, 6 e-mails and 7 contacts go through the refresh requests, with their
// clean-up (a full rebuild when fullCleanUp); any other topic refreshes the whole index.
// Nothing here resumes a paused queue.
void RefreshIndexTopic(std::int32_t topic, bool fullCleanUp,
                       const std::function<void()>& queueFolders);
// The whole index without clean-ups: the indexed folders, then every enabled source.
void RefreshAllSources(const std::function<void()>& queueFolders);

// The first run's mail-folder choices: every folder of the default Thunderbird profile is
// included unless its name is one of the folders left out by default (junk, trash, drafts...).
// A profile that cannot be read switches the Thunderbird mail off.
void ApplyDefaultMailFolderChoices();
// The same for Eudora's mail folder ("eudora:" paths); a folder that cannot be read switches
// the Eudora mail off.
void ApplyDefaultEudoraFolderChoices();

}  // namespace App
