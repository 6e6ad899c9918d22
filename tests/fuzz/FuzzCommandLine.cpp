// The command-line table over any arguments. The input is split at NUL bytes
// into the arguments after the program name.
//
// A run fails on a memory error (a short or empty first argument must not be
// read past its end) or when a choice contradicts the table: only a first
// argument whose second byte is 'p' can select the silent install, whose
// folder is then that argument from its third byte on; a first argument
// beginning with '/' never selects the dialog, nor does any argument that
// begins with '-'.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "installer/startup/CommandLine.h"
#include "platform/Console.h"
#include "tests/fuzz/FuzzContract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each argument in an allocation of its own, so that ASan sees a read
    // past its terminator.
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<char*> argv;
    auto add = [&](const char* text, std::size_t length) {
        storage.emplace_back(new char[length + 1]);
        std::memcpy(storage.back().get(), text, length);
        storage.back()[length] = '\0';
        argv.push_back(storage.back().get());
    };
    add("quarnel", 7);
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (i < size || start < size)
                add(text + start, i - start);
            start = i + 1;
        }
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);

    RunChoice choice = ChooseRunMode(argc, argv.data());

    const std::string first = argc > 1 ? argv[1] : "";
    const bool slash = !first.empty() && first[0] == '/';
    const bool secondIsP = first.size() >= 2 && first[1] == 'p';
    switch (choice.mode) {
    case RunMode::SilentInstall:
        if (!secondIsP)
            Fail("silent install without 'p' as the second byte");
        if (choice.folder != first.substr(2))
            Fail("the folder is not the first argument from its third byte on");
        // "--require-signed" is the one argument that may follow the folder.
        if (slash && argc != 2 && !(argc == 3 && std::string(argv[2]) == "--require-signed"))
            Fail("\"/p\" with further arguments was accepted");
        break;
    case RunMode::Dialog:
        if (slash)
            Fail("a first argument beginning with '/' chose the dialog");
        for (int i = 1; i < argc; ++i)
            if (argv[i][0] == '-')
                Fail("an option chose the dialog");
        if (secondIsP && first.size() > 2)
            Fail("\"-p<folder>\" chose the dialog");
        break;
    case RunMode::Rejected:
        if (!slash && !secondIsP)
            Fail("an argument that neither begins with '/' nor has 'p' second was rejected");
        break;
    case RunMode::Help:
    case RunMode::Version:
    case RunMode::Unattended:
    case RunMode::UsageError:
    case RunMode::Rollback:
        // The console forms are taken only from what the table gives to
        // dialog mode.
        if ((slash || secondIsP) && !platform::IsSystemHelpRequest(argv[1]))
            Fail("a console form was taken from a '/' or /p argument");
        break;
    }
    return 0;
}
