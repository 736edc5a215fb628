// The whole input of a converter whose library reads a document from memory, read from the
// current position to the end.
#pragma once

#include <string>

#include "VrelBase/BinaryStreamBuf.h"

namespace DudovOduvuzaruvNS {

// The bytes of the input from its start; throws CorruptedDocumentException when they reach
// `limit` (the reading libraries take an int length).
std::string ReadWholeInput(Vrel::BinaryStreamBuf& input, std::size_t limit = 0x7FFFFFFF);

}  // namespace DudovOduvuzaruvNS
