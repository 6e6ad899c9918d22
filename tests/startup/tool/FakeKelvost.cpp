// Stand-in for the host's rebuild tool. Appends what it was started with to
// the file named by FAKE_KELVOST_RECORD:
//   arg0=<program> ... argN=<last argument>, cwd=<working folder>, started
// then waits for the file FAKE_KELVOST_WAIT_FOR to appear (at most 60 s),
// sleeps FAKE_KELVOST_SLEEP milliseconds, appends "finished" and exits with
// the code in FAKE_KELVOST_EXIT (0 when unset). With FAKE_KELVOST_LIST_COPY,
// the list file it was given ("-f FILE") is first copied to that path.
// With FAKE_KELVOST_LEAVE_CHILD it first writes a line to standard output
// and error, records "stdin=" and the first line it reads from standard
// input, and leaves a child behind: the variable's value, its %s replaced
// by this program's path, is run by the system's shell (std::system), the
// command that starts "<this> --sleep-child" in the background. That child
// inherits the tool's standard handles, appends "child-started", sleeps 20 s
// and appends "child-finished".
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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
    if (argc == 2 && std::string(argv[1]) == "--sleep-child") {
        Append(record, "child-started\n");
        std::this_thread::sleep_for(std::chrono::seconds(20));
        Append(record, "child-finished\n");
        return 0;
    }
    if (const char* leave = std::getenv("FAKE_KELVOST_LEAVE_CHILD")) {
        std::cout << "FAKE-KELVOST-OUTPUT" << std::endl;
        std::cerr << "FAKE-KELVOST-ERROR" << std::endl;
        std::string input;
        std::getline(std::cin, input);
        Append(record, "stdin=" + input + "\n");
        std::string command = leave;
        const std::size_t at = command.find("%s");
        if (at != std::string::npos)
            command.replace(at, 2, argv[0]);
        if (std::system(command.c_str()) != 0)
            Append(record, "the child could not be left\n");
    }
    std::string lines;
    for (int i = 0; i < argc; ++i)
        lines += "arg" + std::to_string(i) + "=" + argv[i] + "\n";
    std::error_code ec;
    lines += "cwd=" + std::filesystem::current_path(ec).string() + "\n";
    lines += "started\n";
    Append(record, lines);
    if (const char* copy = std::getenv("FAKE_KELVOST_LIST_COPY")) {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::string(argv[i]) == "-f")
                std::filesystem::copy_file(argv[i + 1], copy,
                                           std::filesystem::copy_options::overwrite_existing, ec);
    }

    if (const char* gate = std::getenv("FAKE_KELVOST_WAIT_FOR")) {
        for (int i = 0; i < 6000 && !std::filesystem::exists(gate, ec); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(Number("FAKE_KELVOST_SLEEP")));
    Append(record, "finished\n");
    return static_cast<int>(Number("FAKE_KELVOST_EXIT"));
}
