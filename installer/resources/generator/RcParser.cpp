#include "RcParser.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/ResourceData.h"

namespace rcgen {
namespace {

namespace style = platform::resources::style;

// The constants of <windows.h> that a resource script of ours may name.
// windres takes them from the real header; this tool has them built in.
const std::map<std::string, long long>& SystemConstants() {
    static const std::map<std::string, long long> constants = {
        {"WS_POPUP", style::kWsPopup},
        {"WS_CHILD", style::kWsChild},
        {"WS_VISIBLE", style::kWsVisible},
        {"WS_DISABLED", style::kWsDisabled},
        {"WS_CAPTION", style::kWsCaption},
        {"WS_BORDER", style::kWsBorder},
        {"WS_SYSMENU", style::kWsSysMenu},
        {"WS_GROUP", style::kWsGroup},
        {"WS_TABSTOP", style::kWsTabStop},
        {"DS_SETFONT", style::kDsSetFont},
        {"DS_MODALFRAME", style::kDsModalFrame},
        {"DS_FIXEDSYS", style::kDsFixedSys},
        {"DS_CENTER", style::kDsCenter},
        {"SS_LEFT", style::kSsLeft},
        {"SS_CENTER", style::kSsCenter},
        {"SS_RIGHT", style::kSsRight},
        {"SS_NOTIFY", style::kSsNotify},
        {"BS_PUSHBUTTON", style::kBsPushButton},
        {"BS_DEFPUSHBUTTON", style::kBsDefPushButton},
        {"LVS_REPORT", style::kLvsReport},
        {"LVS_SINGLESEL", style::kLvsSingleSel},
        {"LVS_ALIGNLEFT", style::kLvsAlignLeft},
        {"WS_EX_TOPMOST", 0x00000008},
        {"WS_EX_CLIENTEDGE", 0x00000200},
        {"IDOK", 1},
        {"IDCANCEL", 2},
        {"IDC_STATIC", -1},
        {"LANG_NEUTRAL", 0x00},
        {"LANG_ENGLISH", 0x09},
        {"LANG_JAPANESE", 0x11},
        {"SUBLANG_NEUTRAL", 0x00},
        {"SUBLANG_DEFAULT", 0x01},
        {"SUBLANG_ENGLISH_US", 0x01},
        {"VS_VERSION_INFO", 1},
        {"CREATEPROCESS_MANIFEST_RESOURCE_ID", 1},
        {"RT_MANIFEST", 24},
    };
    return constants;
}

// Limits that keep hostile input from exhausting the stack or memory.
constexpr int kMaxExpressionDepth = 32;
constexpr int kMaxIncludeDepth = 8;
constexpr std::size_t kMaxStringLength = 4097; // the string-table limit plus one

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind;
    std::string text;  // identifier, punctuation, or the string's value
    long long number;  // value of a number
    std::string where; // "file:line"
};

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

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

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= n) // the character runs past the end
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

class Lexer {
public:
    Lexer(const std::map<std::string, std::string>& includes, std::map<std::string, long long>& defines,
          std::string& error)
        : includes(includes), defines(defines), error(error) {}

    // Appends the tokens of `text` to `tokens`, carrying out its directives.
    bool Run(const std::string& text, const std::string& fileName, int depth, std::vector<Token>& tokens) {
        if (depth > kMaxIncludeDepth)
            return Fail(fileName + ":1: includes nested too deeply");
        std::size_t pos = 0;
        int line = 1;
        bool lineStart = true;
        while (pos < text.size()) {
            char c = text[pos];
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
                for (std::size_t i = pos; i < close; ++i)
                    if (text[i] == '\n')
                        ++line;
                pos = close + 2;
                continue;
            }
            if (c == '#') {
                if (!lineStart)
                    return Fail(where + ": '#' inside a line");
                std::size_t end = text.find('\n', pos);
                if (end == std::string::npos)
                    end = text.size();
                if (!Directive(text.substr(pos + 1, end - pos - 1), fileName, where, depth, tokens))
                    return false;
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
                token.text = std::string(1, c);
                ++pos;
            } else {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned char>(c));
                return Fail(where + ": unexpected character " + buffer);
            }
            tokens.push_back(std::move(token));
        }
        return true;
    }

