// The Windows command-line splitting of the process service over any text.
//
// Besides memory errors, a run fails when the arguments after the program
// name do not survive a round trip: quoted again by QuoteArgument and split
// once more, they must come back unchanged. The program name has rules
// of its own and is kept to a plain word for the round trip.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "tests/fuzz/FuzzContract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> args = platform::SplitCommandLine(line);

    std::string again = "tool";
    for (std::size_t i = 1; i < args.size(); ++i)
        again += " " + platform::QuoteArgument(args[i]);
    const std::vector<std::string> back = platform::SplitCommandLine(again);
    if (back.empty() || back[0] != "tool")
        Fail("a plain program name did not come back");
    if (back.size() != (args.empty() ? 1 : args.size()))
        Fail("the quoted arguments came back in another number");
    for (std::size_t i = 1; i < args.size(); ++i)
        if (back[i] != args[i])
            Fail("a quoted argument came back changed");
    return 0;
}
