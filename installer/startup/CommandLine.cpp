#include "installer/startup/CommandLine.h"

#include "installer/startup/Unattended.h"

RunChoice ChooseRunMode(int argc, const char* const* argv) {
    RunChoice choice;
    if (argc < 2 || !argv[1])
        return choice;
    const std::string first = argv[1];
    const bool secondIsP = first.size() >= 2 && first[1] == 'p';
    if (!first.empty() && first[0] == '/') {
        if (!secondIsP || argc > 2) {
            choice.mode = RunMode::Rejected;
            choice.why = !secondIsP ? "the option \"" + first + "\" is not /p followed by a folder"
                                    : "/p takes no further arguments (put a folder with blanks in quotes)";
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