private:
    bool Fail(const std::string& message) {
        error = message;
        return false;
    }

    bool Number(const std::string& text, std::size_t& pos, const std::string& where, Token& token) {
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
            if (value > 0xFFFFFFFFULL)
                return Fail(where + ": number too large");
        }
        while (pos < text.size() &&
               (text[pos] == 'L' || text[pos] == 'l' || text[pos] == 'U' || text[pos] == 'u'))
            ++pos;
        if (digits == 0 || (pos < text.size() && IsIdentChar(text[pos])))
            return Fail(where + ": malformed number");
        token.kind = TokenKind::Number;
        token.number = static_cast<long long>(value);
        token.text = "number";
        return true;
    }

    bool String(const std::string& text, std::size_t& pos, const std::string& where, Token& token) {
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
        if (!IsValidUtf8(value))
            return Fail(where + ": string is not valid UTF-8");
        token.kind = TokenKind::String;
        token.text = std::move(value);
        return true;
    }

    bool Directive(const std::string& body, const std::string& fileName, const std::string& where, int depth,
                   std::vector<Token>& tokens) {
        std::size_t start = 0;
        while (start < body.size() && IsSpace(body[start]))
            ++start;
        std::size_t stop = start;
        while (stop < body.size() && IsIdentChar(body[stop]))
            ++stop;
        const std::string name = body.substr(start, stop - start);
        if (name.empty())
            return Fail(where + ": directive name expected after '#'");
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
            if (!Evaluate(words, next, value, 0) || next != words.size())
                return Fail(where + ": the value of #define " + words[1].text + " is not a number");
            auto known = defines.find(words[1].text);
            if (known != defines.end() && known->second != value)
                return Fail(where + ": " + words[1].text + " defined again with another value");
            defines[words[1].text] = value;
            return true;
        }
        return Fail(where + ": unsupported directive #" + name);
    }

    bool Include(const std::string& rest, const std::string& where, int depth, std::vector<Token>& tokens) {
        std::size_t open = rest.find_first_not_of(" \t\r");
        if (open == std::string::npos || (rest[open] != '"' && rest[open] != '<'))
            return Fail(where + ": #include needs a file name");
        char closeChar = rest[open] == '"' ? '"' : '>';
        std::size_t close = rest.find(closeChar, open + 1);
        if (close == std::string::npos)
            return Fail(where + ": #include file name not closed");
        std::string file = rest.substr(open + 1, close - open - 1);
        if (rest.find_first_not_of(" \t\r", close + 1) != std::string::npos)
            return Fail(where + ": text after the #include file name");
        if (closeChar == '>') {
            if (file == "windows.h" || file == "winres.h" || file == "winresrc.h")
                return true;
            return Fail(where + ": unknown system header <" + file + ">");
        }
        auto found = includes.find(file);
        if (found == includes.end())
            return Fail(where + ": cannot find include file \"" + file + "\"");
        if (Run(found->second, file, depth + 1, tokens))
            return true;
        error = where + ": in " + error; // the line that included the file comes first
        return false;
    }

    static std::string StripWhere(const std::string& message) {
        std::size_t colon = message.find(": ");
        return colon == std::string::npos ? message : message.substr(colon + 2);
    }

    // value := term (('|' | '+' | '-') term)*; term := ('-' | '~') term |
    // number | defined name | '(' value ')'
    bool Evaluate(const std::vector<Token>& words, std::size_t& next, long long& value, int depth) {
        if (!Term(words, next, value, depth))
            return false;
        while (next < words.size() &&
               (words[next].text == "|" || words[next].text == "+" || words[next].text == "-") &&
               words[next].kind == TokenKind::Punct) {
            char op = words[next].text[0];
            ++next;
            long long rhs = 0;
            if (!Term(words, next, rhs, depth))
                return false;
            value = op == '|' ? (value | rhs) : op == '+' ? value + rhs : value - rhs;
            value = static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
        }
        return true;
    }

    bool Term(const std::vector<Token>& words, std::size_t& next, long long& value, int depth) {
        if (depth > kMaxExpressionDepth || next >= words.size())
            return false;
        const Token& t = words[next++];
        if (t.kind == TokenKind::Number) {
            value = t.number;
            return true;
        }
        if (t.kind == TokenKind::Identifier) {
            auto found = defines.find(t.text);
            if (found == defines.end())
                return false;
            value = found->second;
            return true;
        }
        if (t.kind == TokenKind::Punct && (t.text == "-" || t.text == "~")) {
            if (!Term(words, next, value, depth + 1))
                return false;
            value = t.text == "-" ? -value : ~value;
            value = static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
            return true;
        }
        if (t.kind == TokenKind::Punct && t.text == "(") {
            if (!Evaluate(words, next, value, depth + 1))
                return false;
            if (next >= words.size() || words[next].text != ")")
                return false;
            ++next;
            return true;
        }
        return false;
    }

    const std::map<std::string, std::string>& includes;
    std::map<std::string, long long>& defines;
    std::string& error;
};

