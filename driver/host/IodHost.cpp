// iodhost: loads an I/O driver module, makes one driver through the module's
// factory pair and runs a script of operations on it, printing each status
// code. Exit codes are listed in driver/README.md.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "driver/host/DriverScript.h"
#include "driver/host/ModuleLoader.h"

namespace {

// 3 and 5 are left out: under Wine they are what abort() and a crash give.
enum ExitCode {
    exitOk = 0,
    exitUsage = 1,
    exitCannotLoad = 2,
    exitNoFactory = 4,
    exitScriptError = 6,
    exitNoDriver = 7,
};

const char usage[] = "usage: iodhost MODULE [OPERATION [WORD...]]...\n"
                     "       iodhost --help | --version\n"
                     "Loads the driver module MODULE (e.g. ZORVA.dlm), makes one driver with its\n"
                     "IOD_new<name> and runs the operations given as arguments or, when there are\n"
                     "none, one per line on standard input. Operations: Reset, Activate w w w w,\n"
                     "Operation2 w, Operation3, Operation4, Operation5 w, Operation6 w, Operation7,\n"
                     "Operation8, Operation9, Operation10 w. A word w is a decimal or 0x-hex\n"
                     "number, or null (0). Lines starting with # are comments.\n";

// Returns the code it was given, so main can report and leave in one statement.
int Fail(int code, const std::string& message) {
    std::cerr << "iodhost: " << message << "\n";
    return code;
}

} // namespace

int main(int argc, char** argv) {
    RestrictLibrarySearch();
    if (argc < 2)
        return Fail(exitUsage, std::string("no module given\n") + usage);
    std::string first = argv[1];
    if (first == "-h" || first == "--help" || first == "/?") {
        std::cout << usage;
        return exitOk;
    }
    if (first == "--version") {
        std::cout << "iodhost " << IOD_HOST_VERSION << "\n";
        return exitOk;
    }

    const std::string modulePath = first;
    ModuleLoader module;
    if (!module.Load(modulePath))
        return Fail(exitCannotLoad, "cannot load module: " + module.Error());
    const std::string name = ModuleName(modulePath);
    // The export names follow the file name: "build/ZORVA.so" is asked for IOD_newZORVA, so a
    // renamed module file no longer matches its own exports. Find gives null for a missing export,
    // hence the check of both before either is called.
    auto create = reinterpret_cast<IODNewFunction>(module.Find("IOD_new" + name));
    auto destroy = reinterpret_cast<IODDeleteFunction>(module.Find("IOD_delete" + name));
    if (!create || !destroy)
        return Fail(exitNoFactory, modulePath + " does not export IOD_new" + name + " and IOD_delete" + name);

    // The whole script is read and checked before a driver is made, so a mistake in the last line
    // means that no operation runs at all.
    DriverScript script;
    if (argc > 2) {
        if (!script.AddArguments(std::vector<std::string>(argv + 2, argv + argc)))
            return Fail(exitScriptError, script.Error());
    } else {
        std::string line;
        // Counts every line read, blank and comment lines too, so the number in a message matches
        // the line in the input.
        for (int number = 1; std::getline(std::cin, line); ++number) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!script.AddLine(line, number))
                return Fail(exitScriptError, script.Error());
        }
    }

    IODriver* driver = create();
    if (!driver)
        return Fail(exitNoDriver, "IOD_new" + name + " returned no driver");
    // A status other than 0 is printed like any other result; it neither stops the run nor changes
    // the exit code.
    for (const ScriptStep& step : script.Steps())
        std::cout << FormatResult(step, RunStep(*driver, step)) << "\n";
    std::cout.flush();
    // The driver goes back to the factory pair that made it, and must do so while the module is
    // loaded: the code of destroy lives there, and module's destructor unloads it when main
    // returns.
    destroy(driver);
    return exitOk;
}
