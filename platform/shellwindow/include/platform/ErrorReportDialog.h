// The error-report window and the progress window of a download. The error-report window: what
// happened, the user's description, a contact address that may be kept, the choice of system
// information and error details, the full report on request, and Send or Don't send. The report is
// built and sent by the caller's functions. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::shell {

struct TErrorReportChoices {
    std::string description;  // lines separated by "\n"
    std::string email;        // empty when the user does not want to be contacted
    bool systemInformation = true;
    bool errorDetails = true;
};

struct TErrorReportDialogSpec {
    std::string caption;
    std::string heading;
    std::string message;         // the text above the description
    bool problemReport = false;  // no error-details box; an empty description is refused
    std::string email;           // the stored address
    std::string privacyAddress;
    // The report text for the choices.
    std::function<std::string(const TErrorReportChoices&)> buildReport;
    // Sends the text: true when the server took it.
    std::function<bool(const std::string& text)> send;
    // Keeps the contact address.
    std::function<void(const std::string& email)> storeEmail;
    // Whether an address is a valid e-mail address.
    std::function<bool(const std::string& email)> validEmail;
    std::function<void(const std::string& url)> openUrl;
    // A caption panel made by a higher floor (its native widget; that layer keeps owning it)
    // across the head of the window, headerHeight pixels high, in place of the heading line;
    // the window gives it back (without a parent) when it closes. Null: the heading line.
    void* header = nullptr;
    std::int32_t headerHeight = 0;
};

// What a test sees of the open error-report window.
struct TErrorReportDialogView {
    void* window = nullptr;
    std::int32_t windowWidth = 0;
    std::string heading;        // the heading the window was given
    bool headingShown = false;  // the window's own heading line
    // The header's place in the window (all 0 without one).
    void* header = nullptr;
    bool headerShown = false;
    std::int32_t headerLeft = 0;
    std::int32_t headerTop = 0;
    std::int32_t headerWidth = 0;
    std::int32_t headerHeight = 0;
    // The top of the text above the description.
    std::int32_t messageTop = 0;
};
// A test's hand: while one is set, the window is made (offscreen too) and handed to it in place
// of waiting for the user; it closes, nothing sent, when the hand returns. Null: none.
void SetErrorReportDialogDriverForTesting(
    std::function<void(const TErrorReportDialogView&)> driver);

// Shows the window modally: true when the report was sent. Offscreen (tests, no display) the
// window is not shown: the report of the default choices goes to standard error, nothing is
// sent.
bool ShowErrorReportDialog(const TErrorReportDialogSpec& spec);

}  // namespace platform::shell

namespace platform::shell {

// A modal progress window with a bar and a Cancel button, polled every 50 ms: it closes when
// done() holds; Cancel calls cancel() while cancellable() holds. False, nothing shown, when no
// window can be shown (offscreen): the caller waits by other means.
struct TProgressDialogSpec {
    std::string caption;
    std::string label;
    std::function<bool()> done;
    std::function<int()> percent;
    std::function<bool()> cancellable;
    std::function<void()> cancel;
};
bool RunProgressDialog(const TProgressDialogSpec& spec);

}  // namespace platform::shell
