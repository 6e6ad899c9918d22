// The first stage of the resource-script reader: text to tokens. The
// preprocessor lines are carried out here, as windres's preprocessor would:
// #include of the given texts (and of the system headers, whose constants are
// built in), #define NAME expression, #pragma code_page(65001) and
// #pragma once. Comments are dropped, strings have their escapes resolved.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace rcgen {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind;
    std::string text;  // identifier, punctuation, or the string's value
    long long number;  // value of a number
    std::string where; // "file:line"
};

// The names that number expressions may use, with their values.
using Names = std::map<std::string, long long>;

// Limits that keep hostile input from exhausting the stack or memory.
constexpr int kMaxExpressionDepth = 32;
constexpr int kMaxIncludeDepth = 8;
constexpr std::size_t kMaxStringLength = 4097; // the string-table limit plus one

// `a` equals the upper-case `keyword`, ignoring the case of `a`.
bool EqualsKeyword(const std::string& a, const char* keyword);

class Lexer {
public:
    // `defines` starts with the built-in constants and gains every #define.
    // On failure `error` is "file:line: what is wrong".
    Lexer(const std::map<std::string, std::string>& includes, Names& defines, std::string& error)
        : includes(includes), defines(defines), error(error) {}

    // Appends the tokens of `text` to `tokens`, carrying out its directives.
    bool Run(const std::string& text, const std::string& fileName, int depth, std::vector<Token>& tokens);

private:
    bool Fail(const std::string& message);
    bool Number(const std::string& text, std::size_t& pos, const std::string& where, Token& token);
    bool String(const std::string& text, std::size_t& pos, const std::string& where, Token& token);
    bool Directive(const std::string& body, const std::string& fileName, const std::string& where, int depth,
                   std::vector<Token>& tokens);
    bool Include(const std::string& rest, const std::string& where, int depth, std::vector<Token>& tokens);

    const std::map<std::string, std::string>& includes;
    Names& defines;
    std::string& error;
};

} // namespace rcgen
