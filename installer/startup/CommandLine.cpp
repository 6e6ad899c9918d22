#include "CommandLine.h"

#include <cstring>

RunChoice ChooseRunMode(int argc, const char* const* argv) {
    RunChoice choice;
    if (argc < 2 || !argv[1])
        return choice;
    const std::string first = argv[1];
    const bool secondIsP = first.size() >= 2 && first[1] == 'p';
    // "--require-signed" is the one argument that may follow a /p folder.
    const bool onlyRequireSigned = argc == 3 && argv[2] && std::strcmp(argv[2], kRequireSigned) == 0;
    if (!first.empty() && first[0] == '/') {
        if (!secondIsP || (argc > 2 && !onlyRequireSigned)) {
            choice.mode = RunMode::Rejected;
            choice.why = !secondIsP ? "the option \"" + first + "\" is not /p followed by a folder"
                                    : "/p takes no further arguments but --require-signed (put a folder with "
                                      "blanks in quotes)";
            return choice;
        }
    } else if (!secondIsP) {
        choice.mode = ChooseConsoleMode(first);
        return choice;
    }
    choice.folder = first.substr(2);
    choice.mode = choice.folder.empty() ? RunMode::Rejected : RunMode::SilentInstall;
    if (choice.folder.empty())
        choice.why = "/p names no folder (write the folder right after it: /pFOLDER)";
    return choice;
}

RunMode ChooseConsoleMode(const std::string& first) {
    if (first == "--help" || first == "-h")
        return RunMode::Help;
    if (first == "--version")
        return RunMode::Version;
    if (first == "--unattended")
        return RunMode::Unattended;
    if (first == kOverwriteNewer || first == kDryRun || first == kOnly ||
        first.compare(0, std::strlen(kOnlyAssign), kOnlyAssign) == 0)
        return RunMode::UsageError;
    return RunMode::Dialog;
}
