#include "index/QueryTokenizer.h"

#include "index/CustomFieldClause.h"
#include "platform/Locale.h"

namespace IndexEngine {

namespace {

// A double-byte character of the ANSI code page is read as this byte: a word character, so
// that neither of its bytes is taken for a separator, a quotation mark or an operator.
constexpr unsigned char kDoubleByteChar = 'a';

bool InGapSet(unsigned char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case 0:
        case '.':
        case ',':
        case ';':
        case '_':
        case '=':
        case '/':
        case '\\':
        case '&':
        case '?':
        case '!':
        case '[':
        case ']':
        case '{':
        case '}':
        case '<':
        case '>':
        case '\'':
        case ':':
        case '*':
        case '|':
        case '#':
        case '$':
        case '%':
        case '`':
        case '^':
        case '~':
        case 0xB8:
        case 0xA8:
        case 0x85:
        case 0x92:
        case 0xB4:
        case 0x91:
        case 0x96:
        case 0x97:
        case 0xAB:
        case 0xBB:
        case 0x93:
        case 0x94:
        case 0x84:
        case 0x82:
        case 0xA0:
            return true;
        default:
            return false;
    }
}

bool InWordEndSet(unsigned char c) {
    return InGapSet(c) || c == '-' || c == '@' || c == '+';
}

bool InFieldEndSet(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0 || c == 0xA0;
}

bool MatchesWord(const std::string& word, const char* english, const std::string& translated) {
    return SameTextIgnoreCase(word, english) ||
           (!translated.empty() && SameTextIgnoreCase(word, translated));
}

void Classify(const std::string& text, TTokenList& tokens) {
    if (TOperatorOrToken::MatchesText(text)) {
        tokens.push_back(std::make_unique<TOperatorOrToken>());
    } else if (TOperatorAndToken::MatchesText(text)) {
        tokens.push_back(std::make_unique<TOperatorAndToken>());
    } else if (TOperatorNotToken::MatchesText(text)) {
        tokens.push_back(std::make_unique<TOperatorNotToken>());
    } else if (TAllToken::MatchesText(text)) {
        tokens.push_back(std::make_unique<TAllToken>());
    } else {
        tokens.push_back(std::make_unique<TExpressionToken>(text, 0));
    }
}

void AddField(const std::string& text, std::uint8_t quoted, TTokenList& tokens) {
    std::string name;
    std::string value;
    std::uint8_t op = 0;
    if (ParseCustomFieldClause(text, name, value, op)) {
        tokens.push_back(std::make_unique<TCustomFieldToken>(text, name, value, op, quoted));
    } else {
        Classify(text, tokens);
    }
}

void AddWord(const std::string& text, TTokenList& tokens) {
    if (!text.empty() && text[0] == '+') {
        if (text.size() > 1) {
            tokens.push_back(std::make_unique<TExpressionToken>(text.substr(1), 0));
        }
    } else if (!text.empty()) {
        Classify(text, tokens);
    }
}

}  // namespace

std::string TrimText(const std::string& text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= ' ') {
        ++start;
    }
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return text.substr(start, end - start);
}

bool SameTextIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 32);
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

const TQueryOperatorWords& GetTranslatedOperatorWords() {
    static const TQueryOperatorWords words{};
    return words;
}

bool TOperatorOrToken::MatchesText(const std::string& word) {
    return MatchesWord(word, "OR", GetTranslatedOperatorWords().orWord);
}

bool TOperatorAndToken::MatchesText(const std::string& word) {
    return MatchesWord(word, "AND", GetTranslatedOperatorWords().andWord);
}

bool TOperatorNotToken::MatchesText(const std::string& word) {
    const TQueryOperatorWords& words = GetTranslatedOperatorWords();
    return MatchesWord(word, "NOT", words.notWord) || MatchesWord(word, "EXCEPT", words.exceptWord);
}

bool TAllToken::MatchesText(const std::string& word) {
    return SameTextIgnoreCase(word, "@all");
}

bool TokenizeQuery(const std::string& text, TTokenList& tokens) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t mark = 0;
    int state = 0;
    auto marked = [&]() { return text.substr(mark, i - mark); };
    for (;;) {
        if (i >= n) {
            switch (state) {
                case 1:
                    AddField(marked(), 0, tokens);
                    break;
                case 2:
                    AddField(marked() + '"', 1, tokens);
                    break;
                case 3:
                    AddField(marked(), 1, tokens);
                    break;
                case 4:
                    AddWord(marked(), tokens);
                    break;
                case 5:
                    return false;
                case 6:
                    tokens.push_back(std::make_unique<TExpressionToken>(marked(), 1));
                    break;
                default:
                    break;
            }
            return true;
        }
        // The bytes of the character at i: 2 for a lead byte with its trail byte. A lead byte
        // that stands alone reads as "?", as its conversion to wide text does.
        const std::size_t width = platform::AnsiCharSize(text, i);
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned char c = width == 2                       ? kDoubleByteChar
                                : platform::IsAnsiLeadByte(byte) ? static_cast<unsigned char>('?')
                                                                 : byte;
        switch (state) {
            case 0:
                if (c == '@') {
                    mark = i++, state = 1;
                } else if (c == '"') {
                    ++i, state = 5;
                } else if (c == '(') {
                    tokens.push_back(std::make_unique<TParenOpenToken>());
                    ++i;
                } else if (c == ')') {
                    tokens.push_back(std::make_unique<TParenCloseToken>());
                    ++i;
                } else if (c == '-') {
                    ++i, state = 7;
                } else if (InGapSet(c)) {
                    ++i;
                } else {
                    mark = i, i += width, state = 4;
                }
                break;
            case 1:
                if (c == '"') {
                    ++i, state = 2;
                } else if (c == '(' || c == ')') {
                    AddField(marked(), 0, tokens);
                    state = 0;
                } else if (InFieldEndSet(c)) {
                    AddField(marked(), 0, tokens);
                    ++i, state = 0;
                } else {
                    i += width;
                }
                break;
            case 2:
                if (c == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        ++i;  // a doubled quotation mark belongs to the value
                    } else {
                        state = 3;
                    }
                }
                i += width;
                break;
            case 3:
                AddField(marked(), 1, tokens);
                state = 0;
                break;
            case 4:
                if (InWordEndSet(c)) {
                    AddWord(marked(), tokens);
                    ++i, state = 0;
                } else if (c == '(' || c == ')' || c == '"') {
                    AddWord(marked(), tokens);
                    state = 0;
                } else {
                    i += width;
                }
                break;
            case 5:
                mark = i, state = 6;
                break;
            case 6:
                if (c == '"') {
                    tokens.push_back(std::make_unique<TExpressionToken>(marked(), 1));
                    ++i, state = 0;
                } else {
                    i += width;
                }
                break;
            case 7:
                if (InGapSet(c)) {
                    ++i, state = 0;
                } else if (c == '+' || c == '-' || c == ')') {
                    state = 0;
                } else {
                    tokens.push_back(std::make_unique<TOperatorNotToken>());
                    state = 0;
                }
                break;
            default:
                return false;
        }
    }
}

}  // namespace IndexEngine
