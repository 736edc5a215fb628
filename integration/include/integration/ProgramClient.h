// The search bands' way to the running program: hand it a search of a category, open its
// options (on the integrations page) or its about box, over the program's automation interface
// on the user's session bus. When the program does not answer it is started and waited for (a
// bounded time); when it still cannot be reached the user is told, with the product's name,
// that it should be installed again.
// UI thread only: the calls wait for the program's answers, running the thread's events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/SessionBus.h"

namespace Integration {

// The command line for a search: the category key and the query each in double quotes, every
// double quote inside them written "%22".
std::string ProgramSearchCommandLine(const std::string& category, const std::string& query);

// Each is false (after the error message) when the program could not be reached.
bool RunProgramCommand(const std::string& category, const std::string& query);
bool ShowOptions();
bool ShowAbout();

// Counts a web search of the category in the report (when the brand counts searches and does
// not switch updates off) and starts the program hidden for its activation when the brand asks.
void ReportWebSearch(const std::string& report, const std::string& category);
// The scrambler's key of that report.
constexpr std::uint8_t kWebSearchReportKeyByte = 0x5C;
// Starts the program beside this library with "/activate", hidden, unless the user's settings
// say it is activated; every failure is swallowed.
void StartProgramForActivation();
// The name of a web-search counter in the report ("date": "d"; else "wcd_" and the name with
// blanks as "_", URL-escaped).
std::string WebSearchReportName(const std::string& name);
// The program file beside the library: the library's name without "lib", the extension and
// everything from "Integration" on.
std::string ActivationProgramPath(const std::string& libraryPath);

// The text of the error message (line 0 of branding.cfg, else the product name, in it).
std::string ProgramStartErrorText();

// Tests replace the bus calls, the start of the program and the error message.
struct TProgramClientHooks {
    std::function<platform::bus::TReply(const std::string& method,
                                        const std::vector<platform::bus::TValue>& args)>
        call;
    std::function<bool()> startProgram;  // starts it and waits until it answers
    std::function<void(const std::string& text)> showError;
    // Starts the program for its activation (argv).
    std::function<bool(const std::vector<std::string>& argv)> spawn;
};
void SetProgramClientHooksForTesting(TProgramClientHooks hooks);

}  // namespace Integration
