/*
 * Checks how address text is split into names and addresses, and which part of a message is chosen
 * as its body. Each test runs one function over a table of inputs. The functions hand results back
 * through reference arguments, so the tests also look at what these hold afterwards.
 */
#include "readers/mail/MessageAddresses.h"

#include <gtest/gtest.h>

namespace Readers {
namespace {

TEST(MessageAddressesTest, SplitEmailAddressTable) {
    struct Row {
        std::string text, name, address;
    };
    // The name loses its quotes and outer blanks, and text after ">" is dropped. An address
    // without a name serves as both. Without a "<" closed by a later ">", the whole text is the
    // name, blanks included.
    const Row rows[] = {
        {"Jane Doe <jane@x.org>", "Jane Doe", "jane@x.org"},
        {"  \"Doe; Jane\"\t<jane@x.org> trailing", "Doe; Jane", "jane@x.org"},
        {"<only@x.org>", "only@x.org", "only@x.org"},
        {" plain@x.org ", " plain@x.org ", ""},
        {"a > b <c>", "a > b <c>", ""},  // ">" before "<"
        {"Name <unclosed", "Name <unclosed", ""},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        // Both start with other text, which shows that even empty input overwrites them.
        std::string name = "stale";
        std::string address = "stale";
        SplitEmailAddress(row.text, name, address);
        EXPECT_EQ(name, row.name) << row.text;
        EXPECT_EQ(address, row.address) << row.text;
    }
}

TEST(MessageAddressesTest, SplitEmailAddressListTable) {
    struct Row {
        std::string text, addresses, names;
    };
    // Each non-empty piece adds a blank and its address, if it has one; names are joined with ";
    // ", empty pieces included. The quoted name falls into two pieces, hence two blanks before
    // j@x.
    const Row rows[] = {
        {"A <a@x>; B <b@x>", " a@x b@x", "A; B"},
        {"A <a@x>;", " a@x", "A; "},
        {";A <a@x>", " a@x", "; A"},
        {"\"Doe; J\" <j@x>", "  j@x", "\"Doe; J"},  // split at the quoted ";" first
        {"plain@x", " ", "plain@x"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        std::string addresses, names;
        SplitEmailAddressList(row.text, addresses, names);
        EXPECT_EQ(addresses, row.addresses) << row.text;
        EXPECT_EQ(names, row.names) << row.text;
    }
}

TEST(MessageAddressesTest, FindMessageBodyPartPrefersHtmlThenExactTextParts) {
    using Parts = std::vector<std::unique_ptr<TMBOXMessageBodyPart>>;
    const auto make = [](std::initializer_list<char> kinds) {
        Parts parts;
        for (char kind : kinds) {
            switch (kind) {
                case 't':
                    parts.push_back(std::make_unique<TMBOXMessageTextBodyPart>());
                    break;
                case 'h':
                    parts.push_back(std::make_unique<TMBOXMessageHTMLBodyPart>());
                    break;
                case 'm':
                    parts.push_back(std::make_unique<TMBOXMessageMessageBodyPart>());
                    break;
                default:
                    parts.push_back(std::make_unique<TMBOXMessageBinaryBodyPart>());
                    break;
            }
        }
        return parts;
    };
    struct Row {
        std::initializer_list<char> kinds;
        std::int32_t index;
        bool html;
    };
    const Row rows[] = {
        {{'t', 'h'}, 1, true},
        {{'b', 'm', 't'}, 2, false},  // an embedded message is no text part
        {{'m', 'b'}, -1, false},
        {{}, -1, false},
    };
    for (const Row& row : rows) {
        // Starts as the opposite of the expected value, so the function must set it, also when it
        // finds nothing and returns -1.
        bool html = !row.html;
        EXPECT_EQ(FindMessageBodyPart(make(row.kinds), html), row.index);
        EXPECT_EQ(html, row.html);
    }
}

}  // namespace
}  // namespace Readers
