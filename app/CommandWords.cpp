#include "app/CommandWords.h"

#include "Zem/StringHelpers.h"
#include "vcl/StringCompare.h"

namespace App {

bool HasSwitch(const std::vector<std::string>& parameters, const std::string& name) {
    for (const std::string& parameter : parameters) {
        if (parameter.size() > 1 && (parameter[0] == '-' || parameter[0] == '/') &&
            vcl::SameText(parameter.substr(1), name)) {
            return true;
        }
    }
    return false;
}

TStartAction StartActionOf(const std::vector<std::string>& parameters) {
    if (HasSwitch(parameters, "install")) {
        return TStartAction::kInstall;
    }
    if (HasSwitch(parameters, "uninstall")) {
        return TStartAction::kUninstall;
    }
    if (HasSwitch(parameters, "deleteuserfiles")) {
        return TStartAction::kDeleteUserFiles;
    }
    if (HasSwitch(parameters, "activate")) {
        return TStartAction::kActivate;
    }
    return TStartAction::kNone;
}

const std::vector<std::string>& CategoryIdentifiers() {
    static const std::vector<std::string> identifiers = {"theweb",   "files",     "music",
                                                         "pictures", "videos",    "emails",
                                                         "contacts", "favorites", "history"};
    return identifiers;
}

bool IsCategoryIdentifier(const std::string& word) {
    for (const std::string& identifier : CategoryIdentifiers()) {
        if (vcl::SameText(identifier, word)) {
            return true;
        }
    }
    return false;
}

TWindowCommand ParseWindowCommand(const std::vector<std::string>& parameters) {
    using Kind = TWindowCommand::Kind;
    TWindowCommand command;
    if (parameters.empty()) {
        return command;
    }
    const std::string& word = parameters[0];
    if (vcl::SameText(word, "/option")) {
        command.kind = Kind::kOption;
        if (parameters.size() == 2) {
            static const char* const kPages[] = {"general",   "files",        "emails",
                                                 "favorites", "integrations", "indexupdate",
                                                 "advanced"};
            const std::string name = vcl::AsciiLowerCase(parameters[1]);
            for (std::int32_t page = 0; page < 7; ++page) {
                if (name == kPages[page]) {
                    command.page = page;
                }
            }
        }
        return command;
    }
    if (vcl::SameText(word, "/showabout")) {
        command.kind = Kind::kShowAbout;
        return command;
    }
    if (vcl::SameText(word, "/START_INDEXING")) {
        command.kind = Kind::kStartIndexing;
        return command;
    }
    if (vcl::SameText(word, "/STOP_INDEXING")) {
        command.kind = Kind::kStopIndexing;
        return command;
    }
    if (vcl::SameText(word, "/exit")) {
        command.kind = Kind::kExit;
        return command;
    }
    std::string query;
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        query += "\"" + parameters[i] + "\" ";
    }
    while (!query.empty() && query.back() == ' ') {
        query.pop_back();
    }
    if (IsCategoryIdentifier(word)) {
        command.kind = Kind::kCategory;
        command.identifier = vcl::AsciiLowerCase(word);
        command.query = query;
    } else if (word == "SEARCH") {
        command.kind = Kind::kSearch;
        command.query = query;
    }
    return command;
}

std::vector<std::string> ParametersOfText(const std::string& text) {
    // The program's own file comes first and is no parameter.
    std::vector<std::string> parameters = Zem::CommandLineParams(text);
    if (!parameters.empty()) {
        parameters.erase(parameters.begin());
    }
    return parameters;
}

std::string HandOverText(const std::vector<std::string>& parameters) {
    std::string text;
    for (const std::string& parameter : parameters) {
        std::string clean;
        for (char c : parameter) {
            if (c != '"') {
                clean += c;
            }
        }
        text += " \"" + clean + "\"";
    }
    return text;
}

}  // namespace App
