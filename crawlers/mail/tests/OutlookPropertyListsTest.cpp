// The published properties of the Outlook crawl, mail, contacts and configuration operations,
// pinned: the queue file streams them in this order, so a queued operation of an older run must
// read back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PropertyListTable.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookMailIndexing.h"

namespace Crawlers {
namespace {

using testing::TPropListRow;

std::vector<TPropListRow> OutlookPropLists() {
    const std::string base = "Topics:set Priority:enum=2";
    const std::string crawl = base + " CrawlingType:enum=0";
    return {
        {TOutlookBaseIndexingOperation::StaticClass(), crawl},
        {TOutlookCrawlAllStores::StaticClass(), crawl + " MapiFolderType:enum"},
        {TOutlookCrawlFolder::StaticClass(),
         crawl + " MsgStoreEntryIDStr:str FolderEntryIDStr:str"},
        {TOutlookSubFolderFolderCleanup::StaticClass(),
         crawl + " MsgStoreEntryIDStr:str FolderEntryIDStr:str"},
        {TOutlookDatedMailIndexingOperation::StaticClass(), crawl + " MailAge:float"},
        {TOutlookMailIndexingOperation::StaticClass(),
         crawl + " MailAge:float MsgStoreEntryIdStr:str MailEntryIdStr:str"},
        {TOutlookMailAttachmentIndexingOperation::StaticClass(),
         crawl +
             " MailAge:float MsgStoreEntryIdStr:str MailEntryIdStr:str AttachmentRecordKey:str"},
        {TOutlookContactsCrawlingOperation::StaticClass(),
         base + " ContainerEntryIDStr:str ContainerDisplayName:str"},
        {TOutlookContactsIndexingOperation::StaticClass(),
         base + " MsgStoreEntryIdStr:str MailEntryIdStr:str"},
        {TOutlookGALContactsCrawlingOperation::StaticClass(), base},
        {TOutlookGALContactsIndexingOperation::StaticClass(),
         base + " EntryIDStr:str DisplayName:str SmtpEmail:str IndexGroup:str"},
        {TConfigSnapshot::StaticClass(),
         "ExcludedFoldersList:str IndexAsTextFileExtList:str IndexByRefFileExtList:str "
         "DontIndexFileExtList:str AudioFileExtList:str ImageFileExtList:str VideoFileExtList:str "
         "MaxContentIndexingFileSize:int SkipShortAudio:bool SkipSmallPicture:bool "
         "IndexOutlookEmails:bool IndexOutlookExpressEmails:bool IndexThunderbirdEmails:bool "
         "IndexEudoraEmails:bool IndexOutlookContacts:bool IndexOutlookExpressContacts:bool "
         "IndexOutlookContactsGAL:bool IndexThunderbirdContacts:bool IndexIEFavorites:bool "
         "IndexMozillaFavorites:bool IndexFirefoxFavorites:bool IndexNetscapeFavorites:bool "
         "IndexOperaFavorites:bool IndexIEHistory:bool IndexMozillaHistory:bool "
         "IndexFirefoxHistory:bool IndexNetscapeHistory:bool IndexOperaHistory:bool"},
        {TConfigUpdateOperation::StaticClass(), base + " OldConfig:class"},
    };
}

TEST(OutlookPropertyListsTest, EachClassPublishesItsPropertiesInQueueOrder) {
    testing::ExpectPropLists(OutlookPropLists());
}

TEST(OutlookPropertyListsTest, EachPropertyReadsBackWhatWasSet) {
    testing::ExpectPropertiesReadBack(OutlookPropLists());
}

}  // namespace
}  // namespace Crawlers
