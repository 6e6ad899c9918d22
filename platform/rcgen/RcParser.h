// Reads a program's resource script (a .rc file with its resource.h) and
// writes the C++ tables of the POSIX side (platform/ResourceTables.h). The reader comes in stages: the
// lexer carries out the preprocessor lines (RcLexer.h), one evaluator reads
// the number expressions of #define and of statements alike
// (RcExpression.h), the statement parser builds an RcFile (RcParser.cpp) and
// the table writer turns it into C++ (TableWriter.cpp).
//
// The reader knows the subset of the resource-script language that the
// program's script uses, and computes window styles the way windres does:
// - directives: #include "file" (from the given include texts), #include of
//   <windows.h> or <winres.h> (their constants are built in, see
//   RcParser.cpp; the style values are those of window/Types.h),
//   #define NAME expression, #pragma code_page(65001), #pragma once;
//   comments // and /* */
// - LANGUAGE primary, sub
// - STRINGTABLE BEGIN id[,] "text" ... END
// - name DIALOGEX x, y, cx, cy with STYLE, EXSTYLE, CAPTION, FONT and the
//   controls CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON
// - name CURSOR|ICON|RT_MANIFEST "file" and VERSIONINFO blocks, which are
//   checked for form and otherwise skipped (the POSIX side has no use for
//   them)
// Anything else is refused with an error that names the line. The reader
// never trusts its input: limits on nesting, numbers and sizes keep a
// malformed file from crashing it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rcgen {

struct RcString {
    unsigned language;
    unsigned id;
    std::string text; // UTF-8, escapes resolved
};

struct RcControl {
    unsigned id;
    std::string className; // "Static", "Button", or the class named by CONTROL
    std::string text;
    int x, y, cx, cy;
    unsigned long style;
    unsigned long exStyle;
};

struct RcDialog {
    unsigned language;
    unsigned id;
    std::string title;
    int x, y, cx, cy;
    unsigned long style;
    unsigned long exStyle;
    std::string fontName; // empty without a FONT statement
    int fontPoints;
    int fontWeight;
    bool fontItalic;
    int fontCharset;
    std::vector<RcControl> controls;
};

struct RcFile {
    std::vector<RcString> strings; // in file order
    std::vector<RcDialog> dialogs; // in file order
};

// Parses `text`, the resource script named `fileName` (used in messages).
// `includes` maps the names of quoted #include files to their contents.
// On failure returns false with `error` set to "file:line: what is wrong";
// `out` is then unspecified.
bool ParseRc(const std::string& text, const std::string& fileName,
             const std::map<std::string, std::string>& includes, RcFile& out, std::string& error);

// The C++ source of the tables (platform/ResourceTables.h), reached through
// `const platform::ResourceTables& function()`.
std::string WriteTables(const RcFile& file, const std::string& function);

} // namespace rcgen
