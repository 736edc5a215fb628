/*
 * Reads a stream from its start into one string, block by block, and gives up when the total
 * reaches the limit.
 */
#include "InputBytes.h"

#include "ConverterExceptions.h"

namespace DudovOduvuzaruvNS {

std::string ReadWholeInput(Vrel::BinaryStreamBuf& input, std::size_t limit) {
    input.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    std::string bytes;
    const unsigned size = input.Size();
    // The reported size only saves reallocations; the loop ends when Get returns 0, and the limit
    // is tested on bytes really read.
    if (size != 0 && size < limit) {
        bytes.reserve(size);
    }
    char block[65536];
    for (;;) {
        const unsigned got = input.Get(block, sizeof block);
        if (got == 0) {
            break;
        }
        // With a limit of 10, a total of 9 passes and 10 throws.
        if (bytes.size() + got >= limit) {
            throw CorruptedDocumentException();
        }
        bytes.append(block, got);
    }
    return bytes;
}

}  // namespace DudovOduvuzaruvNS
