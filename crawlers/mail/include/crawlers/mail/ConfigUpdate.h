// Brings the index into line with changed options: a snapshot of the indexing options taken
// when the options dialog opens travels in a special operation, which compares it with the
// options in force when it runs, deletes the documents that the new options really exclude and
// asks for the refresh of what they now include. A source whose option stays on keeps its
// documents, whether or not it can be read at that moment; a folder leaves the index only when
// the new folder filter no longer indexes it.
// Threading: the snapshot is taken on the user-interface thread; the operation runs on the
// queue thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "index/IndexingOperation.h"

namespace Crawlers {

// A folder with its file-topic mask (1 music, 2 pictures, 4 videos, 8 files).
using TFolderTopicList = std::vector<std::pair<std::string, std::int32_t>>;

class TConfigSnapshot : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    void DefineProperties(vcl::TFiler& filer) override;

    void LoadFromConfig();
    bool SameAs(const TConfigSnapshot& other) const;

    // The indexed folders of the file topics, sorted by name without regard to case.
    static TFolderTopicList CurrentFolders();

    TFolderTopicList Folders;
    std::string ExcludedFoldersList;
    std::string IndexAsTextFileExtList;
    std::string IndexByRefFileExtList;
    std::string DontIndexFileExtList;
    std::string AudioFileExtList;
    std::string ImageFileExtList;
    std::string VideoFileExtList;
    std::int32_t MaxContentIndexingFileSize = 0;
    bool SkipShortAudio = false;
    bool SkipSmallPicture = false;
    bool IndexOutlookEmails = false;
    bool IndexOutlookExpressEmails = false;
    bool IndexThunderbirdEmails = false;
    bool IndexEudoraEmails = false;
    std::vector<std::string> OutlookIncludedFoldersFilter;
    std::vector<std::string> OutlookExcludedFoldersFilter;
    std::vector<std::string> OutlookExpressIncludedFoldersFilter;
    std::vector<std::string> OutlookExpressExcludedFoldersFilter;
    std::vector<std::string> ThunderbirdFoldersFilter;
    std::vector<std::string> EudoraFoldersFilter;
    bool IndexOutlookContacts = false;
    bool IndexOutlookExpressContacts = false;
    bool IndexOutlookContactsGAL = false;
    bool IndexThunderbirdContacts = false;
    bool IndexIEFavorites = false;
    bool IndexMozillaFavorites = false;
    bool IndexFirefoxFavorites = false;
    bool IndexNetscapeFavorites = false;
    bool IndexOperaFavorites = false;
    bool IndexIEHistory = false;
    bool IndexMozillaHistory = false;
    bool IndexFirefoxHistory = false;
    bool IndexNetscapeHistory = false;
    bool IndexOperaHistory = false;
};

class TConfigUpdateOperation : public IndexEngine::TIndexingOperation {
public:
    TConfigUpdateOperation();
    explicit TConfigUpdateOperation(std::unique_ptr<TConfigSnapshot> oldConfig);
    ~TConfigUpdateOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    // True when done; false when cancelled (it starts over when run again).
    bool Execute(std::uint32_t& delayMs) override;

    TConfigSnapshot& OldConfig() { return *m_old; }

private:
    bool UpdateFolders(IndexEngine::TOperationTopics& refresh);
    bool UpdateMail(const TConfigSnapshot& now, bool& refreshMail);

    std::unique_ptr<TConfigSnapshot> m_old;
};

void RegisterConfigUpdateOperation();

}  // namespace Crawlers
