// The maintenance routines that keep the index consistent with the user's files and options:
// each selects documents with a query of the index's query language, then deletes them,
// queues them again or lists their names; and the two topic routines used when operations are
// made.
// Folder selections go through the location keywords of the documents; as those keywords are
// kept in lower case and the query runs in the system code page, every document found is also
// checked against its own location (byte for byte, as paths compare here), and a folder whose
// name the code page cannot write is searched through its deepest ancestor that it can. A folder
// name holding quotation marks, blanks or query words is composed exactly (QuoteClauseValue).
// Threading: on the thread of the calling operation (the queue's); the index guards itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crawlers/CrawlerServices.h"
#include "index/IndexingOperation.h"

namespace Crawlers {

// The documents directly in folder, or anywhere below it when recursive, ascending.
void FindFolderDocuments(const std::string& folder, bool recursive, std::vector<std::int32_t>& ids);
// The same among the documents of one topic.
void FindTopicFolderDocuments(IndexEngine::TOperationTopic topic, const std::string& folder,
                              bool recursive, std::vector<std::int32_t>& ids);
void DeleteFileDocument(const std::string& path);
void DeleteFolderDocumentsByLocation(const std::string& folder, bool recursive);
// The file names of the documents directly in folder.
void ListFolderDocumentNames(const std::string& folder, std::vector<std::string>& names);
// The names of the immediate sub-folders under which the index holds documents.
void ListFolderSubfolderNames(const std::string& folder, std::vector<std::string>& names);
// Deletes the documents under folder that no indexed folder (of the topic) holds any more.
void DeleteDocumentsOutsideIndexedFolders(const std::string& folder, bool recursive);
void DeleteUnindexedFolderDocuments(IndexEngine::TOperationTopic topic, const std::string& folder,
                                    bool recursive);
// False when the query does not parse.
bool DeleteQueryDocuments(const std::string& query);
void DeleteTopicDocuments(IndexEngine::TOperationTopic topic);

// When SkipDocumentsLargerThanXMB changes (limits in megabytes).
void DeleteSkippedLargeFileDocuments();
void DeleteSkippedFileDocumentsUpTo(std::int32_t limitMB);
void DeleteIndexedFileDocumentsAbove(std::int32_t limitMB);
void ReindexSkippedLargeFiles();
void ReindexSkippedFilesUpTo(std::int32_t limitMB);
void ReindexIndexedFilesAbove(std::int32_t limitMB);
void DeleteMessagesOfSkippedAttachments();
void DeleteMessagesOfSkippedAttachmentsUpTo(std::int32_t limitMB);
void DeleteMessagesOfIndexedAttachmentsAbove(std::int32_t limitMB);
void DeleteSmallPictureDocuments(std::int32_t height, std::int32_t width);
void DeleteShortMusicDocuments(std::int32_t seconds);

// Queues a file operation for every document found (then deletes the document), so that the
// file is indexed again under the current options.
bool ReindexQueryDocuments(const std::string& query);
// Deletes the message of every attachment document found, so that its mail crawler indexes
// the message and its attachments again.
bool DeleteMessagesOfQueryAttachments(const std::string& query);
void QueueFolderIndexing(const std::string& folder);

// The topic of a file extension by the extension classifier; defaultTopic when unclassified.
IndexEngine::TOperationTopic GetExtensionTopic(const std::string& extension,
                                               IndexEngine::TOperationTopic defaultTopic);
IndexEngine::TOperationTopics GetFolderTopics(const std::string& folder,
                                              IndexEngine::TOperationTopics defaultTopics);

// The query texts of the option routines (composed by ComposeQuery and ComposeSizeClause).
std::string SkippedFilesQuery(std::int32_t contentState, std::int32_t limitMB, bool above);
std::string AttachmentsQuery(std::int32_t contentState, std::int32_t limitMB, bool above);

}  // namespace Crawlers
