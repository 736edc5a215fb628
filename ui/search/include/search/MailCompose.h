// Handing a message to the user's mail program to compose: xdg-email with the recipients,
// subject, body and attachments, each as an argument of its own, never through a shell.
// UI thread only (the program starter seam of ShellOpen is shared).
#pragma once

#include <string>
#include <vector>

namespace search {

struct TMailDraft {
    std::string subject;
    // Plain text.
    std::string body;
    // Addresses (without names).
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::vector<std::string> bcc;
    // Paths of existing files.
    std::vector<std::string> attachments;
};

// The addresses of a ";"-separated list of "Name <address>" texts (a piece without brackets is
// taken as the address), double quotes removed, empty pieces left out.
std::vector<std::string> AddressesOfList(const std::string& list);

// The argument vector of xdg-email for the draft. An address that is not a plain address (one
// that could be read as an option, or would add a header or an attachment to the mailto:
// address xdg-email makes) is left out; attachment paths that name no file are left out.
std::vector<std::string> ComposeMailCommand(const TMailDraft& draft);

// Whether a mail program can be asked to compose (xdg-email is installed, or a test starter is
// set).
bool CanComposeMail();

// Starts xdg-email for the draft; false when nothing could be started.
bool ComposeMail(const TMailDraft& draft);

}  // namespace search