// The statements of the script, read from its tokens.
class Parser {
public:
    Parser(std::vector<Token> tokens, const std::map<std::string, long long>& defines, RcFile& out,
           std::string& error)
        : tokens(std::move(tokens)), defines(defines), out(out), error(error) {
        end = Token{TokenKind::End, "end of file", 0, this->tokens.empty() ? "" : this->tokens.back().where};
    }

    bool Run() {
        while (!AtEnd()) {
            if (IsKeyword("LANGUAGE")) {
                ++pos;
                if (!Language(language))
                    return false;
            } else if (IsKeyword("STRINGTABLE")) {
                ++pos;
                if (!StringTable())
                    return false;
            } else {
                if (!Resource())
                    return false;
            }
        }
        return true;
    }

private:
    const Token& Peek() const { return pos < tokens.size() ? tokens[pos] : end; }
    bool AtEnd() const { return pos >= tokens.size(); }
    bool IsKeyword(const char* keyword) const {
        return Peek().kind == TokenKind::Identifier && EqualsKeyword(Peek().text, keyword);
    }
    bool IsPunct(const char* p) const { return Peek().kind == TokenKind::Punct && Peek().text == p; }
    bool IsBegin() const { return IsKeyword("BEGIN") || IsPunct("{"); }
    bool IsEndKeyword() const { return IsKeyword("END") || IsPunct("}"); }

    bool Fail(const std::string& message) {
        const Token& t = Peek();
        std::string near = t.kind == TokenKind::String   ? "a string"
                           : t.kind == TokenKind::Number ? "a number"
                           : t.kind == TokenKind::End    ? "the end of the file"
                                                         : "'" + t.text + "'";
        error = (t.where.empty() ? std::string("input") : t.where) + ": " + message + " (at " + near + ")";
        return false;
    }

    bool Expect(const char* punct) {
        if (!IsPunct(punct))
            return Fail(std::string("'") + punct + "' expected");
        ++pos;
        return true;
    }
    bool OptionalComma() {
        if (IsPunct(","))
            ++pos;
        return true;
    }
    bool Begin() {
        if (!IsBegin())
            return Fail("BEGIN expected");
        ++pos;
        return true;
    }

    // A number expression with the resource compiler's operators; NOT only
    // where `allowNot` (style expressions), where it clears bits.
    bool Value(long long& value, int depth = 0) {
        if (!Primary(value, depth))
            return false;
        while (IsPunct("|") || IsPunct("+") || IsPunct("-")) {
            char op = Peek().text[0];
            ++pos;
            long long rhs = 0;
            if (!Primary(rhs, depth))
                return false;
            value = op == '|' ? (value | rhs) : op == '+' ? value + rhs : value - rhs;
            value = Wrap(value);
        }
        return true;
    }

