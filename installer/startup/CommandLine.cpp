/*
 * Sorts a command line into one run mode, with the folder or the reason that goes with it. The
 * system's help forms are tested first, then the second byte 'p', and only then the exact option
 * names. Nothing is printed or opened here: the caller acts on the returned choice.
 */
#include "CommandLine.h"

#include <cstring>

#include "platform/Console.h"

namespace {

// Serves only to word the error when one of these comes first; the prefix comparison also catches
// forms such as "--only=x".
bool IsUnattendedOption(const std::string& argument) {
    return argument == kOverwriteNewer || argument == kDryRun || argument == kOnly ||
           argument.compare(0, std::strlen(kOnlyAssign), kOnlyAssign) == 0;
}

bool LooksLikeOption(const char* argument) {
    return argument && argument[0] == '-';
}

} // namespace

RunChoice ChooseRunMode(int argc, const char* const* argv) {
    RunChoice choice;
    if (argc < 2 || !argv[1])
        return choice;
    const std::string first = argv[1];
    // "/?" and "-?" where they are the system's custom: the usage, never a
    // window and never a rejected "/" argument.
    if (platform::IsSystemHelpRequest(argv[1])) {
        choice.mode = RunMode::Help;
        return choice;
    }
    // The length test keeps an empty or one-byte argument from counting as a /p form.
    const bool secondIsP = first.size() >= 2 && first[1] == 'p';
    // "--require-signed" is the one argument that may follow a /p folder.
    const bool onlyRequireSigned = argc == 3 && argv[2] && std::strcmp(argv[2], kRequireSigned) == 0;
    if (!first.empty() && first[0] == '/') {
        // This limit on further arguments holds for the '/' form alone; "-p<folder>" skips the
        // whole branch.
        if (!secondIsP || (argc > 2 && !onlyRequireSigned)) {
            choice.mode = RunMode::Rejected;
            choice.why = !secondIsP ? "the option \"" + first + "\" is not /p followed by a folder"
                                    : "/p takes no further arguments but --require-signed (put a folder with "
                                      "blanks in quotes)";
            return choice;
        }
    } else if (!secondIsP) {
        choice.mode = ChooseConsoleMode(first);
        if (choice.mode == RunMode::Rollback) {
            if (argc != 3 || !argv[2] || argv[2][0] == '\0') {
                choice.mode = RunMode::UsageError;
                choice.why = "--rollback takes exactly one folder";
            } else {
                choice.folder = argv[2];
            }
            return choice;
        }
        if (choice.mode == RunMode::UsageError) {
            choice.why = IsUnattendedOption(first) ? "\"" + first + "\" belongs after --unattended"
                                                   : "unknown option \"" + first + "\"";
            return choice;
        }
        // Dialog mode takes no options: one given after its first argument
        // is a mistyped command line, not a request for a window that waits.
        for (int i = 2; choice.mode == RunMode::Dialog && i < argc; ++i) {
            // Setting UsageError also ends the loop, whose condition asks for Dialog, so `why`
            // names the first option found.
            if (LooksLikeOption(argv[i])) {
                choice.mode = RunMode::UsageError;
                choice.why = std::string("unknown option \"") + argv[i] + "\"";
            }
        }
        return choice;
    }
    // Both "/p" and "-p" forms arrive here and lose two bytes: "/p/opt/app" gives "/opt/app", and
    // a bare "/p" gives an empty folder.
    choice.folder = first.substr(2);
    choice.mode = choice.folder.empty() ? RunMode::Rejected : RunMode::SilentInstall;
    if (choice.folder.empty())
        choice.why = "/p names no folder (write the folder right after it: /pFOLDER)";
    return choice;
}

// The exact names must be compared before the test for '-', which would otherwise turn them all
// into usage errors. There is no prefix matching: "--helpme" is a UsageError.
RunMode ChooseConsoleMode(const std::string& first) {
    if (first == "--help" || first == "-h")
        return RunMode::Help;
    if (first == "--version")
        return RunMode::Version;
    if (first == "--unattended")
        return RunMode::Unattended;
    if (first == kRollback)
        return RunMode::Rollback;
    if (LooksLikeOption(first.c_str()))
        return RunMode::UsageError;
    return RunMode::Dialog;
}
