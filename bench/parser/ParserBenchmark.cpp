// Time per input byte of the HTML tokenizer on inputs made of one repeated piece, at four sizes:
// a linear tokenizer keeps the time per byte flat as the input grows (the "growth" column is
// the time per byte at the largest size over that at the smallest), and an input of unclosed
// constructs costs a small multiple of an ordinary page of the same size.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "VrelFile/MemoryBuffer.h"
#include "VrelParser/HtmlStreamParser.h"

namespace {

struct Input {
    const char* name;
    std::string prefix;
    std::string piece;
};

double NanosecondsPerByte(const std::string& input) {
    VrelFile::MemoryBuffer buffer(input.data(), static_cast<unsigned>(input.size()), 65536);
    const auto begin = std::chrono::steady_clock::now();
    VrelParser::HtmlStreamParserT<char> parser(Vrel::CHARSET_CP1252, buffer);
    std::string text;
    unsigned start = 0;
    unsigned end = 0;
    std::size_t elements = 0;
    while (!parser.EndOfFile()) {
        parser.GetNext(start, end, text);
        ++elements;
    }
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    if (elements == 0) {
        std::printf("no element\n");
    }
    return std::chrono::duration<double, std::nano>(elapsed).count() /
           static_cast<double>(input.size());
}

std::string Make(const Input& input, std::size_t size) {
    std::string text = input.prefix;
    while (text.size() < size) {
        text += input.piece;
    }
    return text;
}

}  // namespace

int main() {
    const std::vector<Input> inputs = {
        {"ordinary page", "", "<p class=\"x\">Some <b>text</b> here &amp; there.</p>\n"},
        {"'<a' never closed", "", "<a"},
        {"'<a y ' after an open quote", "<a x='", "<a y "},
        {"'<!-- ' never closed", "", "<!-- "},
        {"'<% ' never closed", "", "<% "},
        {"script of '<!--'", "<script>", "<!--x"},
    };
    const std::vector<std::size_t> sizes = {1 << 16, 1 << 18, 1 << 20, 1 << 22};
    std::printf(
        "inputs in memory, each size tokenized once in this process (warm: no file is read)\n");
    std::printf("%-30s", "input");
    for (const std::size_t size : sizes) {
        std::printf(" %9zu B", size);
    }
    std::printf(" %8s %10s\n", "growth", "vs page");
    double pageCost = 0;
    for (const Input& input : inputs) {
        std::printf("%-30s", input.name);
        double first = 0;
        double last = 0;
        for (const std::size_t size : sizes) {
            const double cost = NanosecondsPerByte(Make(input, size));
            if (first == 0) {
                first = cost;
            }
            last = cost;
            std::printf(" %7.2f ns", cost);
        }
        if (pageCost == 0) {
            pageCost = last;
        }
        std::printf(" %8.2f %10.2f\n", last / first, last / pageCost);
    }
    return 0;
}