    bool Primary(long long& value, int depth) {
        if (depth > kMaxExpressionDepth)
            return Fail("expression nested too deeply");
        const Token& t = Peek();
        if (t.kind == TokenKind::Number) {
            ++pos;
            value = t.number;
            return true;
        }
        if (t.kind == TokenKind::Identifier && !EqualsKeyword(t.text, "NOT")) {
            auto found = defines.find(t.text);
            if (found == defines.end())
                return Fail("unknown name " + t.text);
            ++pos;
            value = found->second;
            return true;
        }
        if (IsPunct("-") || IsPunct("~")) {
            bool negate = IsPunct("-");
            ++pos;
            if (!Primary(value, depth + 1))
                return false;
            value = Wrap(negate ? -value : ~value);
            return true;
        }
        if (IsPunct("(")) {
            ++pos;
            if (!Value(value, depth + 1))
                return false;
            return Expect(")");
        }
        return Fail("number expected");
    }

    static long long Wrap(long long v) {
        return static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }

    // styles := ['NOT'] value ('|' ['NOT'] value)*, starting from `style`.
    bool Style(unsigned long& style) {
        for (;;) {
            bool clear = false;
            if (IsKeyword("NOT")) {
                clear = true;
                ++pos;
            }
            long long v = 0;
            if (!Primary(v, 0))
                return false;
            unsigned long bits = static_cast<unsigned long>(static_cast<std::uint32_t>(v));
            if (clear)
                style &= ~bits;
            else
                style |= bits;
            if (!IsPunct("|"))
                return true;
            ++pos;
        }
    }

    bool Bounded(long long& value, long long low, long long high, const char* what) {
        if (!Value(value))
            return false;
        if (value < low || value > high)
            return Fail(std::string(what) + " out of range");
        return true;
    }

    bool Coordinate(int& value, bool comma) {
        if (comma && !Expect(","))
            return false;
        long long v = 0;
        if (!Bounded(v, -32768, 32767, "coordinate"))
            return false;
        value = static_cast<int>(v);
        return true;
    }

    bool Text(std::string& text) {
        if (Peek().kind != TokenKind::String)
            return Fail("string expected");
        text = Peek().text;
        ++pos;
        return true;
    }

    bool Language(unsigned& result) {
        long long primary = 0, sub = 0;
        if (!Bounded(primary, 0, 0x3FF, "language") || !Expect(",") || !Bounded(sub, 0, 0x3F, "sublanguage"))
            return false;
        result = static_cast<unsigned>((sub << 10) | primary);
        return true;
    }

    bool StringTable() {
        unsigned tableLanguage = language;
        while (IsKeyword("LANGUAGE")) {
            ++pos;
            if (!Language(tableLanguage))
                return false;
        }
        if (!Begin())
            return false;
        while (!IsEndKeyword()) {
            if (AtEnd())
                return Fail("END of STRINGTABLE missing");
            const std::size_t idPos = pos;
            long long id = 0;
            if (!Bounded(id, 0, 65535, "string id"))
                return false;
            OptionalComma();
            RcString entry{tableLanguage, static_cast<unsigned>(id), ""};
            if (!Text(entry.text))
                return false;
            if (!stringIds.insert({tableLanguage, entry.id}).second) {
                pos = idPos;
                return Fail("string " + std::to_string(id) + " defined twice in one language");
            }
            out.strings.push_back(std::move(entry));
        }
        ++pos;
        return true;
    }

