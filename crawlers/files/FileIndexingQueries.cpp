#include "crawlers/FileIndexingQueries.h"

#include <limits>
#include <string>

#include "Zem/FileHelpers.h"
#include "crawlers/FileIndexingOperation.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "queue/ExecutionQueue.h"
#include "readers/extractors/ExtensionsClassifier.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

// (@Topic="n"): the documents of one topic.
std::string TopicClause(TOperationTopic topic) {
    return std::string("(@") + FieldNames::kTopic + "=\"" +
           std::to_string(static_cast<int>(topic)) + "\")";
}

// The documents of the file topics: music, pictures, videos and other files.
std::string FileTopicsQuery() {
    return TopicClause(otMusic) + " OR " + TopicClause(otPictures) + " OR " +
           TopicClause(otVideos) + " OR " + TopicClause(otFiles);
}

bool AnsiCanWrite(const std::u16string& text) {
    return platform::AnsiToWide(platform::WideToAnsi(text)) == text;
}

std::u16string DocumentURI(TDesktopIndex& index, std::int32_t id, double* date = nullptr) {
    std::string data;
    double documentDate = 0;
    std::u16string uri;
    if (!index.GetDocument(id, true, nullptr, data, false, documentDate, uri)) {
        return {};
    }
    if (date != nullptr) {
        *date = documentDate;
    }
    return uri;
}

// The location lies in folderForm (directly, or anywhere below when recursive).
bool InFolder(const std::u16string& uri, const std::u16string& folderForm, bool recursive) {
    if (uri.size() <= folderForm.size() || uri.compare(0, folderForm.size(), folderForm) != 0) {
        return false;
    }
    return recursive || uri.find(u'/', folderForm.size()) == std::u16string::npos;
}

// The folder itself, or its deepest ancestor, whose path the code page writes (the query
// runs in the code page; "/" always is).
std::string WritableFolder(const std::string& folderForm) {
    std::string candidate = folderForm;
    while (candidate.size() > 1 && !AnsiCanWrite(platform::Utf8ToUtf16(candidate))) {
        candidate = candidate.substr(0, candidate.rfind('/', candidate.size() - 2) + 1);
    }
    return candidate;
}

// Runs the query and keeps the documents whose location lies in the folder; a folder that the
// code page cannot write is searched through its deepest ancestor that it can.
void SelectFolderDocuments(const std::string& criteria, const std::string& folder, bool recursive,
                           std::vector<std::int32_t>& ids) {
    TDesktopIndex& index = CrawlerIndex();
    const std::string folderForm = Zem::IncludeTrailingPathDelimiter(folder);
    const std::string searched = WritableFolder(folderForm);
    const std::string location = searched + (recursive || searched != folderForm ? "*" : "");
    const std::string clause =
        ComposeQuery("", {{FieldNames::kDocLocation, location, false, false, false}});
    const std::string query = criteria.empty() ? clause : criteria + " AND " + clause;
    std::vector<std::int32_t> found;
    index.Search(platform::Utf8ToUtf16(query), &found);
    const std::u16string wideForm = platform::PathToUtf16(folderForm);
    for (std::int32_t id : found) {
        if (InFolder(DocumentURI(index, id), wideForm, recursive)) {
            ids.push_back(id);
        }
    }
}

void DeleteAll(const std::vector<std::int32_t>& ids) {
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : ids) {
        index.DeleteDocument(id);
    }
}

std::string TopicCriterion(TOperationTopic topic) {
    return ComposeQuery(
        "", {{FieldNames::kTopic, std::to_string(static_cast<int>(topic)), false, false, false}});
}

// The limit in bytes, bounded by what a 32-bit size field can hold.
std::int64_t LimitBytes(std::int32_t limitMB) {
    const std::int64_t bytes = static_cast<std::int64_t>(limitMB) << 20;
    return bytes > std::numeric_limits<std::int32_t>::max()
               ? std::numeric_limits<std::int32_t>::max()
               : bytes;
}

std::string AppendSize(const std::string& query, std::int32_t limitMB, bool above) {
    if (limitMB < 0) {
        return query;
    }
    // Bound kinds of the custom size clause: 1 "<=", 2 ">".
    return ComposeSizeClause(query, FieldNames::kFileSize, 4, above ? 2 : 1, LimitBytes(limitMB));
}

