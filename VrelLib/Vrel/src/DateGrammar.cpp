// Runs the generated date lexer and parser over a text and joins the node texts of the tree.
#include "DateGrammar.h"

#include <antlr/ASTFactory.hpp>
#include <antlr/CommonAST.hpp>

#include <sstream>

#include "DateTimeFormatLexer.hpp"
#include "DateTimeFormatParser.hpp"

namespace Vrel::detail {

namespace {

// The node's text, then its first child's tree, then its next sibling's.
std::string TreeToFormat(antlr::RefAST node) {
    std::string format;
    while (node != antlr::nullAST) {
        format += node->getText();
        format += TreeToFormat(node->getFirstChild());
        node = node->getNextSibling();
    }
    return format;
}

}  // namespace

std::string RecogniseDateFormat(const std::string& text) {
    std::istringstream stream(text);
    VrelDateGrammar::DateTimeFormatLexer lexer(stream);
    VrelDateGrammar::DateTimeFormatParser parser(lexer);
    antlr::ASTFactory factory;
    parser.initializeASTFactory(factory);
    parser.setASTFactory(&factory);
    parser.dateText();
    return TreeToFormat(parser.getAST());
}

}  // namespace Vrel::detail
