// Compiles a message source into an embedded message table: <key>.h with the message numbers
// and <key>.cpp with the table's bytes and the initialiser that loads them with the library.
//
// The source is UTF-8 text, one directive per line; blank lines and lines starting with # are
// skipped:
//   module <module name>        the module under which the messages are stored
//   key <identifier>            the name of the generated files and namespace, and the load key
//   languages <count>           language records per entry, 1 to 7 (default 7)
//   message <id> <NAME>         starts a message: its number and its constant's name
//   <language index> <text>     its text in a language (0 English, 1 French, ...)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Utf16.h"

namespace {

struct Message {
    int id = 0;
    std::string name;
    std::map<int, std::u16string> texts;
};

[[noreturn]] void Fail(const std::string& source, int line, const std::string& what) {
    std::cerr << source << ":" << line << ": " << what << "\n";
    std::exit(1);
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

bool IsIdentifier(const std::string& text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    for (char c : text) {
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vrel_message_compiler <source.msg> <output folder>\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string outDir = argv[2];
    std::ifstream in(source);
    if (!in) {
        std::cerr << source << ": cannot open\n";
        return 1;
    }

    std::string module;
    std::string key;
    int languages = 7;
    std::vector<Message> messages;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "module") {
            module = rest;
        } else if (word == "key") {
            key = rest;
            if (!IsIdentifier(key)) {
                Fail(source, lineNumber, "the key must be an identifier");
            }
        } else if (word == "languages") {
            languages = std::atoi(rest.c_str());
            if (languages < 1 || languages > 7) {
                Fail(source, lineNumber, "languages must be 1 to 7");
            }
        } else if (word == "message") {
            std::istringstream fields(rest);
            Message message;
            if (!(fields >> message.id >> message.name) || !IsIdentifier(message.name)) {
                Fail(source, lineNumber, "expected: message <id> <NAME>");
            }
            messages.push_back(message);
        } else if (word.size() == 1 && word[0] >= '0' && word[0] <= '6') {
            if (messages.empty()) {
                Fail(source, lineNumber, "a text before any message");
            }
            const int language = word[0] - '0';
            if (language >= languages) {
                Fail(source, lineNumber, "language index beyond the table's languages");
            }
            messages.back().texts[language] = platform::Utf8ToUtf16(rest);
        } else {
            Fail(source, lineNumber, "unknown directive '" + word + "'");
        }
    }
    if (module.empty() || key.empty()) {
        Fail(source, lineNumber, "module and key are required");
    }

    // Entries in the database's key order: by number, within one module.
    std::map<int, const Message*> ordered;
    for (const Message& message : messages) {
        if (!ordered.emplace(message.id, &message).second) {
            Fail(source, lineNumber, "message " + std::to_string(message.id) + " twice");
        }
    }

    std::vector<unsigned char> table;
    PutU32(table, static_cast<std::uint32_t>(ordered.size()));
    for (const auto& [id, message] : ordered) {
        PutU32(table, static_cast<std::uint32_t>(module.size()));
        table.insert(table.end(), module.begin(), module.end());
        PutU32(table, static_cast<std::uint32_t>(id));
        PutU32(table, static_cast<std::uint32_t>(languages));
        for (int language = 0; language < languages; ++language) {
            auto text = message->texts.find(language);
            if (text == message->texts.end() || text->second.empty()) {
                table.push_back(0);
                continue;
            }
            table.push_back(1);
            PutU32(table, static_cast<std::uint32_t>(text->second.size() * 2));
            for (char16_t unit : text->second) {
                table.push_back(static_cast<unsigned char>(unit & 0xFF));
                table.push_back(static_cast<unsigned char>(unit >> 8));
            }
        }
    }

    std::ofstream header(outDir + "/" + key + ".h");
    header << "// Generated from " << source << " by the message compiler; do not edit.\n"
           << "#pragma once\n\nnamespace " << key << " {\n\n"
           << "constexpr const char kModule[] = \"" << module << "\";\n\n";
    for (const auto& [id, message] : ordered) {
        header << "constexpr int " << message->name << " = " << id << ";\n";
    }
    header << "\n}  // namespace " << key << "\n";

    std::ofstream code(outDir + "/" + key + ".cpp");
    code << "// Generated from " << source << " by the message compiler; do not edit.\n"
         << "#include \"VrelBase/VrelMessages.h\"\n\nnamespace {\n\n"
         << "const unsigned char kTable[] = {";
    for (std::size_t i = 0; i < table.size(); ++i) {
        code << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(table[i]) << ",";
    }
    code << "\n};\n\n"
         << "// Loads the table when the library that holds it is loaded.\n"
         << "const VrelMessagesInit kInit(kTable, sizeof kTable, \"" << key << "\");\n\n"
         << "}  // namespace\n";
    if (!header || !code) {
        std::cerr << outDir << ": cannot write the generated files\n";
        return 1;
    }
    return 0;
}
