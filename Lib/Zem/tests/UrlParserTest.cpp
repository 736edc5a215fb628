/*
 * Parses URLs with TUrlParserEx and compares each part, and the URL rebuilt from the parts, with
 * table rows. A second table resolves relative URLs against a base, which is parsed first and
 * passed by pointer. The last test works directly on TSegmentFIFO, a queue of path segments that
 * can cancel ".." against the segments before it.
 */
#include "Zem/UrlParser.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

TEST(UrlParserTest, SplitsAndRebuilds) {
    struct Row {
        std::string url;
        std::string scheme, netLocation, path, parameters, query, fragment, fileName, full;
    };
    // Rebuilding normalises: the scheme is lowercased, user and password are dropped, surrounding
    // blanks and quotes are cut and backslashes become slashes. A semicolon starts the parameters
    // only if something follows it, so "a;b;" gives "b;" while "a;" stays a path.
    const Row rows[] = {
        {"HTTP://h/a/b.html?x=1#top", "http", "h", "a/b.html", "", "x=1", "top", "b.html",
         "http://h/a/b.html?x=1#top"},
        {"http://user:pw@h:80/p", "http", "h:80", "p", "", "", "", "p", "http://h:80/p"},
        {"ftp://anonymous@ftp.x/pub/", "ftp", "ftp.x", "pub/", "", "", "", "", "ftp://ftp.x/pub/"},
        {"http://h/", "http", "h", "", "", "", "", "", "http://h"},
        {"news:abc", "news", "abc", "", "", "", "", "", "news:abc"},
        {" \"http://q/x\" ", "http", "q", "x", "", "", "", "x", "http://q/x"},
        {"'http://q/y'", "http", "q", "y", "", "", "", "y", "http://q/y"},
        {"c:\\dir\\f.htm", "c", "/dir/f.htm", "", "", "", "", "", "c:/dir/f.htm"},
        {"a;b;", "", "", "a", "b;", "", "", "a", "/a;b;"},
        {"a;", "", "", "a;", "", "", "", "a;", "/a;"},
        {"dir/file.txt", "", "", "dir/file.txt", "", "", "", "file.txt", "/dir/file.txt"},
        {"", "", "", "", "", "", "", "", "/"},
    };
    for (const Row& row : rows) {
        TUrlParserEx p(row.url);
        EXPECT_EQ(p.GetScheme(), row.scheme) << row.url;
        EXPECT_EQ(p.GetNetLocation(), row.netLocation) << row.url;
        EXPECT_EQ(p.GetPath(), row.path) << row.url;
        EXPECT_EQ(p.GetParameters(), row.parameters) << row.url;
        EXPECT_EQ(p.GetQuery(), row.query) << row.url;
        EXPECT_EQ(p.GetFragment(), row.fragment) << row.url;
        EXPECT_EQ(p.GetFileName(), row.fileName) << row.url;
        EXPECT_EQ(p.GetFullURL(), row.full) << row.url;
    }
}

TEST(UrlParserTest, ResolvesAgainstABase) {
    struct Row {
        std::string base, relative, full;
    };
    // The base loses its last segment first: "../d.html" drops "c.html", then "b", and gives
    // "a/d.html". A ".." with nothing left to cancel is kept. A relative URL without a path keeps
    // the base path and replaces the part it names, and ";z" also drops the old query.
    const Row rows[] = {
        {"http://h/a/b/c.html", "d.html", "http://h/a/b/d.html"},
        {"http://h/a/b/c.html", "../d.html", "http://h/a/d.html"},
        {"http://h/a/b/c.html", "./", "http://h/a/b/"},
        {"http://h/a/b/c.html", ".", "http://h/a/b/"},
        {"http://h/a/b/c.html", "..", "http://h/a/"},
        {"http://h/a/b/c.html", "/d.html", "http://h/d.html"},
        {"http://h/a/b/c.html", "//other/x", "http://other/x"},
        {"http://h/a/b/c.html", "?y=2", "http://h/a/b/c.html?y=2"},
        {"http://h/a/b/c.html", "", "http://h/a/b/c.html"},
        {"http://h/a/b/c.html#f", "#g", "http://h/a/b/c.html#g"},
        {"http://h/a/b/c.html", "e/./f/../g", "http://h/a/b/e/g"},
        {"http://h/a/", "../../x", "http://h/../x"},
        {"http://h/a/b/c.html;p?q", ";z", "http://h/a/b/c.html;z"},
    };
    for (const Row& row : rows) {
        TUrlParserEx base(row.base);
        TUrlParserEx p(row.relative, &base);
        EXPECT_EQ(p.GetFullURL(), row.full) << row.base << " + " << row.relative;
    }
}

TEST(UrlParserTest, SegmentQueue) {
    TSegmentFIFO fifo;
    std::string text;
    // An empty queue reports false and leaves the text alone.
    EXPECT_FALSE(fifo.Peek(text));
    EXPECT_FALSE(fifo.Pop(text));
    EXPECT_TRUE(text.empty());
    fifo.PushPath("a//b/", 0);
    EXPECT_EQ(fifo.GetCount(), 3u);  // "a", "", "b": the empty part between the slashes counts
    fifo.Push("..", 1);
    fifo.Push("..", 1);
    fifo.Push("..", 1);
    fifo.Push("..", 1);
    // Three of the four cancel "b", the empty segment and "a", in that order; the fourth finds
    // nothing before it and remains.
    fifo.RemoveDotDots();
    ASSERT_TRUE(fifo.Pop(text));
    EXPECT_EQ(text, "..");
    EXPECT_FALSE(fifo.Pop(text));
}

}  // namespace
}  // namespace Zem
