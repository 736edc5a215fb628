/*
 * Checks how start parameters are read as switches, as one start action and as one window command,
 * and how a parameter list is flattened to text and split again. The table-driven tests feed each
 * row to the parser and compare every field of the result. The hand-over tests run the round trip:
 * HandOverText quotes the words, a program name is put in front, ParametersOfText drops that name
 * and gives the words back.
 */
#include "app/CommandWords.h"

#include <gtest/gtest.h>

namespace App {
namespace {

TEST(CommandWordsTest, SwitchesInAnyCaseWithEitherPrefixAnywhere) {
    EXPECT_TRUE(HasSwitch({"x", "-INSTALL"}, "install"));
    EXPECT_TRUE(HasSwitch({"/Install"}, "install"));
    // The prefix is required and the match covers the whole word, so a bare word or a longer one
    // with the same beginning is not the switch.
    EXPECT_FALSE(HasSwitch({"install"}, "install"));
    EXPECT_FALSE(HasSwitch({"/installx"}, "install"));
    EXPECT_FALSE(HasSwitch({"/"}, ""));
    const struct {
        std::vector<std::string> parameters;
        // The action goes by rank, not by position: install wins over uninstall, uninstall over
        // deleting user files, and that over activate, even where the lower one is written first.
        TStartAction action;
    } rows[] = {
        {{}, TStartAction::kNone},
        {{"/uninstall", "/install"}, TStartAction::kInstall},
        {{"-deleteuserfiles", "/UNINSTALL"}, TStartAction::kUninstall},
        {{"/activate", "/DeleteUserFiles"}, TStartAction::kDeleteUserFiles},
        {{"/activate"}, TStartAction::kActivate},
        {{"/tray", "music"}, TStartAction::kNone},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StartActionOf(row.parameters), row.action);
    }
}

TEST(CommandWordsTest, WindowCommands) {
    using Kind = TWindowCommand::Kind;
    // The option rows show that a page name counts only as the sole extra parameter. An unknown
    // name or a third parameter still opens the options, at page 0.
    const struct {
        std::vector<std::string> parameters;
        Kind kind;
        std::int32_t page;
        std::string identifier;
        std::string query;
    } rows[] = {
        {{}, Kind::kNone, 0, "", ""},
        {{"/option"}, Kind::kOption, 0, "", ""},
        {{"/OPTION", "Integrations"}, Kind::kOption, 4, "", ""},
        {{"/option", "emails"}, Kind::kOption, 2, "", ""},
        {{"/option", "indexupdate"}, Kind::kOption, 5, "", ""},
        {{"/option", "nonsense"}, Kind::kOption, 0, "", ""},
        {{"/option", "files", "extra"}, Kind::kOption, 0, "", ""},
        {{"/showabout"}, Kind::kShowAbout, 0, "", ""},
        {{"/start_indexing"}, Kind::kStartIndexing, 0, "", ""},
        {{"/STOP_INDEXING"}, Kind::kStopIndexing, 0, "", ""},
        {{"/Exit"}, Kind::kExit, 0, "", ""},
        {{"music", "a", "b"}, Kind::kCategory, 0, "music", "\"a\" \"b\""},
        {{"Files"}, Kind::kCategory, 0, "files", ""},
        {{"SEARCH", "two words"}, Kind::kSearch, 0, "", "\"two words\""},
        // Lower-case "search" is no command word and no category.
        {{"search", "x"}, Kind::kNone, 0, "", ""},
        {{"/tray"}, Kind::kNone, 0, "", ""},
    };
    for (const auto& row : rows) {
        const TWindowCommand command = ParseWindowCommand(row.parameters);
        EXPECT_EQ(command.kind, row.kind);
        EXPECT_EQ(command.page, row.page);
        EXPECT_EQ(command.identifier, row.identifier);
        EXPECT_EQ(command.query, row.query);
    }
}

TEST(CommandWordsTest, TheHandOverTextComesBackAsTheSameParameters) {
    const std::vector<std::string> parameters = {"music", "a b", "c"};
    const std::string text = HandOverText(parameters);
    EXPECT_EQ(text, " \"music\" \"a b\" \"c\"");
    // The first token is the program and is skipped, here quoted and below bare. The hand-over
    // text starts with a blank, so it can be appended directly.
    EXPECT_EQ(ParametersOfText("\"/usr/bin/prog\"" + text), parameters);
    EXPECT_EQ(HandOverText({}), "");
    // A double quote cannot stand inside a quoted token: it is left out.
    EXPECT_EQ(ParametersOfText("prog" + HandOverText({"say \"hi\""})),
              std::vector<std::string>{"say hi"});
}

TEST(CommandWordsTest, AHandOverOfManyWordsComesBackWhole) {
    // Half a million words, as a second start or a client may hand over: read in one pass.
    std::vector<std::string> words(500000, "w");
    words[0] = "files";
    words[1] = "a b";
    const std::vector<std::string> parameters = ParametersOfText("prog" + HandOverText(words));
    EXPECT_EQ(parameters, words);
    const TWindowCommand command = ParseWindowCommand(parameters);
    EXPECT_EQ(command.kind, TWindowCommand::Kind::kCategory);
    // "files" becomes the identifier and leaves the query. "a b" takes 5 characters with its
    // quotes, and each of the other 499998 words adds a blank, two quotes and a letter: 5 + 499998
    // * 4 = 1999997.
    EXPECT_EQ(command.query.size(), std::string("\"a b\"").size() + (words.size() - 2) * 4);
    // An unbalanced quote runs to the end of the text.
    EXPECT_EQ(ParametersOfText("prog files \"" + std::string(1 << 20, 'x')),
              (std::vector<std::string>{"files", std::string(1 << 20, 'x')}));
}

}  // namespace
}  // namespace App
