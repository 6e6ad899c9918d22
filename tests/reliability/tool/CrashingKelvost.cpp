// A rebuild tool that crashes: it notes its start in the file named by
// FAKE_KELVOST_RECORD, in the form of the stand-in tool's record, and aborts.
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (const char* record = std::getenv("FAKE_KELVOST_RECORD")) {
        std::ofstream out(record, std::ios::binary | std::ios::app);
        for (int i = 0; i < argc; ++i)
            out << "arg" << i << "=" << argv[i] << "\n";
        out << "started\n";
    }
    std::abort();
}
