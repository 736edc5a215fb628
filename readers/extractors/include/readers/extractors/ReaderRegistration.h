// The one start-up registration of every file-information reader the readers have: the media
// readers, the document and shortcut extractors, then the extractor plug-ins of the registry,
// in that order. The program and the crawlers' tests call it; it registers into a repository
// once, so a second call does nothing. Calls hold a process-wide lock.
#pragma once

#include "readers/FileInfo.h"

namespace Readers {

// Into the process-wide repository, whose registrations honour the configuration's
// ExcludedExtractorClasses.
void RegisterAllFileInfoReaders();
// Into the given repository, honouring its excluded classes.
void RegisterAllFileInfoReaders(TZemFileInfoRepository& repository);

}  // namespace Readers
