// The state of one Word conversion: the document's streams, its file information block and the
// tables built from them, the output device and the stop flag. Lives on the converting
// thread's stack for one conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ConvertersFactory.h"
#include "Vrel/LogEntryCallInterface.h"
#include "word/DOCPieceTable.h"
#include "word/DOCPropertyTables.h"
#include "word/DOCStream.h"
#include "word/DOCStyleSheet.h"

namespace DudovOduvuzaruvNS {

// The file information block as the Word 97 layout (a Word 6 block is moved into it).
struct DOCFib {
    static constexpr unsigned kSize = 898;
    std::uint8_t bytes[kSize] = {};

    std::uint16_t U16(unsigned offset) const { return GetU16(bytes + offset); }
    std::uint32_t U32(unsigned offset) const { return GetU32(bytes + offset); }
    std::uint16_t Flags() const { return U16(0x0A); }
};

// The field table of the main story: the kind of each field start, by character position.
struct DOCFieldTable {
    DOCArray fields;

    static DOCFieldTable Read(const DOCStream& table, std::uint32_t fc, std::uint32_t lcb);
    // The kind (flt) of a field starting at cp, or -1 when the table has no entry there.
    int KindAt(std::uint32_t cp) const;
};

struct DOCReaderState {
    DOCReaderState(const BaseConverter::ConvertParams& params) : params(params) {}

    bool Stopped() const { return params.Stopped(); }
    // Counts bytes read from the text; false once a damaged piece table has made the walk read
    // far more than the document holds.
    bool Spend(std::uint64_t bytes) {
        if (bytes > budget) {
            budget = 0;
            return false;
        }
        budget -= bytes;
        return true;
    }
    OutputDevice& Device() const { return params.device; }

    const BaseConverter::ConvertParams& params;
    std::uint32_t version = 0;
    bool word97 = false;
    bool complex = false;
    DOCFib fib;
    std::unique_ptr<DOCStream> document;
    std::unique_ptr<DOCStream> table;
    std::unique_ptr<DOCStream> data;
    std::unique_ptr<DOCPieceTable> pieces;
    DOCFieldTable fields;
    DOCSectionTable sections;
    std::unique_ptr<DOCStyleSheet> styles;
    std::unique_ptr<DOCFormattedPages> paragraphs;
    std::unique_ptr<DOCFormattedPages> characters;
    DOCFontTable fonts;
    std::uint8_t paragraphCounter = 0;
    std::uint8_t characterCounter = 0;
    std::uint32_t runsConverted = 0;
    std::uint32_t reportInterval = 1;
    std::uint32_t totalRuns = 0;
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> progress;
    std::uint64_t budget = 0;
};

// Converts the story [start, end) of "WordDocument" file positions; every run carries
// `storyFlag` in its attributes.
void ConvertStory(DOCReaderState& state, std::uint32_t start, std::uint32_t end,
                  unsigned storyFlag);

}  // namespace DudovOduvuzaruvNS
