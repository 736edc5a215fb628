// The words of a command line: the start-up switches ("-" or "/" and a name, any letter case,
// anywhere on the line) and the command words a running main window acts on ("/option",
// "/showabout", "/START_INDEXING", "/STOP_INDEXING", "/exit", a category identifier or
// "SEARCH" followed by search terms).
// Thread-safe: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace App {

// True when one of the parameters (the program not counted) is the switch.
bool HasSwitch(const std::vector<std::string>& parameters, const std::string& name);

// The start-up action the switches choose, tested in this order; the first one present decides.
enum class TStartAction { kNone, kInstall, kUninstall, kDeleteUserFiles, kActivate };
TStartAction StartActionOf(const std::vector<std::string>& parameters);

// What a command line tells the running main window.
struct TWindowCommand {
    enum class Kind {
        kNone,
        kOption,
        kShowAbout,
        kStartIndexing,
        kStopIndexing,
        kExit,
        kCategory,
        kSearch
    };
    Kind kind = Kind::kNone;
    std::int32_t page = 0;   // kOption
    std::string identifier;  // kCategory: the identifier in lower case
    std::string query;       // kCategory, kSearch: every term in double quotes, blank-separated
};

// The nine category identifiers.
const std::vector<std::string>& CategoryIdentifiers();
bool IsCategoryIdentifier(const std::string& word);

// parameters: the tokens after the program.
TWindowCommand ParseWindowCommand(const std::vector<std::string>& parameters);
// The tokens of a command line text, the first (the program) left out.
std::vector<std::string> ParametersOfText(const std::string& text);
// The text a second start hands over: for each parameter a blank and the parameter in double
// quotes (an inner double quote is left out: it cannot stand inside a quoted token).
std::string HandOverText(const std::vector<std::string>& parameters);

}  // namespace App
