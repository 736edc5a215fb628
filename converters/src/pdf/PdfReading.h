// The reading of a PDF through poppler, in a library of its own (DocFiltersPdf110), which the
// conversion library loads when it first reads a PDF:
// - poppler and what it brings (some forty libraries) cost every process that loads the
//   conversion library several milliseconds at start, PDF or not;
// - poppler's objects, strings and vectors are allocated by poppler with the process's own
//   allocator, and the conversion library allocates through its memory pool; what one allocates
//   must not be freed by the other, so everything of poppler's is made and freed on this side,
//   and only plain bytes cross over, through the records below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DudovOduvuzaruvNS {

// Where the reading writes its records (the format is PDFConverter.cpp's).
class PdfRecords {
public:
    virtual void Byte(char c) = 0;
    virtual void Count(std::uint32_t count) = 0;
    virtual void Float(float value) = 0;
    virtual void Text(const char* text, std::size_t size) = 0;
    // Hands on what was written; false when nothing more can be taken.
    virtual bool Flush() = 0;
    // Asked before each page: false to end the reading there (the pages so far are kept).
    virtual bool NextPage() = 0;

protected:
    ~PdfRecords() = default;
};

}  // namespace DudovOduvuzaruvNS

// Reads the document (its words placed on their pages, or each page's text in reading order)
// into `out`; false when `out` took no more. The library's one export, found by this name.
extern "C" bool DocFiltersReadPdf(const char* bytes, std::size_t size, bool placed,
                                  DudovOduvuzaruvNS::PdfRecords& out);

namespace DudovOduvuzaruvNS {

using ReadPdfFunction = decltype(&DocFiltersReadPdf);
// The library's reading, loaded beside the conversion library on first use (and kept); throws
// FatalException when it cannot be loaded.
ReadPdfFunction PdfReading();

}  // namespace DudovOduvuzaruvNS
