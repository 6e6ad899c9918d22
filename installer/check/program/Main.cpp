// quarnel-check (QuarnelCheck.exe): see QuarnelCheck.h.
#include <iostream>
#include <string>
#include <vector>

#include "installer/check/QuarnelCheck.h"
#include "installer/resources/ProgramResources.h"
#include "platform/LibrarySearch.h"

int main(int argc, char** argv) {
    platform::RestrictDllSearch();
    quarnel::UseProgramResources();
    try {
        // Skips the program name, which RunCheck does not expect.
        std::vector<std::string> arguments(argv + 1, argv + argc);
        return RunCheck(arguments, std::cout, std::cerr);
    } catch (const std::exception& e) {
        // An exception that reaches this point exits with 1, the same code as a package error;
        // only the text on stderr tells them apart.
        std::cerr << "quarnel-check: " << e.what() << "\n";
        return kCheckFoundError;
    }
}