std::vector<std::int32_t> Search(const std::string& query, bool& parsed) {
    std::vector<std::int32_t> ids;
    parsed = CrawlerIndex().Search(platform::Utf8ToUtf16(query), &ids);
    return ids;
}

}  // namespace

void FindFolderDocuments(const std::string& folder, bool recursive,
                         std::vector<std::int32_t>& ids) {
    SelectFolderDocuments("", folder, recursive, ids);
}

void FindTopicFolderDocuments(TOperationTopic topic, const std::string& folder, bool recursive,
                              std::vector<std::int32_t>& ids) {
    SelectFolderDocuments(TopicCriterion(topic), folder, recursive, ids);
}

void DeleteFileDocument(const std::string& path) {
    TDesktopIndex& index = CrawlerIndex();
    const std::int32_t id = index.FindDocument(platform::PathToUtf16(path));
    if (id != -1) {
        index.DeleteDocument(id);
    }
}

void DeleteFolderDocumentsByLocation(const std::string& folder, bool recursive) {
    std::vector<std::int32_t> ids;
    FindFolderDocuments(folder, recursive, ids);
    DeleteAll(ids);
}

void ListFolderDocumentNames(const std::string& folder, std::vector<std::string>& names) {
    std::vector<std::int32_t> ids;
    FindFolderDocuments(folder, false, ids);
    const std::size_t strip =
        platform::PathToUtf16(Zem::IncludeTrailingPathDelimiter(folder)).size();
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : ids) {
        const std::u16string uri = DocumentURI(index, id);
        if (uri.size() > strip) {
            names.push_back(platform::Utf16ToPath(uri.substr(strip)));
        }
    }
}

void ListFolderSubfolderNames(const std::string& folder, std::vector<std::string>& names) {
    std::vector<std::int32_t> ids;
    FindFolderDocuments(folder, true, ids);
    const std::size_t strip =
        platform::PathToUtf16(Zem::IncludeTrailingPathDelimiter(folder)).size();
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : ids) {
        const std::u16string uri = DocumentURI(index, id);
        if (uri.size() <= strip) {
            continue;
        }
        const std::u16string rest = uri.substr(strip);
        const std::size_t slash = rest.find(u'/');
        if (slash != std::u16string::npos && slash > 0) {
            names.push_back(platform::Utf16ToPath(rest.substr(0, slash)));
        }
    }
}

namespace {

template <typename IsIndexed>
void DeleteOutside(const std::vector<std::int32_t>& ids, IsIndexed isIndexed) {
    TDesktopIndex& index = CrawlerIndex();
    std::u16string lastFolder;
    bool lastIndexed = true;
    bool first = true;
    for (std::int32_t id : ids) {
        const std::u16string uri = DocumentURI(index, id);
        if (uri.empty()) {
            continue;
        }
        const std::u16string folder = uri.substr(0, uri.rfind(u'/') + 1);
        if (first || folder != lastFolder) {
            lastIndexed = isIndexed(platform::Utf16ToPath(folder));
            lastFolder = folder;
            first = false;
        }
        if (!lastIndexed) {
            index.DeleteDocument(id);
        }
    }
}

}  // namespace

void DeleteDocumentsOutsideIndexedFolders(const std::string& folder, bool recursive) {
    std::vector<std::int32_t> ids;
    FindFolderDocuments(folder, recursive, ids);
    IFileIndexingFilter& filter = FileIndexingFilter();
    DeleteOutside(ids, [&filter](const std::string& f) { return filter.IsIndexedFolder(f); });
}

void DeleteUnindexedFolderDocuments(TOperationTopic topic, const std::string& folder,
                                    bool recursive) {
    std::vector<std::int32_t> ids;
    FindTopicFolderDocuments(topic, folder, recursive, ids);
    IFileIndexingFilter& filter = FileIndexingFilter();
    DeleteOutside(ids, [&filter, topic](const std::string& f) {
        return filter.IsIndexedFolderForTopic(topic, f);
    });
}

bool DeleteQueryDocuments(const std::string& query) {
    bool parsed = false;
    DeleteAll(Search(query, parsed));
    return parsed;
}

void DeleteTopicDocuments(TOperationTopic topic) {
    DeleteQueryDocuments(TopicCriterion(topic));
}

