// rcgen, the build-time tool that makes the POSIX tables from Quarnel.rc:
// it computes what windres computes, and refuses malformed scripts with an
// error instead of crashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "RcParser.h"
#include "installer/resources/ProgramResources.h"
#include "platform/ResourceTables.h"
#include "platform/posix/CodePage.h"
#include "support/Fixtures.h"
#include "window/Types.h"

namespace {

namespace style = window;

// The build passes this folder in as a macro. It serves twice: ReadSource reads the real script
// from it, and the windres command compiles the script from it and searches it for includes.
const std::string kResourceFolder = QUARNEL_RESOURCE_FOLDER;

// A file of the program's resources; one that is missing fails the test
// instead of reading as an empty text.
std::string ReadSource(const std::string& name) {
    auto text = testsupport::ReadFile(kResourceFolder + "/" + name);
    if (!text)
        ADD_FAILURE() << "no resource file " << kResourceFolder << "/" << name;
    return text ? *text : std::string();
}

// Parses from memory. The include map holds one header, so a script that includes resource.h gets
// IDD_A and IDC_X, and a different quoted name is refused as not found. IDC_X must stay on the
// second line of that header, because one refusal case expects "resource.h:2". The name test.rc is
// what located messages start with.
bool Parse(const std::string& text, rcgen::RcFile& out, std::string& error) {
    return rcgen::ParseRc(text, "test.rc", {{"resource.h", "#define IDD_A 100\n#define IDC_X 1000\n"}}, out,
                          error);
}

// One dialog around `body`, in the way Quarnel.rc writes them.
std::string Dialog(const std::string& statements, const std::string& body) {
    // `statements` lands between the DIALOGEX line and BEGIN, `body` between BEGIN and END. Each
    // must end with its own newline or be empty, otherwise its last word would run into the BEGIN
    // or END that follows.
    return "#include <windows.h>\n#include \"resource.h\"\nIDD_A DIALOGEX 0, 0, 100, 50\n" + statements +
           "BEGIN\n" + body + "END\n";
}

// Each script holds exactly one dialog with one control, and whole style words are compared, so an
// extra bit fails the case just as a missing one does.
TEST(ResourcesGenerator, ComputesStylesAsWindresDoes) {
    struct Case {
        const char* what;
        std::string script;
        unsigned long dialogStyle;
        unsigned long controlStyle;
        unsigned long controlExStyle;
    };
    // The bits a control gets without asking. They stay when a style is given, unless NOT removes
    // them, as the NOT WS_VISIBLE case shows.
    const unsigned long child = style::kWsChild | style::kWsVisible;
    // What a dialog gets when its script has no STYLE statement. A STYLE statement drops these
    // bits entirely: (0x80000000 | 0x40) gives 0x80000040, with no border or system menu added.
    const unsigned long defaultDialog = style::kWsPopup | style::kWsBorder | style::kWsSysMenu;
    const Case cases[] = {
        {"LTEXT keeps its group default", Dialog("", "LTEXT \"a\", IDC_X, 1, 2, 3, 4\n"), defaultDialog,
         child | style::kWsGroup | style::kSsLeft, 0},
        {"a given style replaces the group default of LTEXT",
         Dialog("", "LTEXT \"a\", IDC_X, 1, 2, 3, 4, SS_NOTIFY\n"), defaultDialog, child | style::kSsNotify,
         0},
        {"RTEXT", Dialog("", "RTEXT \"a\", IDC_X, 1, 2, 3, 4\n"), defaultDialog,
         child | style::kWsGroup | style::kSsRight, 0},
        {"a push button keeps its tab stop under a given style",
         Dialog("", "PUSHBUTTON \"a\", IDC_X, 1, 2, 3, 4, WS_DISABLED\n"), defaultDialog,
         child | style::kWsTabStop | style::kWsDisabled, 0},
        {"DEFPUSHBUTTON", Dialog("", "DEFPUSHBUTTON \"a\", IDOK, 1, 2, 3, 4\n"), defaultDialog,
         child | style::kWsTabStop | style::kBsDefPushButton, 0},
        {"NOT clears an implicit bit; CONTROL takes an extended style last",
         Dialog(
             "",
             "CONTROL \"a\", IDC_X, \"Static\", NOT WS_VISIBLE | SS_RIGHT, 1, 2, 3, 4, WS_EX_CLIENTEDGE\n"),
         defaultDialog, style::kWsChild | style::kSsRight, 0x200},
        {"STYLE replaces the default; CAPTION and FONT add their bits in any order",
         Dialog("CAPTION \"t\"\nSTYLE DS_MODALFRAME | WS_POPUP\nFONT 8, \"MS Shell Dlg\"\n",
                "LTEXT \"a\", IDC_X, 1, 2, 3, 4\n"),
         style::kWsPopup | style::kDsModalFrame | style::kWsCaption | style::kDsSetFont,
         child | style::kWsGroup | style::kSsLeft, 0},
        {"parentheses and hexadecimal",
         Dialog("STYLE (0x80000000 | 0x40)\n", "LTEXT \"a\", 1000, 1, 2, 3, 4\n"), 0x80000040,
         child | style::kWsGroup, 0},
    };
    for (const Case& c : cases) {
        rcgen::RcFile file;
        std::string error;
        // These three are assertions because the checks below index dialogs[0] and controls[0],
        // which must not happen on an empty list. A failure here ends the test, so the later cases
        // do not run.
        ASSERT_TRUE(Parse(c.script, file, error)) << c.what << ": " << error;
        ASSERT_EQ(file.dialogs.size(), 1u) << c.what;
        ASSERT_EQ(file.dialogs[0].controls.size(), 1u) << c.what;
        EXPECT_EQ(file.dialogs[0].style, c.dialogStyle) << c.what;
        EXPECT_EQ(file.dialogs[0].controls[0].style, c.controlStyle) << c.what;
        EXPECT_EQ(file.dialogs[0].controls[0].exStyle, c.controlExStyle) << c.what;
    }
}

TEST(ResourcesGenerator, ResolvesStringEscapesAndLanguages) {
    const std::string script = "STRINGTABLE\nBEGIN\n  1 \"a\\nb \"\"q\"\" \\\"r\\\" \\\\ \"\n"
                               "  2, L\"wide\"\nEND\n"
                               "LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\nSTRINGTABLE { 1 \"日本 \" }\n";
    rcgen::RcFile file;
    std::string error;
    ASSERT_TRUE(Parse(script, file, error)) << error;
    ASSERT_EQ(file.strings.size(), 3u);
    // 1033 (0x409, US English) is the language in force before a LANGUAGE statement appears.
    EXPECT_EQ(file.strings[0].language, 1033u);
    EXPECT_EQ(file.strings[0].text, "a\nb \"q\" \"r\" \\ ");
    EXPECT_EQ(file.strings[1].text, "wide");
    // LANG_JAPANESE is 0x11 and SUBLANG_DEFAULT is 1, so the language number is 1 << 10 | 0x11 =
    // 1041. String 1 now exists in two languages, which is not a duplicate.
    EXPECT_EQ(file.strings[2].language, 1041u);
    EXPECT_EQ(file.strings[2].text, "日本 ");
}

// #define values and the numbers of statements are read by the same rules:
// the same expression gives the same number in both places.
TEST(ResourcesGenerator, EvaluatesExpressionsAlikeInDefinesAndStatements) {
    // Each value becomes a string id, so it has to fit in 16 bits; 0x8001 does. Arithmetic wraps
    // at 32 bits: ~0 is 0xFFFFFFFF, and its negation is 1. Subtraction groups from the left, so 10
    // - 2 - 3 is 5 and not 11.
    const struct {
        const char* expression;
        unsigned value;
    } cases[] = {
        {"1 + 2 | 4", 7},    {"0x10 - 1", 15},  {"-(~0)", 1},     {"(2 + 3) - (1)", 4},
        {"~0xFFFFFFF0", 15}, {"- -7", 7},       {"IDC_X + 1", 6}, {"0x8000 | 0x0001", 0x8001},
        {"((((9))))", 9},    {"10 - 2 - 3", 5}, {"~~12", 12},     {"100L + 1u", 101},
    };
    for (const auto& c : cases) {
        // The expression is used once through V and once written out. Both give the same id, so
        // the second table is put in another language; in the same one the id would be refused as
        // defined twice. The script defines IDC_X itself and must not include resource.h, which
        // would define it again.
        const std::string script = std::string("#define IDC_X 5\n#define V ") + c.expression +
                                   "\nSTRINGTABLE\nBEGIN\n V \"defined\"\nEND\n"
                                   "LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\nSTRINGTABLE\nBEGIN\n " +
                                   c.expression + " \"inline\"\nEND\n";
        rcgen::RcFile file;
        std::string error;
        ASSERT_TRUE(Parse(script, file, error)) << c.expression << ": " << error;
        ASSERT_EQ(file.strings.size(), 2u) << c.expression;
        EXPECT_EQ(file.strings[0].id, c.value) << c.expression << " in #define";
        EXPECT_EQ(file.strings[1].id, c.value) << c.expression << " in a statement";
    }
    // The same faults refused in both places.
    for (const char* bad : {"(1", "UNKNOWN", "1 +", "NOT 1"}) {
        // NOT belongs to style expressions and is refused in plain numbers, although the style
        // test accepts it.
        rcgen::RcFile file;
        std::string error;
        // V is not used in this script, so the refusal shows that a #define is evaluated where it
        // stands and not at its first use.
        EXPECT_FALSE(Parse(std::string("#define V ") + bad + "\n", file, error)) << bad;
        EXPECT_FALSE(Parse(std::string("STRINGTABLE\nBEGIN\n ") + bad + " \"a\"\nEND\n", file, error)) << bad;
    }
}

TEST(ResourcesGenerator, RefusesMalformedScriptsWithTheLine) {
    // Far deeper than the four levels accepted above. The parser has to stop at a limit of its own
    // and report it, instead of recursing until the stack runs out.
    const std::string deep(5000, '(');
    struct Case {
        std::string script;
        // A fragment that must occur somewhere in the error. Where the line matters, the fragment
        // includes the "test.rc:N:" prefix.
        const char* message;
    };
    // Lines count from 1, and an unclosed string or comment is reported at the line where it
    // opens. The UTF-8 case uses 0xC3, which announces a second byte, followed by 0x28, which
    // cannot be one. 70000 is a readable number but above the 65535 a string id can hold, while
    // 99999999999 does not even fit in 32 bits.
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "test.rc:3: string not closed"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\\q\"\nEND\n", "test.rc:3: unknown escape"},
        {"/* no end\nSTRINGTABLE\n", "test.rc:1: comment not closed"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n", "END of STRINGTABLE missing"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "test.rc:4: string 1 defined twice"},
        {"STRINGTABLE\nBEGIN\n 70000 \"a\"\nEND\n", "string id out of range"},
        {"STRINGTABLE\nBEGIN\n 1 \"\xC3\x28\"\nEND\n", "not valid UTF-8"},
        {"STRINGTABLE\nBEGIN\n 99999999999 \"a\"\nEND\n", "number too large"},
        {"#if 0\n#endif\n", "test.rc:1: unsupported directive #if"},
        {"#pragma code_page(932)\n", "only code page 65001"},
        {"#include \"missing.h\"\n", "cannot find include file \"missing.h\""},
        {"#include <stdio.h>\n", "unknown system header"},
        {"#define X\n", "#define needs a name and a value"},
        {"#include \"resource.h\"\n#define IDC_X 5\n", "IDC_X defined again"},
        // A fault inside an included file is reported from the line that includes it.
        {"#define IDC_X 5\n#include \"resource.h\"\n", "test.rc:2: in resource.h:2: IDC_X defined again"},
        {Dialog("STYLE WS_NOSUCH\n", ""), "unknown name WS_NOSUCH"},
        {Dialog("", "EDITTEXT IDC_X, 1, 2, 3, 4\n"), "unsupported control statement"},
        {Dialog("", "LTEXT \"a\", IDC_X, 1, 2, 3, 40000\n"), "coordinate out of range"},
        {Dialog("", "LTEXT \"a\", IDC_X, 1, 2, 3\n"), "',' expected"},
        {Dialog("STYLE " + deep + "\n", ""), "nested too deeply"},
        {"100 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", "only DIALOGEX"},
        {"100 DIALOGEX 0, 0, 1, 1\nBEGIN\n", "END of dialog missing"},
        {"100 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n100 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n",
         "test.rc:4: dialog 100 defined twice"},
        {"UNDEFINED DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", "resource name must be a defined number"},
        {"1 VERSIONINFO\nBEGIN\n BLOCK \"a\"\n BEGIN\n", "END of VERSIONINFO missing"},
        {"1 BITMAP \"a.bmp\"\n", "unsupported resource type"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\" @\nEND\n", "unexpected character 0x40"},
    };
    for (const Case& c : cases) {
        rcgen::RcFile file;
        std::string error;
        EXPECT_FALSE(Parse(c.script, file, error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << "script:\n"
                                                            << c.script << "\nerror: " << error;
    }
}

// Every cut-off copy of the real script either parses or is refused with a
// located error; none crashes or runs away.
TEST(ResourcesGenerator, TruncatedScriptsAreRefusedCleanly) {
    const std::string script = ReadSource("Quarnel.rc");
    const std::string header = "include/installer/resources/resource.h";
    const std::map<std::string, std::string> includes = {{header, ReadSource(header)}};
    ASSERT_FALSE(script.empty());
    rcgen::RcFile file;
    std::string error;
    ASSERT_TRUE(rcgen::ParseRc(script, "Quarnel.rc", includes, file, error)) << error;
    for (std::size_t size = 0; size < script.size(); size += 13) {
        if (!rcgen::ParseRc(script.substr(0, size), "Quarnel.rc", includes, file, error)) {
            EXPECT_EQ(error.rfind("Quarnel.rc", 0), 0u) << "cut at " << size << ": " << error;
        }
    }
}

// Runs the real tool through the shell and returns its exit code. The paths are wrapped in single
// quotes, so they may hold blanks but no single quote. Error output goes to the file `errors`,
// which each run overwrites.
int RunRcgen(const std::string& script, const std::string& output, const std::string& errors) {
    const std::string command =
        std::string(QUARNEL_RCGEN) + " '" + script + "' '" + output + "' Tables 2>'" + errors + "'";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. If the shell did not exit normally the
    // result is -1, and a shell that outlives a crashed tool reports 128 plus the signal number,
    // so a crash cannot pass for the expected exit code 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourcesGenerator, ToolExitsWithAnErrorAndWritesNothingForABadScript) {
    testsupport::TempFolder folder;
    // The header is written next to the script and its path is not passed, so the tool has to find
    // it from the script's own folder.
    testsupport::WriteFile(folder / "Bad.rc",
                           "#include \"resource.h\"\nSTRINGTABLE\nBEGIN\n IDS_NONE \"x\"\nEND\n");
    testsupport::WriteFile(folder / "resource.h", "#define IDS_ONE 1\n");
    EXPECT_EQ(RunRcgen(folder / "Bad.rc", folder / "out.cpp", folder / "err.txt"), 1);
    // No output file may be left behind, not even an empty one, since ReadFile would return a
    // value for that.
    EXPECT_FALSE(testsupport::ReadFile(folder / "out.cpp"));
    // value_or("") turns a missing error file into a failed search, so the check fails without
    // reading an empty optional.
    EXPECT_NE(testsupport::ReadFile(folder / "err.txt").value_or("").find("Bad.rc:4: unknown name IDS_NONE"),
              std::string::npos);

    // The error file is reused, but the redirection truncates it first, so the message of the
    // previous run cannot satisfy the check below.
    EXPECT_EQ(RunRcgen(folder / "Missing.rc", folder / "out.cpp", folder / "err.txt"), 1);
    EXPECT_NE(testsupport::ReadFile(folder / "err.txt").value_or("").find("cannot read"), std::string::npos);

    testsupport::WriteFile(folder / "Good.rc",
                           "#include \"resource.h\"\nSTRINGTABLE\nBEGIN\n IDS_ONE \"x\"\nEND\n");
    // The counterpart of the refusals: the same layout with a defined name succeeds, so the
    // failures above came from the scripts and not from the way the tool is called.
    EXPECT_EQ(RunRcgen(folder / "Good.rc", folder / "out.cpp", folder / "err.txt"), 0);
    // Ties the test to the row format of the generated source: language, id, text. A change to how
    // rcgen writes its rows must be made here as well.
    EXPECT_NE(testsupport::ReadFile(folder / "out.cpp").value_or("").find("{1033, 1, \"x\"}"),
              std::string::npos);
}

// --- The same script through windres, read back from its .res output. ---

struct ResEntry {
    // Type and name are kept as numbers. Zero stands for one given as text, which the comparison
    // below does not look for.
    unsigned type = 0, name = 0, language = 0;
    std::string data;
};

// Reads a little-endian value: bytes 78 56 34 12 give 0x12345678. Each byte passes through
// unsigned char first, because a plain char of 0x80 or more may be negative and would fill the
// upper bits with ones. Reading past the end gives 0, so short data shows up as a mismatch instead
// of an access outside the string.
std::uint32_t U32(const std::string& d, std::size_t o) {
    if (o + 4 > d.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[o])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 3])) << 24;
}
unsigned U16(const std::string& d, std::size_t o) {
    if (o + 2 > d.size())
        return 0;
    return static_cast<unsigned>(static_cast<unsigned char>(d[o])) |
           static_cast<unsigned>(static_cast<unsigned char>(d[o + 1])) << 8;
}
// Dialog coordinates are signed, so 0xFFFF has to come out as -1 and not 65535.
int S16(const std::string& d, std::size_t o) {
    return static_cast<std::int16_t>(U16(d, o));
}

