/*
 * Turns a mail draft into an xdg-email command line and starts it. AddressesOfList cuts a typed
 * recipient list into single addresses, ComposeMailCommand builds the arguments from a draft, and
 * ComposeMail hands them to StartProgram. Addresses and attachments that fail their checks are
 * left out without an error.
 */
#include "search/MailCompose.h"

#include <sys/stat.h>

#include "Zem/StringHelpers.h"
#include "platform/Launch.h"
#include "readers/mail/EmailAddress.h"
#include "readers/mail/MessageAddresses.h"
#include "search/ShellOpen.h"

namespace search {
namespace {

bool IsFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts, while a folder does not.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An address that xdg-email puts into a mailto: address as it stands: a plain address, no
// option, and nothing that would add a header or an attachment there ("?", "&", "%").
bool IsSafeAddress(const std::string& address) {
    if (address.empty() || address[0] == '-' ||
        address.find_first_of("?&%#/\\") != std::string::npos) {
        return false;
    }
    // The unsigned type matters: as signed values, the bytes of UTF-8 letters would be negative
    // and be refused here as control characters.
    for (const unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return Readers::IsValidEmailAddress(address, false);
}

}  // namespace

std::vector<std::string> AddressesOfList(const std::string& list) {
    std::string text;
    for (const char c : list) {
        if (c != '"') {
            text += c;
        }
    }
    std::vector<std::string> addresses;
    std::size_t start = 0;
    // Reaching the end sets start to one past the size, which ends the loop. Blank pieces are
    // skipped, so "A; ;B" yields two pieces.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string piece = Zem::Trim(text.substr(start, end - start));
        if (!piece.empty()) {
            std::string name;
            std::string address;
            Readers::SplitEmailAddress(piece, name, address);
            // A piece for which the split finds no address is kept under its name, so the caller
            // still sees what was entered.
            addresses.push_back(Zem::Trim(address.empty() ? name : address));
        }
        start = end + 1;
    }
    return addresses;
}

std::vector<std::string> ComposeMailCommand(const TMailDraft& draft) {
    // Each value is an argument of its own, so spaces and quotes in a subject or body need no
    // escaping here.
    std::vector<std::string> argv{"xdg-email", "--utf8"};
    const auto addAll = [&argv](const std::vector<std::string>& list, const char* option) {
        for (const std::string& address : list) {
            if (IsSafeAddress(address)) {
                argv.push_back(option);
                argv.push_back(address);
            }
        }
    };
    addAll(draft.cc, "--cc");
    addAll(draft.bcc, "--bcc");
    if (!draft.subject.empty()) {
        argv.push_back("--subject");
        argv.push_back(draft.subject);
    }
    if (!draft.body.empty()) {
        argv.push_back("--body");
        argv.push_back(draft.body);
    }
    for (const std::string& path : draft.attachments) {
        if (!path.empty() && path[0] == '/' && IsFile(path)) {
            argv.push_back("--attach");
            argv.push_back(path);
        }
    }
    // The main recipients belong to no option and therefore come last, after all options.
    for (const std::string& address : draft.to) {
        if (IsSafeAddress(address)) {
            argv.push_back(address);
        }
    }
    return argv;
}

bool CanComposeMail() {
    return HasProgramStarterForTesting() || !platform::FindExecutable("xdg-email").empty();
}

bool ComposeMail(const TMailDraft& draft) {
    return StartProgram(ComposeMailCommand(draft));
}

}  // namespace search