    bool Resource() {
        const std::size_t namePos = pos;
        long long id = 0;
        if (Peek().kind == TokenKind::Identifier && defines.find(Peek().text) == defines.end())
            return Fail("resource name must be a defined number");
        if (!Bounded(id, 1, 65535, "resource id"))
            return false;
        if (IsKeyword("DIALOGEX")) {
            ++pos;
            return Dialog(static_cast<unsigned>(id), namePos);
        }
        if (IsKeyword("DIALOG"))
            return Fail("only DIALOGEX templates are supported");
        if (IsKeyword("CURSOR") || IsKeyword("ICON") || IsKeyword("RT_MANIFEST") ||
            (Peek().kind == TokenKind::Number && Peek().number == 24)) {
            ++pos;
            std::string file;
            if (!Text(file))
                return false;
            if (file.empty())
                return Fail("file name expected");
            return true;
        }
        if (IsKeyword("VERSIONINFO")) {
            ++pos;
            return VersionInfo();
        }
        return Fail("unsupported resource type");
    }

    // Checked for form only: fixed-info lines, then balanced BEGIN/END
    // blocks of BLOCK and VALUE statements.
    bool VersionInfo() {
        while (Peek().kind == TokenKind::Identifier && !IsBegin()) {
            ++pos;
            for (;;) {
                long long v = 0;
                if (!Value(v))
                    return false;
                if (!IsPunct(","))
                    break;
                ++pos;
            }
        }
        return VersionBlock(0);
    }

    bool VersionBlock(int depth) {
        if (depth > 4)
            return Fail("VERSIONINFO blocks nested too deeply");
        if (!Begin())
            return false;
        while (!IsEndKeyword()) {
            if (IsKeyword("BLOCK")) {
                ++pos;
                std::string name;
                if (!Text(name) || !VersionBlock(depth + 1))
                    return false;
            } else if (IsKeyword("VALUE")) {
                ++pos;
                std::string name;
                if (!Text(name))
                    return false;
                while (IsPunct(",")) {
                    ++pos;
                    if (Peek().kind == TokenKind::String) {
                        ++pos;
                    } else {
                        long long v = 0;
                        if (!Value(v))
                            return false;
                    }
                }
            } else {
                return Fail(AtEnd() ? "END of VERSIONINFO missing" : "BLOCK or VALUE expected");
            }
        }
        ++pos;
        return true;
    }

    bool Dialog(unsigned id, std::size_t namePos) {
        RcDialog dialog{
            language, id, "", 0, 0,     0, 0, style::kWsPopup | style::kWsBorder | style::kWsSysMenu,
            0,        "", 0,  0, false, 0, {}};
        if (!Coordinate(dialog.x, false) || !Coordinate(dialog.y, true) || !Coordinate(dialog.cx, true) ||
            !Coordinate(dialog.cy, true))
            return false;
        if (IsPunct(",")) { // help id
            ++pos;
            long long help = 0;
            if (!Value(help))
                return false;
        }
        bool caption = false, font = false;
        while (!IsBegin()) {
            if (IsKeyword("STYLE")) {
                ++pos;
                dialog.style = 0;
                if (!Style(dialog.style))
                    return false;
            } else if (IsKeyword("EXSTYLE")) {
                ++pos;
                dialog.exStyle = 0;
                if (!Style(dialog.exStyle))
                    return false;
            } else if (IsKeyword("CAPTION")) {
                ++pos;
                caption = true;
                if (!Text(dialog.title))
                    return false;
            } else if (IsKeyword("FONT")) {
                ++pos;
                font = true;
                long long points = 0, weight = 0, italic = 0, charset = 1;
                if (!Bounded(points, 1, 1000, "font size") || !Expect(",") || !Text(dialog.fontName))
                    return false;
                if (IsPunct(",")) {
                    ++pos;
                    if (!Bounded(weight, 0, 1000, "font weight"))
                        return false;
                    if (IsPunct(",")) {
                        ++pos;
                        if (!Bounded(italic, 0, 1, "italic flag"))
                            return false;
                        if (IsPunct(",")) {
                            ++pos;
                            if (!Bounded(charset, 0, 255, "character set"))
                                return false;
                        }
                    }
                }
                dialog.fontPoints = static_cast<int>(points);
                dialog.fontWeight = static_cast<int>(weight);
                dialog.fontItalic = italic != 0;
                dialog.fontCharset = static_cast<int>(charset);
            } else if (IsKeyword("LANGUAGE")) {
                ++pos;
                if (!Language(dialog.language))
                    return false;
            } else {
                return Fail("dialog statement or BEGIN expected");
            }
        }
        // windres adds these whatever STYLE says, in any order of statements.
        if (caption)
            dialog.style |= style::kWsCaption;
        if (font)
            dialog.style |= style::kDsSetFont;
        ++pos;
        while (!IsEndKeyword()) {
            if (AtEnd())
                return Fail("END of dialog missing");
            RcControl control;
            if (!Control(control))
                return false;
            dialog.controls.push_back(std::move(control));
        }
        ++pos;
        if (!dialogIds.insert({dialog.language, dialog.id}).second) {
            pos = namePos;
            return Fail("dialog " + std::to_string(id) + " defined twice in one language");
        }
        out.dialogs.push_back(std::move(dialog));
        return true;
    }

