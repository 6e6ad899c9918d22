// The console forms of the command line: which first arguments choose them,
// and how the unattended mode reads its options.
#include <vector>

#include <gtest/gtest.h>

#include "installer/startup/CommandLine.h"
#include "installer/startup/Unattended.h"
#include "platform/Paths.h"

namespace {

// Tests how the command line is sorted into run modes and how the options after --unattended are
// parsed. Choose and the last test both build an argument vector with a program name in front, as
// main would receive it, and pass it to the real functions; Trace labels a failing table row with
// its arguments. The tables rest on position: the first argument can select a console mode, while
// the same word later may be an error or be left to another mode. No test starts an installation,
// since only the returned choice, message or options are examined.
RunChoice Choose(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"quarnel"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChooseRunMode(static_cast<int>(argv.size()), argv.data());
}

// Brackets keep empty arguments visible: one empty string gives "[]", while an empty list gives
// "(none)", and {"x", "y"} gives "[x][y]".
std::string Trace(const std::vector<const char*>& arguments) {
    std::string trace;
    for (const char* a : arguments)
        trace += std::string("[") + a + "]";
    return trace.empty() ? "(none)" : trace;
}

} // namespace

// Runs each row through Choose and checks the mode, including pairs that differ only in order or
// prefix: "--unattended --dry-run" is Unattended but the reverse is a usage error, and "-pX
// --help" installs silently where "/pX --help" is rejected.
TEST(ConsoleForms, OnlyTheirExactFirstArgumentsChooseThem) {
    struct Case {
        std::vector<const char*> arguments;
        RunMode mode;
    };
    const Case cases[] = {
        {{"--help"}, RunMode::Help},
        {{"-h"}, RunMode::Help},
        {{"--help", "anything", "/pX"}, RunMode::Help},
        {{"--version"}, RunMode::Version},
        {{"--unattended"}, RunMode::Unattended},
        {{"--unattended", "--dry-run", "--only", "X"}, RunMode::Unattended},
        // Its options given first would otherwise open the dialog.
        {{"--dry-run", "--unattended"}, RunMode::UsageError},
        {{"--overwrite-newer"}, RunMode::UsageError},
        {{"--only", "X"}, RunMode::UsageError},
        {{"--only=X"}, RunMode::UsageError},
        // Any other option is a usage error too, never a dialog that waits:
        // the near misses an administrator types.
        {{"--HELP"}, RunMode::UsageError},
        {{"-H"}, RunMode::UsageError},
        {{"-help"}, RunMode::UsageError},
        {{"--quiet"}, RunMode::UsageError},
        {{"-s"}, RunMode::UsageError},
        {{"-unattended"}, RunMode::UsageError},
        {{"--unattend"}, RunMode::UsageError},
        {{"--unattended-x"}, RunMode::UsageError},
        {{"--"}, RunMode::UsageError},
        {{"-"}, RunMode::UsageError},
        {{"x", "--help"}, RunMode::UsageError},
        {{"x", "y", "-s"}, RunMode::UsageError},
        // Everything else keeps the meaning the command-line table gives it.
        {{"x"}, RunMode::Dialog},
        {{"x", "y"}, RunMode::Dialog},
        {{""}, RunMode::Dialog},
        {{"-pX", "--help"}, RunMode::SilentInstall},
        {{"/p--unattended"}, RunMode::SilentInstall},
        {{"/h"}, RunMode::Rejected},
        {{"/pX", "--help"}, RunMode::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.arguments));
        EXPECT_EQ(Choose(c.arguments).mode, c.mode);
        // Derives the expected answer from the row's mode, so help, version, unattended and usage
        // errors must count as console modes, and the other three must not.
        EXPECT_EQ(IsConsoleMode(c.mode), c.mode != RunMode::Dialog && c.mode != RunMode::SilentInstall &&
                                             c.mode != RunMode::Rejected);
    }
}

TEST(ConsoleForms, QuestionMarkAsksForTheUsageOnlyWhereThatIsTheCustom) {
    // The path separator tells the platforms apart at run time, so one test body holds both
    // expectations. Off Windows the two spellings part ways: "/?" is Rejected, whereas "-?" is a
    // usage error like other unknown dash options.
    const bool windows = platform::Separator() == '\\';
    EXPECT_EQ(Choose({"/?"}).mode, windows ? RunMode::Help : RunMode::Rejected);
    EXPECT_EQ(Choose({"-?"}).mode, windows ? RunMode::Help : RunMode::UsageError);
    EXPECT_EQ(Choose({"/?", "x"}).mode, windows ? RunMode::Help : RunMode::Rejected);
    // Only the exact forms: these are near misses on both systems.
    EXPECT_EQ(Choose({"/??"}).mode, RunMode::Rejected);
    EXPECT_EQ(Choose({"-?x"}).mode, RunMode::UsageError);
}

// The message must quote the offending argument, not simply the first one: for "x --quiet" it
// names --quiet. A known option given too early gets its own wording, which says where it belongs.
TEST(ConsoleForms, AUsageErrorNamesTheArgument) {
    EXPECT_EQ(Choose({"--unattend"}).why, "unknown option \"--unattend\"");
    EXPECT_EQ(Choose({"x", "--quiet"}).why, "unknown option \"--quiet\"");
    EXPECT_EQ(Choose({"--dry-run", "--unattended"}).why, "\"--dry-run\" belongs after --unattended");
}

TEST(ConsoleForms, UnattendedOptionsAreReadOrRefused) {
    struct Case {
        std::vector<const char*> options; // after "--unattended"
        // When this is false the remaining fields are placeholders, since the loop compares them
        // only for accepted rows.
        bool valid;
        bool overwriteNewer;
        bool dryRun;
        // Folders in the order given, whether written as "--only X" or "--only=X"; the two forms
        // may be mixed.
        std::vector<std::string> only;
    };
    const Case cases[] = {
        {{}, true, false, false, {}},
        {{"--overwrite-newer"}, true, true, false, {}},
        {{"--dry-run"}, true, false, true, {}},
        {{"--only", "C:\\Tavorin", "--only=/srv/E 3", "--dry-run"},
         true,
         false,
         true,
         {"C:\\Tavorin", "/srv/E 3"}},
        {{"--only", "--dry-run"}, true, false, false, {"--dry-run"}}, // the word after --only is its folder
        {{"--dry-run", "--overwrite-newer", "--dry-run"}, true, true, true, {}},
        {{"--only"}, false, false, false, {}},
        {{"--only="}, false, false, false, {}},
        {{"--only", ""}, false, false, false, {}},
        {{"--help"}, false, false, false, {}},
        {{"--unattended"}, false, false, false, {}},
        {{"--Dry-Run"}, false, false, false, {}},
        {{"/pX"}, false, false, false, {}},
        {{"C:\\Tavorin"}, false, false, false, {}},
        {{""}, false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.options));
        std::vector<const char*> argv{"quarnel", "--unattended"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        // Fresh for every row, so a flag or folder accepted in one case cannot carry over into the
        // next.
        UnattendedOptions options;
        std::string error;
        EXPECT_EQ(ParseUnattendedOptions(static_cast<int>(argv.size()), argv.data(), options, error),
                  c.valid);
        // A refusal must come with a message and a success must leave it empty, so the text and
        // the return value can't disagree.
        EXPECT_EQ(error.empty(), c.valid);
        if (c.valid) {
            EXPECT_EQ(options.overwriteNewer, c.overwriteNewer);
            EXPECT_EQ(options.dryRun, c.dryRun);
            EXPECT_EQ(options.only, c.only);
        }
    }
}