std::string SkippedFilesQuery(std::int32_t contentState, std::int32_t limitMB, bool above) {
    const std::string query = ComposeQuery(
        FileTopicsQuery(),
        {{FieldNames::kFileIndexedContent, std::to_string(contentState), false, false, false}});
    return AppendSize(query, limitMB, above);
}

std::string AttachmentsQuery(std::int32_t contentState, std::int32_t limitMB, bool above) {
    const std::string query = ComposeQuery(
        "", {{FieldNames::kTopic, std::to_string(static_cast<int>(otEMails)), false, false, false},
             {FieldNames::kFileIndexedContent, std::to_string(contentState), false, false, false}});
    return AppendSize(query, limitMB, above);
}

void DeleteSkippedLargeFileDocuments() {
    DeleteQueryDocuments(SkippedFilesQuery(2, -1, false));
}
void DeleteSkippedFileDocumentsUpTo(std::int32_t limitMB) {
    DeleteQueryDocuments(SkippedFilesQuery(2, limitMB, false));
}
void DeleteIndexedFileDocumentsAbove(std::int32_t limitMB) {
    DeleteQueryDocuments(SkippedFilesQuery(3, limitMB, true));
}
void ReindexSkippedLargeFiles() {
    ReindexQueryDocuments(SkippedFilesQuery(2, -1, false));
}
void ReindexSkippedFilesUpTo(std::int32_t limitMB) {
    ReindexQueryDocuments(SkippedFilesQuery(2, limitMB, false));
}
void ReindexIndexedFilesAbove(std::int32_t limitMB) {
    ReindexQueryDocuments(SkippedFilesQuery(3, limitMB, true));
}
void DeleteMessagesOfSkippedAttachments() {
    DeleteMessagesOfQueryAttachments(AttachmentsQuery(2, -1, false));
}
void DeleteMessagesOfSkippedAttachmentsUpTo(std::int32_t limitMB) {
    DeleteMessagesOfQueryAttachments(AttachmentsQuery(2, limitMB, false));
}
void DeleteMessagesOfIndexedAttachmentsAbove(std::int32_t limitMB) {
    DeleteMessagesOfQueryAttachments(AttachmentsQuery(3, limitMB, true));
}

void DeleteSmallPictureDocuments(std::int32_t height, std::int32_t width) {
    DeleteQueryDocuments(TopicClause(otPictures) + " and ((@" + FieldNames::kPictureHeight + "<" +
                         std::to_string(height) + ") or (@" + FieldNames::kPictureWidth + "<" +
                         std::to_string(width) + "))");
}

void DeleteShortMusicDocuments(std::int32_t seconds) {
    DeleteQueryDocuments(TopicClause(otMusic) + " and (@" + FieldNames::kMusicDuration + "<" +
                         std::to_string(seconds) + ")");
}

bool ReindexQueryDocuments(const std::string& query) {
    bool parsed = false;
    const std::vector<std::int32_t> ids = Search(query, parsed);
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : ids) {
        double date = 0;
        const std::u16string uri = DocumentURI(index, id, &date);
        if (uri.empty()) {
            continue;
        }
        QueueOperation(new TFileIndexingOperation(platform::Utf16ToPath(uri), date), 0);
        index.DeleteDocument(id);
    }
    return parsed;
}

bool DeleteMessagesOfQueryAttachments(const std::string& query) {
    bool parsed = false;
    const std::vector<std::int32_t> ids = Search(query, parsed);
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : ids) {
        const std::u16string uri = DocumentURI(index, id);
        if (uri.empty()) {
            continue;
        }
        const std::int32_t message = index.FindDocument(uri.substr(0, uri.find(u'|')));
        if (message != -1) {
            index.DeleteDocument(message);
        }
    }
    return parsed;
}

void QueueFolderIndexing(const std::string& folder) {
    QueueOperation(new TFolderIndexingOperation(folder), 0);
}

TOperationTopic GetExtensionTopic(const std::string& extension, TOperationTopic defaultTopic) {
    return Readers::GetExtensionTopic(Readers::GetExtensionsClassifier(), extension, defaultTopic);
}

TOperationTopics GetFolderTopics(const std::string& folder, TOperationTopics defaultTopics) {
    const TOperationTopics topics = FileIndexingFilter().GetFolderTopics(folder);
    return topics != 0 ? topics : defaultTopics;
}

}  // namespace Crawlers