    struct ControlKind {
        const char* keyword;
        const char* className;
        unsigned long defaultStyle; // without a style argument
        unsigned long baseStyle;    // under a given style argument
    };

    bool Control(RcControl& control) {
        static const ControlKind kinds[] = {
            {"LTEXT", "Static", style::kSsLeft | style::kWsGroup, style::kSsLeft},
            {"RTEXT", "Static", style::kSsRight | style::kWsGroup, style::kSsRight},
            {"CTEXT", "Static", style::kSsCenter | style::kWsGroup, style::kSsCenter},
            {"PUSHBUTTON", "Button", style::kBsPushButton | style::kWsTabStop,
             style::kBsPushButton | style::kWsTabStop},
            {"DEFPUSHBUTTON", "Button", style::kBsDefPushButton | style::kWsTabStop,
             style::kBsDefPushButton | style::kWsTabStop},
        };
        const unsigned long implicit = style::kWsChild | style::kWsVisible;
        control.exStyle = 0;
        if (IsKeyword("CONTROL")) {
            ++pos;
            long long id = 0;
            if (!Text(control.text) || !Expect(",") || !Bounded(id, -1, 65535, "control id") ||
                !Expect(",") || !Text(control.className) || !Expect(","))
                return false;
            if (control.className.empty())
                return Fail("class name expected");
            control.id = static_cast<unsigned>(static_cast<std::uint32_t>(id));
            control.style = implicit;
            if (!Style(control.style))
                return false;
            if (!Coordinate(control.x, true) || !Coordinate(control.y, true) ||
                !Coordinate(control.cx, true) || !Coordinate(control.cy, true))
                return false;
            if (IsPunct(",")) {
                ++pos;
                if (!Style(control.exStyle))
                    return false;
            }
            return true;
        }
        for (const ControlKind& kind : kinds) {
            if (!IsKeyword(kind.keyword))
                continue;
            ++pos;
            long long id = 0;
            if (!Text(control.text) || !Expect(",") || !Bounded(id, -1, 65535, "control id"))
                return false;
            control.id = static_cast<unsigned>(static_cast<std::uint32_t>(id));
            control.className = kind.className;
            if (!Coordinate(control.x, true) || !Coordinate(control.y, true) ||
                !Coordinate(control.cx, true) || !Coordinate(control.cy, true))
                return false;
            control.style = kind.defaultStyle | implicit;
            if (IsPunct(",")) {
                ++pos;
                control.style = kind.baseStyle | implicit;
                if (!Style(control.style))
                    return false;
                if (IsPunct(",")) {
                    ++pos;
                    if (!Style(control.exStyle))
                        return false;
                }
            }
            return true;
        }
        return Fail("unsupported control statement");
    }

