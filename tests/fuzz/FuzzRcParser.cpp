// The .rc reader of the resource generator over any text, with the real
// resource.h as its include, and the table writer over whatever it accepts.
//
// Besides memory errors and hangs, a run fails when a refusal comes without
// a message that names the file and line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "RcParser.h"

namespace {

const std::map<std::string, std::string>& Includes() {
    static const std::map<std::string, std::string> includes = [] {
        std::ifstream in(QUARNEL_RESOURCE_HEADER, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", QUARNEL_RESOURCE_HEADER);
            std::abort();
        }
        // The seeds include it by name, Quarnel.rc by its path from there.
        const std::string header(std::istreambuf_iterator<char>(in), {});
        return std::map<std::string, std::string>{{"resource.h", header},
                                                  {"include/installer/resources/resource.h", header}};
    }();
    return includes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rcgen::RcFile file;
    std::string error;
    if (rcgen::ParseRc(text, "Quarnel.rc", Includes(), file, error)) {
        rcgen::WriteTables(file, "Tables");
    } else if (error.compare(0, 11, "Quarnel.rc:") != 0) {
        std::fprintf(stderr, "a refusal without the file and line: \"%s\"\n", error.c_str());
        std::abort();
    }
    return 0;
}
