/*
 * Runs IsValidEmailAddress over one table of addresses, each with its own setting of the flag that
 * demands a dot in the domain. The rows before the empty text are accepted or fail only through
 * that flag; from the empty text on, each row is refused even without it.
 */
#include "readers/mail/EmailAddress.h"

#include <gtest/gtest.h>

namespace Readers {
namespace {

TEST(EmailAddress, Table) {
    struct Case {
        std::string text;
        bool requireDot;
        bool valid;
    };
    const Case cases[] = {
        {"anna@example.org", true, true},
        {"first.last+tag@mail.example.org", true, true},
        {"!#$%&'*+-/=?^_`{|}~@example.org", true, true},
        {"\"john doe\"@example.org", true, true},
        {"a.\"b c\".d@example.org", true, true},
        {"\"a\\\"b\"@example.org", true, true},
        {"anna@[192.168.0.1]", false, true},
        {"anna@[192.168.0.1]", true, false},
        {"anna@mail.[10.0.0.1]", true, true},
        {"anna@localhost", false, true},
        {"anna@localhost", true, false},
        {"", false, false},
        {"anna", false, false},
        {"anna@", false, false},
        {"@example.org", false, false},
        {".anna@example.org", false, false},
        {"anna.@example.org", false, false},
        {"an..na@example.org", false, false},
        {"anna@example..org", false, false},
        {"anna@example.org.", false, false},
        {"anna@.example.org", false, false},
        {"anna@b@example.org", false, false},
        {"Anna <anna@example.org>", false, false},
        {"an na@example.org", false, false},
        {"\"\"@example.org", false, false},
        {"\"open@example.org", false, false},
        {"\"a\\\"@example.org", false, false},
        {"\"a\\\xe9\"@example.org", false, false},
        {"\"a\"\"b\"@example.org", false, false},
        {"a\"b\"@example.org", false, false},
        {"anna@[]", false, false},
        {"anna@[1.2", false, false},
        {"anna@example[1]", false, false},
        {"ann\xe9@example.org", false, false},
        {"anna@exam\x01ple.org", false, false},
    };
    for (const Case& c : cases) {
        // A failed row does not stop the loop.
        EXPECT_EQ(IsValidEmailAddress(c.text, c.requireDot), c.valid)
            << c.text << " dot required: " << c.requireDot;
    }
}

}  // namespace
}  // namespace Readers