    std::vector<Token> tokens;
    std::size_t pos = 0;
    Token end;
    const std::map<std::string, long long>& defines;
    RcFile& out;
    std::string& error;
    unsigned language = platform::resources::kEnglish; // windres's default
    std::set<std::pair<unsigned, unsigned>> stringIds;
    std::set<std::pair<unsigned, unsigned>> dialogIds;
};

// `text` as a C++ string literal. Bytes outside printable ASCII are written
// as three-digit octal escapes, which never run into a following digit.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') { // '?' would risk trigraphs
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        }
    }
    return out + "\"";
}

std::string Hex(unsigned long value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lXUL", value);
    return buffer;
}

} // namespace

bool ParseRc(const std::string& text, const std::string& fileName,
             const std::map<std::string, std::string>& includes, RcFile& out, std::string& error) {
    out = RcFile{};
    error.clear();
    std::map<std::string, long long> defines = SystemConstants();
    std::vector<Token> tokens;
    Lexer lexer(includes, defines, error);
    if (!lexer.Run(text, fileName, 0, tokens)) {
        if (error.empty())
            error = fileName + ":1: malformed input";
        return false;
    }
    Parser parser(std::move(tokens), defines, out, error);
    return parser.Run();
}

std::string WriteTables(const RcFile& file) {
    std::string s;
    s += "// Generated by rcgen from Quarnel.rc. Do not edit.\n";
    s += "#include \"platform/ResourceData.h\"\n\n";
    s += "namespace platform {\nnamespace resources {\n\n";
    s += "const StringEntry kStrings[] = {\n";
    for (const RcString& e : file.strings)
        s += "    {" + std::to_string(e.language) + ", " + std::to_string(e.id) + ", " + Literal(e.text) +
             "},\n";
    if (file.strings.empty())
        s += "    {0, 0, \"\"},\n";
    s += "};\nconst std::size_t kStringCount = " + std::to_string(file.strings.size()) + ";\n\n";

    for (std::size_t d = 0; d < file.dialogs.size(); ++d) {
        const RcDialog& dialog = file.dialogs[d];
        s += "static const ControlTemplate kControls" + std::to_string(d) + "[] = {\n";
        for (const RcControl& c : dialog.controls)
            s += "    {" + std::to_string(c.id) + "u, " + Literal(c.className) + ", " + Literal(c.text) +
                 ", " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.cx) +
                 ", " + std::to_string(c.cy) + ", " + Hex(c.style) + ", " + Hex(c.exStyle) + "},\n";
        if (dialog.controls.empty())
            s += "    {0u, \"\", \"\", 0, 0, 0, 0, 0UL, 0UL},\n";
        s += "};\n";
    }
    s += "\nconst DialogTemplate kDialogs[] = {\n";
    for (std::size_t d = 0; d < file.dialogs.size(); ++d) {
        const RcDialog& g = file.dialogs[d];
        s += "    {" + std::to_string(g.language) + ", " + std::to_string(g.id) + ", " + Literal(g.title) +
             ", " + std::to_string(g.x) + ", " + std::to_string(g.y) + ", " + std::to_string(g.cx) + ", " +
             std::to_string(g.cy) + ", " + Hex(g.style) + ", " + Hex(g.exStyle) + ", " + Literal(g.fontName) +
             ", " + std::to_string(g.fontPoints) + ", " + std::to_string(g.fontWeight) + ", kControls" +
             std::to_string(d) + ", " + std::to_string(g.controls.size()) + "},\n";
    }
    if (file.dialogs.empty())
        s += "    {0, 0, \"\", 0, 0, 0, 0, 0UL, 0UL, \"\", 0, 0, nullptr, 0},\n";
    s += "};\nconst std::size_t kDialogCount = " + std::to_string(file.dialogs.size()) + ";\n\n";
    s += "} // namespace resources\n} // namespace platform\n";
    return s;
}

} // namespace rcgen
