// The published properties of the mail, Outlook Express, Eudora, Thunderbird and clean-up
// operations, pinned: the queue file streams them in this order, so a queued operation of an
// older run must read back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PropertyListTable.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/EudoraIndexing.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailOperations.h"
#include "crawlers/mail/OutlookExpressIndexing.h"
#include "crawlers/mail/ThunderbirdCrawler.h"
#include "crawlers/mail/ThunderbirdIndexing.h"

namespace Crawlers {
namespace {

using testing::TPropListRow;

std::vector<TPropListRow> MailPropLists() {
    const std::string base = "Topics:set Priority:enum=2";
    const std::string crawl = base + " CrawlingType:enum=0";
    return {
        {TMailCrawlingOperation::StaticClass(), crawl},
        {TMailIndexingOperation::StaticClass(), base},
        {TEudoraMailCrawlingOperation::StaticClass(), crawl + " BaseLocation:str"},
        {TEudoraMBXCrawlingOperation::StaticClass(),
         crawl + " FilePath:str FileTimeStamp:float EudoraFolder:str"},
        {TEudoraMessageOperation::StaticClass(), base},
        {TEudoraMailIndexingOperation::StaticClass(),
         base + " FileTimeStamp:float MessageOffset:int MessageSize:int Subject:str "
                "MessageFile:str FilePath:str Folder:str MessageDateTime:float EudoraFolder:str"},
        {TEudoraMailAttachmentIndexingOperation::StaticClass(),
         base + " FilePath:str AttachmentName:str MessageFile:str MessageDateTime:float Folder:str "
                "FileTimeStamp:float MessageOffset:int MessageSize:int AttachmentIndex:int "
                "AttachmentPrefix:str EudoraFolder:str"},
        {TThunderbirdMailCrawlingOperation::StaticClass(), crawl + " BaseLocation:str"},
        {TThunderbirdFolderCrawlingOperation::StaticClass(), crawl + " FilePath:str"},
        {TThunderbirdMailIndexingOperation::StaticClass(),
         base + " FileTimeStamp:float MessageOffset:int MessageSize:int Subject:str "
                "MessageFile:str FilePath:str Folder:str MessageDateTime:float RowID:str "
                "Sender:str Recipients:str DocDate:float ContentIsAvailable:bool"},
        {TThunderbirdMailAttachmentIndexingOperation::StaticClass(),
         base + " FilePath:str AttachmentName:str MessageFile:str MessageDateTime:float Folder:str "
                "FileTimeStamp:float MessageOffset:int MessageSize:int RowID:str "
                "AttachmentIndex:int AttachmentPrefix:str Sender:str Recipients:str DocDate:float"},
        {TOutlookExpressMailCrawlingOperation::StaticClass(), crawl},
        {TOutlookExpressMailFolderCrawlingOperation::StaticClass(),
         crawl + " FolderDBXFile:str FolderFullPath:str IDName:str!"},
        {TOutlookExpressIndexingOperation::StaticClass(),
         base +
             " MessageID:str DBXMessageFile:str FolderFullPath:str DBXFolderFile:str IDName:str"},
        {TOutlookExpressMailIndexingOperation::StaticClass(),
         base + " MessageID:str DBXMessageFile:str FolderFullPath:str DBXFolderFile:str IDName:str "
                "MailAge:float"},
        {TOutlookExpressAttachmentIndexingOperation::StaticClass(),
         base + " MessageID:str DBXMessageFile:str FolderFullPath:str DBXFolderFile:str IDName:str "
                "AttachmentIndex:int AttachmentCount:int HTMLBody:wstr AttachmentName:wstr"},
        {TDocumentsCleanupOperation::StaticClass(), base + " CheckForAttachments:bool=0"},
        {TInternalDocumentsCleanupOperation::StaticClass(), base + " CheckForAttachments:bool=0"},
        {TFoldersCleanupOperation::StaticClass(), base + " FolderPath:str InternalTopic:enum"},
        {TIndexCleanupOperation::StaticClass(), base + " RebuildIndex:bool"},
        {TFilesIndexCleanupOperation::StaticClass(), base + " RebuildIndex:bool TopicsToClean:set"},
        {TEmailsIndexCleanupOperation::StaticClass(), base + " RebuildIndex:bool"},
        {TContactsIndexCleanupOperation::StaticClass(), base + " RebuildIndex:bool"},
        {TFavoritesIndexCleanupOperation::StaticClass(), base + " RebuildIndex:bool"},
        {THistoryIndexCleanupOperation::StaticClass(), base + " RebuildIndex:bool"},
    };
}

TEST(MailPropertyListsTest, EachClassPublishesItsPropertiesInQueueOrder) {
    testing::ExpectPropLists(MailPropLists());
}

TEST(MailPropertyListsTest, EachPropertyReadsBackWhatWasSet) {
    testing::ExpectPropertiesReadBack(MailPropLists());
}

}  // namespace
}  // namespace Crawlers
