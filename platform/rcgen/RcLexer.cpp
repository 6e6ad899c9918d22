#include "RcLexer.h"

#include <cstdio>

#include "RcExpression.h"
#include "platform/Utf8.h"

namespace rcgen {
namespace {

// Plain ASCII ranges keep the result independent of the locale. Bytes from 0x80 up are accepted
// only inside strings and comments.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
// The newline is left out on purpose: Run has to see it to count lines and to allow a directive
// again.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Cuts the leading "file:line: " off a message, so that Directive can put the real position in its
// place.
std::string StripWhere(const std::string& message) {
    std::size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

} // namespace

// Only `a` is folded to upper case, so `keyword` must be given in capitals. Both must end
// together: a mere prefix is no match.
bool EqualsKeyword(const std::string& a, const char* keyword) {
    std::size_t i = 0;
    for (; i < a.size() && keyword[i]; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return i == a.size() && keyword[i] == '\0';
}

// Appends the tokens of `text` to `tokens`, carrying out its directives.
bool Lexer::Run(const std::string& text, const std::string& fileName, int depth, std::vector<Token>& tokens) {
    // A depth equal to the limit still passes, and Directive relies on that when it lexes its own
    // words at kMaxIncludeDepth. The limit also ends the recursion of a file that includes itself.
    if (depth > kMaxIncludeDepth)
        return Fail(fileName + ":1: includes nested too deeply");
    std::size_t pos = 0;
    int line = 1;
    // Stays true until the first token of a line; spaces and comments do not clear it, so a
    // directive may follow them.
    bool lineStart = true;
    while (pos < text.size()) {
        char c = text[pos];
        // Taken before the token is read, so tokens and messages point to where it starts.
        std::string where = fileName + ":" + std::to_string(line);
        if (c == '\n') {
            ++line;
            ++pos;
            lineStart = true;
            continue;
        }
        if (IsSpace(c)) {
            ++pos;
            continue;
        }
        if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
            continue;
        }
        if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
            std::size_t close = text.find("*/", pos + 2);
            if (close == std::string::npos)
                return Fail(where + ": comment not closed");
            // Newlines inside the comment are skipped over by the jump below and must be counted
            // here.
            for (std::size_t i = pos; i < close; ++i)
                if (text[i] == '\n')
                    ++line;
            pos = close + 2;
            continue;
        }
        if (c == '#') {
            if (!lineStart)
                return Fail(where + ": '#' inside a line");
            // A directive is exactly one line; a backslash at its end does not continue it.
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            if (!Directive(text.substr(pos + 1, end - pos - 1), fileName, where, depth, tokens))
                return false;
            // Stops on the newline, not behind it, so the next round counts the line and sets
            // `lineStart` again.
            pos = end;
            continue;
        }
        lineStart = false;
        Token token{TokenKind::Punct, "", 0, where};
        if (IsIdentStart(c)) {
            std::size_t start = pos;
            while (pos < text.size() && IsIdentChar(text[pos]))
                ++pos;
            token.kind = TokenKind::Identifier;
            token.text = text.substr(start, pos - start);
            // L"..." is a wide string: the same text for us.
            if (token.text == "L" && pos < text.size() && text[pos] == '"') {
                // String replaces both kind and text, so the L read as an identifier leaves no
                // trace.
                if (!String(text, pos, where, token))
                    return false;
            }
        } else if (c >= '0' && c <= '9') {
            if (!Number(text, pos, where, token))
                return false;
        } else if (c == '"') {
            if (!String(text, pos, where, token))
                return false;
        } else if (c == ',' || c == '|' || c == '(' || c == ')' || c == '-' || c == '+' || c == '~' ||
                   c == '{' || c == '}') {
            // The kind is already Punct from the token's construction. Signs are tokens of their
            // own; numbers never carry one.
            token.text = std::string(1, c);
            ++pos;
        } else {
            char buffer[8];
            // Without the cast a negative char would be sign-extended, and 0xE9 would print as a
            // cut-off 0xFFFFFFE9.
            std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned char>(c));
            return Fail(where + ": unexpected character " + buffer);
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool Lexer::Fail(const std::string& message) {
    error = message;
    return false;
}

// Reads decimal or 0x numbers. A leading zero does not mean octal: 010 is ten.
bool Lexer::Number(const std::string& text, std::size_t& pos, const std::string& where, Token& token) {
    unsigned long long value = 0;
    unsigned base = 10;
    if (text[pos] == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    std::size_t digits = 0;
    for (; pos < text.size(); ++pos, ++digits) {
        char c = text[pos];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        value = value * base + d;
        // Tested after every digit, so `value` is at most 0xFFFFFFFF before the next step and
        // cannot overflow its 64 bits.
        if (value > 0xFFFFFFFFULL)
            return Fail(where + ": number too large");
    }
    // Suffix letters are dropped in whatever number and order, and do not change the value.
    while (pos < text.size() &&
           (text[pos] == 'L' || text[pos] == 'l' || text[pos] == 'U' || text[pos] == 'u'))
        ++pos;
    // Refuses 0x without digits, and a number that runs into a name, such as 12ab.
    if (digits == 0 || (pos < text.size() && IsIdentChar(text[pos])))
        return Fail(where + ": malformed number");
    token.kind = TokenKind::Number;
    token.number = static_cast<long long>(value);
    // The digits as written are not kept; the value is in `number` alone.
    token.text = "number";
    return true;
}

bool Lexer::String(const std::string& text, std::size_t& pos, const std::string& where, Token& token) {
    if (text[pos] != '"')
        return Fail(where + ": string expected");
    ++pos;
    std::string value;
    for (;;) {
        if (pos >= text.size() || text[pos] == '\n')
            return Fail(where + ": string not closed on its line");
        char c = text[pos++];
        if (c == '"') {
            if (pos < text.size() && text[pos] == '"') { // "" is one quote
                value += '"';
                ++pos;
                continue;
            }
            break;
        }
        if (c == '\\') {
            if (pos >= text.size())
                return Fail(where + ": string not closed on its line");
            char e = text[pos++];
            switch (e) {
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case 'r':
                value += '\r';
                break;
            case '\\':
                value += '\\';
                break;
            case '"':
                value += '"';
                break;
            case '\'':
                value += '\'';
                break;
            default:
                return Fail(where + ": unknown escape \\" + std::string(1, e) + " in a string");
            }
            continue;
        }
        value += c;
        if (value.size() > kMaxStringLength)
            return Fail(where + ": string too long");
    }
    if (!platform::IsValidUtf8(value))
        return Fail(where + ": string is not valid UTF-8");
    token.kind = TokenKind::String;
    token.text = std::move(value);
    return true;
}

// Carries out one directive, `body` being its line without the '#'. Everything but #include is
// lexed into words first and then judged by their count and kind.
bool Lexer::Directive(const std::string& body, const std::string& fileName, const std::string& where,
                      int depth, std::vector<Token>& tokens) {
    std::size_t start = 0;
    while (start < body.size() && IsSpace(body[start]))
        ++start;
    std::size_t stop = start;
    while (stop < body.size() && IsIdentChar(body[stop]))
        ++stop;
    const std::string name = body.substr(start, stop - start);
    if (name.empty())
        return Fail(where + ": directive name expected after '#'");
    // Must come before the lexing below, since Run rejects characters of file names such as '<'
    // and '.'.
    if (name == "include")
        return Include(body.substr(stop), where, depth, tokens);
    // The directive's own words, lexed without further directives.
    if (body.find('#') != std::string::npos)
        return Fail(where + ": '#' inside a directive");
    std::vector<Token> words;
    Lexer inner(includes, defines, error);
    if (!inner.Run(body, fileName, kMaxIncludeDepth, words)) {
        error = where + ": " + StripWhere(error);
        return false;
    }
    if (name == "pragma") {
        // Accepted without effect: a file included twice is lexed twice.
        if (words.size() == 2 && words[1].text == "once")
            return true;
        if (words.size() == 5 && words[1].text == "code_page" && words[2].text == "(" &&
            words[3].kind == TokenKind::Number && words[4].text == ")") {
            if (words[3].number != 65001)
                return Fail(where + ": only code page 65001 (UTF-8) is supported");
            return true;
        }
        return Fail(where + ": unsupported #pragma");
    }
    if (name == "define") {
        if (words.size() < 3 || words[1].kind != TokenKind::Identifier)
            return Fail(where + ": #define needs a name and a value");
        std::size_t next = 2;
        long long value = 0;
        Expression expression(words, next, defines);
        // The value is worked out now, not at each use: after A is 5, defining B as A + 1 stores
        // 6. Words left over, as in a value of 1 2, are an error.
        if (!expression.Value(value) || next != words.size())
            return Fail(where + ": the value of #define " + words[1].text + " is not a number");
        auto known = defines.find(words[1].text);
        // Repeating a name with the same value is allowed, which lets the same header come in more
        // than once.
        if (known != defines.end() && known->second != value)
            return Fail(where + ": " + words[1].text + " defined again with another value");
        defines[words[1].text] = value;
        return true;
    }
    // Conditionals such as #ifdef end here as errors; they are not skipped.
    return Fail(where + ": unsupported directive #" + name);
}

bool Lexer::Include(const std::string& rest, const std::string& where, int depth,
                    std::vector<Token>& tokens) {
    std::size_t open = rest.find_first_not_of(" \t\r");
    if (open == std::string::npos || (rest[open] != '"' && rest[open] != '<'))
        return Fail(where + ": #include needs a file name");
    char closeChar = rest[open] == '"' ? '"' : '>';
    std::size_t close = rest.find(closeChar, open + 1);
    if (close == std::string::npos)
        return Fail(where + ": #include file name not closed");
    std::string file = rest.substr(open + 1, close - open - 1);
    // Even a comment after the file name is refused, because this text never goes through Run.
    if (rest.find_first_not_of(" \t\r", close + 1) != std::string::npos)
        return Fail(where + ": text after the #include file name");
    if (closeChar == '>') {
        // These headers add neither tokens nor names here.
        if (file == "windows.h" || file == "winres.h" || file == "winresrc.h")
            return true;
        return Fail(where + ": unknown system header <" + file + ">");
    }
    // Looked up by the exact name between the quotes, among texts already in memory.
    auto found = includes.find(file);
    if (found == includes.end())
        return Fail(where + ": cannot find include file \"" + file + "\"");
    // Failures nest outward, giving for example "a.rc:3: in b.h:7: malformed number".
    if (Run(found->second, file, depth + 1, tokens))
        return true;
    error = where + ": in " + error; // the line that included the file comes first
    return false;
}

} // namespace rcgen
