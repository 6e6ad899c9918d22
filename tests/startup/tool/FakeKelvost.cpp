// Stand-in for the host's rebuild tool. Appends what it was started with to
// the file named by FAKE_KELVOST_RECORD:
//   arg0=<program> ... argN=<last argument>, cwd=<working folder>, started
// then waits for the file FAKE_KELVOST_WAIT_FOR to appear (at most 60 s),
// sleeps FAKE_KELVOST_SLEEP milliseconds, appends "finished" and exits with
// the code in FAKE_KELVOST_EXIT (0 when unset).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

void Append(const char* record, const std::string& text) {
    if (!record)
        return;
    std::ofstream out(record, std::ios::binary | std::ios::app);
    out << text;
}

long Number(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* record = std::getenv("FAKE_KELVOST_RECORD");
    std::string lines;
    for (int i = 0; i < argc; ++i)
        lines += "arg" + std::to_string(i) + "=" + argv[i] + "\n";
    std::error_code ec;
    lines += "cwd=" + std::filesystem::current_path(ec).string() + "\n";
    lines += "started\n";
    Append(record, lines);

    if (const char* gate = std::getenv("FAKE_KELVOST_WAIT_FOR")) {
        for (int i = 0; i < 6000 && !std::filesystem::exists(gate, ec); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(Number("FAKE_KELVOST_SLEEP")));
    Append(record, "finished\n");
    return static_cast<int>(Number("FAKE_KELVOST_EXIT"));
}
