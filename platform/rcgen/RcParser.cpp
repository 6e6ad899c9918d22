// The statement parser of the resource-script reader: the tokens of the
// lexer (RcLexer.h) to the string tables and dialog templates of RcFile.
#include "RcParser.h"

#include <cstdint>
#include <set>
#include <utility>

#include "RcExpression.h"
#include "RcLexer.h"
#include "platform/ResourceTables.h"
#include "window/Types.h"

namespace rcgen {
namespace {

namespace style = window;

// The constants of <windows.h> that a resource script of ours may name.
// windres takes them from the real header; this tool has them built in.
const Names& SystemConstants() {
    static const Names constants = {
        {"WS_POPUP", style::kWsPopup},
        {"WS_CHILD", style::kWsChild},
        {"WS_VISIBLE", style::kWsVisible},
        {"WS_DISABLED", style::kWsDisabled},
        {"WS_CAPTION", style::kWsCaption},
        {"WS_BORDER", style::kWsBorder},
        {"WS_SYSMENU", style::kWsSysMenu},
        {"WS_THICKFRAME", style::kWsThickFrame},
        {"WS_GROUP", style::kWsGroup},
        {"WS_TABSTOP", style::kWsTabStop},
        {"DS_SETFONT", style::kDsSetFont},
        {"DS_MODALFRAME", style::kDsModalFrame},
        {"DS_FIXEDSYS", style::kDsFixedSys},
        {"DS_CENTER", style::kDsCenter},
        {"SS_LEFT", style::kSsLeft},
        {"SS_CENTER", style::kSsCenter},
        {"SS_RIGHT", style::kSsRight},
        {"SS_NOPREFIX", style::kSsNoPrefix},
        {"SS_NOTIFY", style::kSsNotify},
        {"SS_ENDELLIPSIS", style::kSsEndEllipsis},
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

// The statements of the script, read from its tokens.
class Parser {
public:
    Parser(std::vector<Token> tokens, const Names& defines, RcFile& out, std::string& error)
        : tokens(std::move(tokens)), defines(defines), out(out), error(error) {
        // Reads this->tokens because the parameter of the same name has already been moved from.
        // The sentinel borrows the position of the last token, so an error at the end of the input
        // still names a line.
        end = Token{TokenKind::End, "end of file", 0, this->tokens.empty() ? "" : this->tokens.back().where};
    }

    // Each handler starts just past its keyword, or on the name for Resource(), and leaves pos on
    // the first token of the next statement. A pass either consumes tokens or fails, so the loop
    // ends.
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
    // Peeking past the last token yields the End sentinel, whose kind matches no keyword or
    // punctuation. The tests below therefore need no bounds check of their own.
    const Token& Peek() const { return pos < tokens.size() ? tokens[pos] : end; }
    bool AtEnd() const { return pos >= tokens.size(); }
    // Keywords match in any case, while names looked up in defines must match exactly.
    bool IsKeyword(const char* keyword) const {
        return Peek().kind == TokenKind::Identifier && EqualsKeyword(Peek().text, keyword);
    }
    bool IsPunct(const char* p) const { return Peek().kind == TokenKind::Punct && Peek().text == p; }
    bool IsBegin() const { return IsKeyword("BEGIN") || IsPunct("{"); }
    bool IsEndKeyword() const { return IsKeyword("END") || IsPunct("}"); }

    // Reports the token at pos, so a caller that wants another place named must move pos first.
    // The result is always false, which lets callers write `return Fail(...)`.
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

    // A number expression (RcExpression.h), or a single term of one.
    bool Value(long long& value) {
        // The expression works on this parser's own pos, so the caller carries on with the token
        // after it. Its error text gets the position prefix from Fail().
        Expression expression(tokens, pos, defines);
        return expression.Value(value) || Fail(expression.Error());
    }
    bool Term(long long& value) {
        Expression expression(tokens, pos, defines);
        return expression.Term(value) || Fail(expression.Error());
    }

    // styles := ['NOT'] value ('|' ['NOT'] value)*, starting from `style`.
    bool Style(unsigned long& style) {
        for (;;) {
            bool clear = false;
            // Terms apply from left to right to what `style` already holds. A control starts with
            // WS_CHILD | WS_VISIBLE, so `NOT WS_VISIBLE` leaves WS_CHILD alone, and a later `|
            // WS_VISIBLE` would set the bit again.
            if (IsKeyword("NOT")) {
                clear = true;
                ++pos;
            }
            long long v = 0;
            // Reads a single term, not a whole expression, because the '|' has to be left for this
            // loop: a NOT may follow it.
            if (!Term(v))
                return false;
            // Goes through 32 bits so that a negative value gives the same bits whatever the width
            // of unsigned long: -1 becomes 0xFFFFFFFF even where unsigned long has 64 bits.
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

    // Both limits are inclusive. `value` is written before the range is tested, so callers must
    // not use it after a failure.
    bool Bounded(long long& value, long long low, long long high, const char* what) {
        if (!Value(value))
            return false;
        if (value < low || value > high)
            return Fail(std::string(what) + " out of range");
        return true;
    }

    // `comma` is false just for the first coordinate of a dialog, which follows DIALOGEX directly.
    // The range is that of a signed 16-bit number, so the cast to int loses nothing.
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
        // Ten bits for the primary language and six for the sublanguage, so the two can't overlap
        // when packed and the result fits 16 bits.
        if (!Bounded(primary, 0, 0x3FF, "language") || !Expect(",") || !Bounded(sub, 0, 0x3F, "sublanguage"))
            return false;
        // LANG_ENGLISH, SUBLANG_ENGLISH_US gives (1 << 10) | 0x09 = 0x409; LANG_JAPANESE,
        // SUBLANG_DEFAULT gives 0x411.
        result = static_cast<unsigned>((sub << 10) | primary);
        return true;
    }

    bool StringTable() {
        // A LANGUAGE line between STRINGTABLE and BEGIN changes this copy, so it holds for this
        // table alone; the script-wide language stays as it was.
        unsigned tableLanguage = language;
        while (IsKeyword("LANGUAGE")) {
            ++pos;
            if (!Language(tableLanguage))
                return false;
        }
        if (!Begin())
            return false;
        while (!IsEndKeyword()) {
            // Tested first so that a missing END gets its own message instead of a complaint about
            // the string id.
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
            // The set spans all string tables of the script, so an id repeated in a second table
            // of the same language is refused too. The same id in another language is a different
            // key and passes.
            if (!stringIds.insert({tableLanguage, entry.id}).second) {
                // Steps back to the id, so the message names the line of the duplicate rather than
                // that of the token after its text.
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
        // Caught before the expression is evaluated to give a message that fits a resource name.
        // `defines` holds the built-in constants as well as the script's own, so VS_VERSION_INFO
        // passes here as 1.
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
        // The type may also be written as the number of RT_MANIFEST, so `1 24 "file"` reads like
        // `1 RT_MANIFEST "file"`. The file name is checked for presence but the file isn't opened.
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
        // BEGIN is an identifier as well, so without the IsBegin() test it would be taken for
        // another fixed-info line. Each line is a word and one or more comma-separated numbers, as
        // in `FILEVERSION 1,0,0,0`, whose values are dropped.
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
        // The outermost block has depth 0, so five levels are accepted and the sixth is refused.
        // This bounds the recursion, whatever the input.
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
                // The items after the name are optional and may mix strings and numbers, as in
                // `VALUE "Translation", 0x409, 1200`.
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
                // This branch also ends the loop when the tokens run out: the End sentinel is
                // neither END, BLOCK nor VALUE.
                return Fail(AtEnd() ? "END of VERSIONINFO missing" : "BLOCK or VALUE expected");
            }
        }
        ++pos;
        return true;
    }

    bool Dialog(unsigned id, std::size_t namePos) {
        // The values are matched to the fields of RcDialog by position, so a change in the order
        // of its fields must be made here too. The style given here holds for a dialog without a
        // STYLE statement.
        RcDialog dialog{
            language, id, "", 0, 0,     0, 0, style::kWsPopup | style::kWsBorder | style::kWsSysMenu,
            0,        "", 0,  0, false, 0, {}};
        if (!Coordinate(dialog.x, false) || !Coordinate(dialog.y, true) || !Coordinate(dialog.cx, true) ||
            !Coordinate(dialog.cy, true))
            return false;
        // The help id is evaluated to check its form and then dropped, as RcDialog has no field
        // for it.
        if (IsPunct(",")) { // help id
            ++pos;
            long long help = 0;
            if (!Value(help))
                return false;
        }
        // Flags instead of tests on the stored strings, so that even `CAPTION ""` adds its style
        // bit.
        bool caption = false, font = false;
        while (!IsBegin()) {
            if (IsKeyword("STYLE")) {
                ++pos;
                // STYLE replaces the default style instead of adding to it, and a second STYLE
                // replaces the first.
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
                // The values for arguments left out. Each further argument is read only if the one
                // before it is there, so `FONT 9, "Name"` gives weight 0, no italics and character
                // set 1.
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
                // Overrides the language for this dialog only. It also decides the key of the
                // duplicate check after END.
                if (!Language(dialog.language))
                    return false;
            } else {
                // Reached at the end of the tokens too, so a dialog without BEGIN fails here
                // instead of looping.
                return Fail("dialog statement or BEGIN expected");
            }
        }
        // windres adds these whatever STYLE says, in any order of statements.
        if (caption)
            dialog.style |= style::kWsCaption;
        if (font)
            dialog.style |= style::kDsSetFont;
        // Skips the BEGIN or '{' on which the loop above stopped.
        ++pos;
        while (!IsEndKeyword()) {
            if (AtEnd())
                return Fail("END of dialog missing");
            // The numeric fields start out uninitialized, so Control() has to set each of them
            // before it returns true.
            RcControl control;
            if (!Control(control))
                return false;
            dialog.controls.push_back(std::move(control));
        }
        ++pos;
        // The key uses the dialog's own language, known only once its LANGUAGE statements have
        // been read. One id may thus have a dialog per language.
        if (!dialogIds.insert({dialog.language, dialog.id}).second) {
            // Moves back from the token after END to the resource name, so the error names the
            // line where the second dialog starts.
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
        // A style argument costs the text controls their WS_GROUP, while the buttons keep
        // WS_TABSTOP either way. `NOT WS_TABSTOP` in the argument still removes it.
        static const ControlKind kinds[] = {
            {"LTEXT", "Static", style::kSsLeft | style::kWsGroup, style::kSsLeft},
            {"RTEXT", "Static", style::kSsRight | style::kWsGroup, style::kSsRight},
            {"CTEXT", "Static", style::kSsCenter | style::kWsGroup, style::kSsCenter},
            {"PUSHBUTTON", "Button", style::kBsPushButton | style::kWsTabStop,
             style::kBsPushButton | style::kWsTabStop},
            {"DEFPUSHBUTTON", "Button", style::kBsDefPushButton | style::kWsTabStop,
             style::kBsDefPushButton | style::kWsTabStop},
        };
        // Control styles start from these two bits, with or without a style argument.
        const unsigned long implicit = style::kWsChild | style::kWsVisible;
        control.exStyle = 0;
        if (IsKeyword("CONTROL")) {
            ++pos;
            long long id = 0;
            // CONTROL takes its class and style before the coordinates, and the style is required.
            // The keyword controls below have the style after the coordinates and may omit it.
            if (!Text(control.text) || !Expect(",") || !Bounded(id, -1, 65535, "control id") ||
                !Expect(",") || !Text(control.className) || !Expect(","))
                return false;
            if (control.className.empty())
                return Fail("class name expected");
            // IDC_STATIC, -1, is stored as 0xFFFFFFFF, not as 65535.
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
                // Starts over from the base style instead of adding to the default. `LTEXT` with
                // the argument SS_NOTIFY ends as SS_LEFT | SS_NOTIFY | WS_CHILD | WS_VISIBLE,
                // without the WS_GROUP it would have had.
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
    // Index of the next unread token; equal to tokens.size() once everything is read.
    std::size_t pos = 0;
    Token end;
    // Refers to the map owned by ParseRc, which must outlive the parser, as must `out` and
    // `error`.
    const Names& defines;
    RcFile& out;
    std::string& error;
    // Applies to the resources that follow, until a LANGUAGE statement outside them changes it.
    unsigned language = platform::resources::kEnglish; // windres's default
    // Pairs of language and id already used, kept for the whole script; strings and dialogs have
    // separate sets, so they may share ids.
    std::set<std::pair<unsigned, unsigned>> stringIds;
    std::set<std::pair<unsigned, unsigned>> dialogIds;
};

} // namespace

bool ParseRc(const std::string& text, const std::string& fileName,
             const std::map<std::string, std::string>& includes, RcFile& out, std::string& error) {
    // Clears what an earlier call left behind, since the parser only appends to `out`.
    out = RcFile{};
    error.clear();
    // A copy, because the lexer adds the script's #defines to it.
    Names defines = SystemConstants();
    std::vector<Token> tokens;
    Lexer lexer(includes, defines, error);
    if (!lexer.Run(text, fileName, 0, tokens)) {
        // Makes sure that a failed call comes with a message in the usual "file:line:" form.
        if (error.empty())
            error = fileName + ":1: malformed input";
        return false;
    }
    // The lexer has finished by now, so the parser sees the names as they stand after the last
    // directive, not as they stood at each statement.
    Parser parser(std::move(tokens), defines, out, error);
    return parser.Run();
}

} // namespace rcgen
