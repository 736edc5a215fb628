/*
 * Registers pages under generated qvex addresses and fetches them back by address. Loading returns
 * the address, and serving it hands over the type and the data and removes the page, so a second
 * request fails. The registered pages are shared by the process, so the fixture frees them after
 * each test to keep the counts exact.
 */
#include "services/ProtocolPages.h"

#include <gtest/gtest.h>

namespace Services {
namespace {

class ProtocolPagesTest : public ::testing::Test {
protected:
    void TearDown() override { FreeProtocolPages(); }
};

TEST_F(ProtocolPagesTest, EachPageIsServedOnce) {
    const std::string first = LoadFromString(0x00A1B2C3, "<p>one</p>", "text/html");
    const std::string second = LoadFromString(0x00A1B2C3, "<p>two</p>", "text/html");
    ASSERT_EQ(first.rfind("qvex:00A1B2C3|", 0), 0u) << first;
    // The first 14 characters are the scheme with its colon (5), eight hex digits and the bar;
    // after them comes a decimal number that grows by one with each page.
    EXPECT_EQ(second.substr(0, 14), first.substr(0, 14));
    EXPECT_EQ(std::stoi(second.substr(14)), std::stoi(first.substr(14)) + 1);

    std::string mime;
    std::string data;
    ASSERT_TRUE(ServeProtocolPage(first, mime, data));
    EXPECT_EQ(mime, "text/html");
    EXPECT_EQ(data, std::string("<p>one</p>", 11));      // with its terminating zero
    EXPECT_FALSE(ServeProtocolPage(first, mime, data));  // a reload finds nothing
    EXPECT_EQ(RegisteredProtocolPageCount(), 1u);

    // The scheme in another case is served; the rest of the key is exact.
    std::string upper = second;
    upper.replace(0, 4, "QVEX");
    std::string lowered = second;
    // Replaces the eight hex digits after the colon. The failed request leaves the page
    // registered, so the next one can still serve it.
    lowered.replace(5, 8, "00a1b2c3");
    EXPECT_FALSE(ServeProtocolPage(lowered, mime, data));
    EXPECT_TRUE(ServeProtocolPage(upper, mime, data));
    EXPECT_EQ(RegisteredProtocolPageCount(), 0u);
    EXPECT_FALSE(ServeProtocolPage("http:00A1B2C3|0", mime, data));
    EXPECT_FALSE(ServeProtocolPage("qvex", mime, data));
}

TEST_F(ProtocolPagesTest, StreamsCopiedOrTaken) {
    auto caller = std::make_unique<vcl::TMemoryStream>();
    caller->WriteBuffer("0123456789", 10);
    caller->SetPosition(4);
    std::unique_ptr<vcl::TStream> stream = std::move(caller);
    const std::string whole = LoadFromStream(7, stream, "text/plain", false, 0);
    // Set again because the call before may have moved it. Size 0 took the whole stream in spite
    // of position 4; size 3 takes 456 from there.
    stream->SetPosition(4);
    const std::string part = LoadFromStream(7, stream, "text/plain", false, 3);
    ASSERT_TRUE(stream);  // the caller keeps its stream
    // Handing the stream over empties the caller's pointer. The size is then ignored and the whole
    // content is served, and the type of 2000 characters is cut to 1023.
    const std::string taken = LoadFromStream(7, stream, std::string(2000, 'm'), true, 3);
    EXPECT_FALSE(stream);
    std::string mime;
    std::string data;
    ASSERT_TRUE(ServeProtocolPage(whole, mime, data));
    EXPECT_EQ(data, "0123456789");
    ASSERT_TRUE(ServeProtocolPage(part, mime, data));
    EXPECT_EQ(data, "456");
    ASSERT_TRUE(ServeProtocolPage(taken, mime, data));
    EXPECT_EQ(data, "0123456789");
    EXPECT_EQ(mime.size(), 1023u);

    // An empty text gets no terminating zero.
    const std::string empty = LoadFromString(7, "", "text/html");
    ASSERT_TRUE(ServeProtocolPage(empty, mime, data));
    EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace Services
