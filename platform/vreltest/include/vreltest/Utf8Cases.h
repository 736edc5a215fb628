// The UTF-8 decoding cases that every decoder of the system must agree on: one U+FFFD per
// maximal bad prefix (the WHATWG encoding standard's rule, Unicode's Table 3-8 example among
// them). `tail` is the count of bytes at the end that are a well-formed but unfinished
// sequence: a streaming reader leaves them for its next call, a whole-text decoder gives one
// U+FFFD for them.
#pragma once

#include <cstddef>
#include <string>

namespace VrelTest {

struct Utf8Case {
    std::string utf8;
    std::u16string wide;  // without the tail
    std::size_t tail;
};

inline const Utf8Case kUtf8Cases[] = {
    {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", u"a\u00E9\u20AC\U0001F600z", 0},
    {"a\xE2\x82"
     "b",
     u"a\uFFFD"
     "b",
     0},
    {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     u"a\uFFFD\uFFFD\uFFFD"
     "b\uFFFD"
     "c\uFFFD\uFFFD"
     "d",
     0},
    {"\x80", u"\uFFFD", 0},
    {"\xC3"
     "A",
     u"\uFFFD"
     "A",
     0},
    {"\xC0\xAF", u"\uFFFD\uFFFD", 0},
    {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", 0},
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 0},
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
    {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 0},
    {"\xF0\x9F\x98"
     "x",
     u"\uFFFD"
     "x",
     0},
    {"\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9", 0},
    {"\xFF\xFE", u"\uFFFD\uFFFD", 0},
    {"a\xC3", u"a", 1},
    {"a\xF0\x9F\x98", u"a", 3},
    {"\xE2\x82", u"", 2},
};

}  // namespace VrelTest
