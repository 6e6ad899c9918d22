// A child process for the platform tests.
//
// With QUARNEL_CHILD_RECORD set in its environment it stands in for any
// program (for example a rebuild tool named Kelvost.exe): it writes its
// working folder and then each argument after the program name, one a line,
// to that file and exits with QUARNEL_CHILD_EXIT (default 0).
//
// Otherwise the first argument picks what it does:
//   exit CODE                 exits with CODE
//   where FILE                writes its own executable's path to FILE
//   wait-for FILE CODE        waits until FILE exists, then exits with CODE
//   hold-lock NAME READY GO   takes the instance lock NAME, writes the outcome
//                             to READY, waits until GO exists, then crashes
//                             (abort) with the lock still held
// Files are written beside their final name and renamed, so a test that sees
// the file sees all of it. A wait gives up after two minutes (code 99).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/Process.h"

namespace {

constexpr int kGaveUp = 99;
constexpr int kUsage = 64;

bool WaitForFile(const std::string& path) {
    const std::uint32_t start = platform::TickCount();
    while (!std::filesystem::exists(path)) {
        if (platform::TickCount() - start > 120000)
            return false;
        platform::SleepMilliseconds(10);
    }
    return true;
}

void WriteWhole(const std::string& path, const std::string& text) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::rename(part, path);
}

const char* ResultName(platform::InstanceLock::Result result) {
    switch (result) {
    case platform::InstanceLock::Result::Acquired:
        return "Acquired";
    case platform::InstanceLock::Result::AlreadyRunning:
        return "AlreadyRunning";
    default:
        return "Failed";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const char* record = std::getenv("QUARNEL_CHILD_RECORD")) {
        std::string text = std::filesystem::current_path().string() + "\n";
        for (int i = 1; i < argc; ++i)
            text += std::string(argv[i]) + "\n";
        WriteWhole(record, text);
        const char* code = std::getenv("QUARNEL_CHILD_EXIT");
        return code ? std::atoi(code) : 0;
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc == 3)
        return std::atoi(argv[2]);
    if (mode == "where" && argc == 3) {
        WriteWhole(argv[2], platform::ExecutablePath());
        return 0;
    }
    if (mode == "wait-for" && argc == 4)
        return WaitForFile(argv[2]) ? std::atoi(argv[3]) : kGaveUp;
    if (mode == "hold-lock" && argc == 5) {
        platform::InstanceLock lock;
        WriteWhole(argv[3], ResultName(lock.Acquire(argv[2])));
        if (!WaitForFile(argv[4]))
            return kGaveUp;
        std::abort();
    }
    return kUsage;
}