// A zero-terminated UTF-16 text, or an ordinal (0xFFFF, value) as "#value".
std::string SzOrOrd(const std::string& d, std::size_t& o) {
    // `o` is moved past whatever was read, so consecutive calls walk through consecutive fields.
    // An ordinal takes four bytes: the marker and the value.
    if (U16(d, o) == 0xFFFF) {
        std::string ordinal = "#" + std::to_string(U16(d, o + 2));
        o += 4;
        return ordinal;
    }
    std::string out;
    // Text without a terminator ends with the data. The offset moves before the zero test, so it
    // ends up behind the terminator, where the next field starts.
    while (o + 2 <= d.size()) {
        std::uint32_t unit = U16(d, o);
        o += 2;
        if (unit == 0)
            break;
        // A high surrogate takes the next unit with it: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, written as one UTF-8 character.
        if (unit >= 0xD800 && unit < 0xDC00) {
            std::uint32_t low = U16(d, o);
            o += 2;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        platform::codepage::AppendUtf8(out, unit);
    }
    return out;
}

// Splits the file into entries, each made of a header, its data and padding. The header starts
// with the two sizes, followed by type and name, which vary in length, so the language can be
// located only after reading both.
std::vector<ResEntry> ReadRes(const std::string& d) {
    std::vector<ResEntry> entries;
    std::size_t o = 0;
    while (o + 8 <= d.size()) {
        std::uint32_t dataSize = U32(d, o), headerSize = U32(d, o + 4);
        std::size_t p = o + 8;
        std::string type = SzOrOrd(d, p), name = SzOrOrd(d, p);
        // The fixed fields after the name start on a multiple of four: 41 becomes 44, and 44
        // stays. The language lies six bytes into them.
        p = (p + 3) & ~std::size_t(3);
        ResEntry e;
        e.type = type[0] == '#' ? static_cast<unsigned>(std::stoul(type.substr(1))) : 0;
        e.name = name[0] == '#' ? static_cast<unsigned>(std::stoul(name.substr(1))) : 0;
        e.language = U16(d, p + 6);
        // The data is located from the header size and not from `p`, which still points at the
        // fixed fields.
        e.data = d.substr(o + headerSize, dataSize);
        entries.push_back(e);
        // The data size leaves out the padding, so it is added here: a 32-byte header at offset 0
        // with 5 bytes of data ends at 37, and the next entry starts at 40.
        o = (o + headerSize + dataSize + 3) & ~std::size_t(3);
    }
    return entries;
}

// The arguments are not interchangeable. windres stores the predefined classes as ordinals, 128
// for Button and 130 for Static, while the table spells them out. Other names are compared without
// regard to case, and the sizes are compared first because std::equal takes its length from the
// first range alone.
bool SameClass(const std::string& fromRes, const std::string& fromTable) {
    if (fromRes == "#128")
        return fromTable == "Button";
    if (fromRes == "#130")
        return fromTable == "Static";
    return fromRes.size() == fromTable.size() &&
           std::equal(fromRes.begin(), fromRes.end(), fromTable.begin(),
                      [](char a, char b) { return std::toupper(a) == std::toupper(b); });
}

// The Windows build shows what windres compiled; the POSIX side shows the
// generated tables. Both must hold the same texts and templates.
TEST(ResourcesGenerator, TablesHoldWhatWindresCompiles) {
    const std::string windres = QUARNEL_WINDRES;
    // An empty path means the build found no windres, so the comparison is skipped instead of
    // failing.
    if (windres.empty())
        GTEST_SKIP() << "windres is not installed";
    testsupport::TempFolder folder;
    const std::string res = folder / "Quarnel.res";
    const std::string command = "'" + windres + "' -I'" + kResourceFolder + "' -O res '" + kResourceFolder +
                                "/Quarnel.rc' '" + res + "' 2>'" + (folder / "err.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(folder / "err.txt").value_or("");
    auto bytes = testsupport::ReadFile(res);
    ASSERT_TRUE(bytes);

    const platform::ResourceTables& tables = QuarnelResourceTables();
    // Counts of what windres produced, compared with the table sizes at the end.
    std::size_t strings = 0, dialogs = 0;
    for (const ResEntry& e : ReadRes(*bytes)) {
        if (e.type == 6) { // a block of 16 strings
            std::size_t o = 0;
            for (unsigned i = 0; i < 16; ++i) {
                // Each of the 16 slots is a length in UTF-16 units followed by that many units,
                // with no terminator. Empty slots still take up their length word, so they have to
                // be stepped over one by one to keep `o` in place.
                unsigned length = U16(e.data, o);
                o += 2;
                std::string text;
                for (unsigned k = 0; k < length; ++k, o += 2)
                    platform::codepage::AppendUtf8(text, U16(e.data, o));
                if (length == 0)
                    continue;
                // Blocks are numbered from 1 and an id is not stored, only implied by its place:
                // block 7, slot 7 is (7 - 1) * 16 + 7 = 103.
                const unsigned id = (e.name - 1) * 16 + i;
                ++strings;
                bool found = false;
                for (std::size_t s = 0; s < tables.stringCount; ++s) {
                    const auto& entry = tables.strings[s];
                    if (entry.language == e.language && entry.id == id) {
                        found = true;
                        EXPECT_EQ(entry.text, text) << "string " << id << " language " << e.language;
                    }
                }
                // Reported apart from a wrong text, so a string the table lacks is told from one
                // that differs.
                EXPECT_TRUE(found) << "string " << id << " language " << e.language;
            }
        } else if (e.type == 5) { // DLGTEMPLATEEX
            ++dialogs;
            SCOPED_TRACE("dialog " + std::to_string(e.name) + " language " + std::to_string(e.language));
            const platform::resources::DialogTemplate* d = nullptr;
            for (std::size_t k = 0; k < tables.dialogCount; ++k)
                if (tables.dialogs[k].language == e.language && tables.dialogs[k].id == e.name)
                    d = &tables.dialogs[k];
            // The checks below read through `d`, so a dialog missing from the tables has to end
            // the test here.
            ASSERT_NE(d, nullptr);
            const std::string& t = e.data;
            // 0xFFFF in the second word marks the extended template. The fixed offsets below hold
            // for that layout alone; the older one places its fields differently.
            ASSERT_EQ(U16(t, 2), 0xFFFFu);
            EXPECT_EQ(U32(t, 8), d->exStyle);
            EXPECT_EQ(U32(t, 12), d->style);
            const unsigned count = U16(t, 16);
            EXPECT_EQ(S16(t, 18), d->x);
            EXPECT_EQ(S16(t, 20), d->y);
            EXPECT_EQ(S16(t, 22), d->cx);
            EXPECT_EQ(S16(t, 24), d->cy);
            std::size_t o = 26;
            // Menu and class are read just to move `o` past them. Both vary in length, so the
            // title cannot be found without these calls.
            SzOrOrd(t, o); // menu
            SzOrOrd(t, o); // class
            EXPECT_EQ(SzOrOrd(t, o), d->title);
            // The font fields exist only when the style has this bit. Reading them without it
            // would consume the start of the first control.
            if (U32(t, 12) & style::kDsSetFont) {
                EXPECT_EQ(static_cast<int>(U16(t, o)), d->fontPoints);
                EXPECT_EQ(static_cast<int>(U16(t, o + 2)), d->fontWeight);
                // Point size and weight take two bytes each, italic and character set one each;
                // the last two are not compared.
                o += 6;
                EXPECT_EQ(SzOrOrd(t, o), d->fontName);
            }
            // The loop indexes the table's controls with the count from windres, so the two must
            // agree before it starts.
            ASSERT_EQ(count, d->controlCount);
            for (unsigned i = 0; i < count; ++i) {
                // Each control starts on a multiple of four, counted from the start of the
                // template, which is where `e.data` begins.
                o = (o + 3) & ~std::size_t(3);
                const platform::resources::ControlTemplate& c = d->controls[i];
                SCOPED_TRACE("control " + std::to_string(c.id));
                // The first four bytes of a control are its help id, which is not compared. The
                // fixed part is 24 bytes long, and class and text follow it.
                EXPECT_EQ(U32(t, o + 4), c.exStyle);
                EXPECT_EQ(U32(t, o + 8), c.style);
                EXPECT_EQ(S16(t, o + 12), c.x);
                EXPECT_EQ(S16(t, o + 14), c.y);
                EXPECT_EQ(S16(t, o + 16), c.cx);
                EXPECT_EQ(S16(t, o + 18), c.cy);
                EXPECT_EQ(U32(t, o + 20), c.id);
                o += 24;
                const std::string className = SzOrOrd(t, o);
                EXPECT_TRUE(SameClass(className, c.className)) << className << " / " << c.className;
                EXPECT_EQ(SzOrOrd(t, o), c.text);
                // A control ends with a word giving the size of its creation data, then the data
                // itself. Both are skipped; with no data this moves on by two bytes.
                o += 2 + U16(t, o);
            }
        }
    }
    // The loop goes from windres to the tables, so it cannot notice a table entry that windres did
    // not produce. Equal counts close that direction.
    EXPECT_EQ(strings, tables.stringCount);
    EXPECT_EQ(dialogs, tables.dialogCount);
}

} // namespace
