// The registry differential test's driver, a program of the build machine:
// it writes registry files from a seed, has regdump_win32 import each into
// Wine with regedit and dump what Windows made of it, and compares that with
// the POSIX reader's dump of the same file (NativeDump.h). A file that the
// two read differently is shrunk, line by line, to the smallest file that
// still shows the difference, and printed with both dumps.
//
//   regdiff generate SEED COUNT FOLDER [undecided]   undecided: also what Windows' answer is unknown for
//   regdiff native FILE
//   regdiff record RUNNER EXE FILE...      writes FILE's dump beside it (.dump)
//   regdiff live RUNNER EXE WORK SEED COUNT
//   regdiff limits RUNNER EXE WORK         regdump_win32 reads deep and big trees whole
//
// RUNNER runs a Windows program (cmake/wine-run), EXE is regdump_win32.exe.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../NativeDump.h"
#include "RegistryGenerator.h"

namespace {

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return !out.fail();
}

// A path of this machine as Wine's programs name it (drive Z: is the root).
std::string WindowsPath(const std::string& path) {
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char* here = getcwd(nullptr, 0);
    std::string out = std::string(here ? here : ".") + "/" + path;
    std::free(here);
    return out;
}

// Runs RUNNER EXE import-dump OUT FILES... and gives each file's dump in
// order; false (with a message) when the run or a dump failed.
bool WineDumps(const std::string& runner, const std::string& exe, const std::string& work,
               const std::vector<std::string>& files, std::vector<std::string>& dumps,
               const char* mode = "import-dump") {
    dumps.clear();
    const std::string out = work + "/dumps";
    mkdir(out.c_str(), 0755);
    // A batch at a time: one Windows command line holds some hundred paths.
    const std::size_t kBatch = 100;
    for (std::size_t first = 0; first < files.size(); first += kBatch) {
        std::vector<std::string> args = {runner, exe, mode, WindowsPath(Absolute(out))};
        const std::size_t end = std::min(files.size(), first + kBatch);
        for (std::size_t i = first; i < end; ++i)
            args.push_back(WindowsPath(Absolute(files[i])));
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "regdiff: %s %s failed (status %d)\n", runner.c_str(), mode, status);
            return false;
        }
        for (std::size_t i = first; i < end; ++i) {
            std::string dump;
            const std::string path = out + "/" + std::to_string(i - first) + ".dump";
            if (!ReadFile(path, dump)) {
                std::fprintf(stderr, "regdiff: no dump %s for %s\n", path.c_str(), files[i].c_str());
                return false;
            }
            std::remove(path.c_str());
            dumps.push_back(dump);
        }
    }
    return true;
}

// The lines of a file with their line ends, to shrink it.
std::vector<std::string> SplitLines(const std::string& bytes, bool utf16) {
    std::vector<std::string> lines;
    const std::size_t unit = utf16 ? 2 : 1;
    std::size_t start = utf16 ? 2 : 0; // the byte order mark stays with the first line
    std::size_t at = start;
    while (at + unit <= bytes.size()) {
        const bool lf = bytes[at] == '\n' && (!utf16 || bytes[at + 1] == '\0');
        at += unit;
        if (lf) {
            lines.push_back(bytes.substr(start, at - start));
            start = at;
        }
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    if (utf16 && !lines.empty())
        lines[0] = bytes.substr(0, 2) + lines[0];
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

// Removes lines (never the header) while the two readings still differ.
std::string Shrink(const std::string& runner, const std::string& exe, const std::string& work,
                   const std::string& bytes) {
    const bool utf16 = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    std::vector<std::string> lines = SplitLines(bytes, utf16);
    const std::string candidate = work + "/shrink.reg";
    bool removed = true;
    while (removed) {
        removed = false;
        for (std::size_t i = lines.size(); i-- > 1;) {
            std::vector<std::string> fewer = lines;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            const std::string text = Join(fewer);
            std::vector<std::string> dumps;
            if (!WriteFile(candidate, text) || !WineDumps(runner, exe, work, {candidate}, dumps))
                return Join(lines);
            if (dumps[0] != registrydiff::NativeDump(text)) {
                lines = std::move(fewer);
                removed = true;
            }
        }
    }
    return Join(lines);
}

// A registry file as readable text: decoded to UTF-8 (from UTF-16, or from
// code page 932 when it is no UTF-8), every line end shown.
std::string Readable(const std::string& bytes) {
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        text = "(UTF-16LE with BOM)\n" + platform::codepage::Convert(bytes.substr(2),
                                                                     platform::codepage::kUtf16Le,
                                                                     platform::codepage::kUtf8);
    else if (platform::codepage::IsValidUtf8(bytes))
        text = bytes;
    else
        text = "(code page 932)\n" +
               platform::codepage::Convert(bytes, platform::codepage::kShiftJis, platform::codepage::kUtf8);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            out += (i + 1 < text.size() && text[i + 1] == '\n') ? "<CR>" : "<CR>\n";
        else if (text[i] == '\n')
            out += "<LF>\n";
        else
            out += text[i];
    }
    return out + "<end of file>\n";
}

void PrintDifference(const std::string& name, const std::string& bytes, const std::string& wine) {
    std::cout << "DIFFERENCE in " << name << "; the smallest file that shows it:\n"
              << Readable(bytes) << "--- what Windows (regedit under Wine) makes of it:\n"
              << wine << "--- what the POSIX reader makes of it:\n"
              << registrydiff::NativeDump(bytes) << "---\n";
}

int Live(const std::string& runner, const std::string& exe, const std::string& work, unsigned seed,
         int count) {
    const auto start = std::chrono::steady_clock::now();
    mkdir(work.c_str(), 0755);
    const std::string folder = work + "/files";
    mkdir(folder.c_str(), 0755);
    std::vector<std::string> files;
    std::map<std::string, int> constructs;
    for (int i = 0; i < count; ++i) {
        registrydiff::GeneratedFile file = registrydiff::Generate(seed, static_cast<unsigned>(i));
        const std::string path = folder + "/" + std::to_string(i) + ".reg";
        if (!WriteFile(path, file.bytes)) {
            std::fprintf(stderr, "regdiff: cannot write %s\n", path.c_str());
            return 2;
        }
        for (const std::string& c : file.constructs)
            ++constructs[c];
        files.push_back(path);
    }
    std::vector<std::string> dumps;
    if (!WineDumps(runner, exe, work, files, dumps))
        return 2;
    int differences = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string bytes;
        if (!ReadFile(files[i], bytes))
            return 2;
        if (dumps[i] == registrydiff::NativeDump(bytes))
            continue;
        if (++differences > 3)
            continue; // the first few are shrunk and shown; the rest only counted
        const std::string smallest = Shrink(runner, exe, work, bytes);
        std::vector<std::string> wine;
        WriteFile(work + "/shrink.reg", smallest);
        if (!WineDumps(runner, exe, work, {work + "/shrink.reg"}, wine))
            return 2;
        PrintDifference(files[i] + " (seed " + std::to_string(seed) + ", file " + std::to_string(i) + ")",
                        smallest, wine[0]);
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count() /
        1000.0;
    std::cout << files.size() << " files (seed " << seed << "), " << constructs.size() << " constructs, "
              << differences << " read differently; " << seconds << " s\n";
    for (const auto& [name, n] : constructs)
        std::cout << "  " << name << ": " << n << "\n";
    return differences == 0 ? 0 : 1;
}

// Whether regdump_win32 reads back trees that its dumps cannot show whole:
// a key 10,000 levels deep, a value over 1 MiB and a value name of 16,383
// characters, each with a value after it. Wine makes what Windows would
// refuse (the deep key), which is what is wanted here: the tool itself is
// under test.
int Limits(const std::string& runner, const std::string& exe, const std::string& work) {
    mkdir(work.c_str(), 0755);
    const std::string root = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\QuarnelDiff";
    std::string deep = "REGEDIT4\r\n\r\n" + root;
    for (int level = 0; level < 10000; ++level)
        deep += "\\d";
    deep += "]\r\n\"deepest\"=\"1\"\r\n";
    std::string big = "REGEDIT4\r\n\r\n" + root + "\\Big]\r\n\"big\"=hex:";
    for (int i = 0; i < (1 << 20) + 1; ++i)
        big += i == 0 ? "ab" : ",ab";
    big += "\r\n\"after big\"=\"1\"\r\n\"" + std::string(16383, 'n') + "\"=\"2\"\r\n\"after long\"=\"3\"\r\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {deep, "keys 10001, values 1, deepest 10000, longest value name 7, largest value 4\n"},
        {big, "keys 2, values 4, deepest 1, longest value name 16383, largest value 1048577\n"}};
    std::vector<std::string> files;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        files.push_back(work + "/limits-" + std::to_string(i) + ".reg");
        if (!WriteFile(files.back(), cases[i].first))
            return 2;
    }
    std::vector<std::string> summaries;
    if (!WineDumps(runner, exe, work, files, summaries, "import-summary"))
        return 2;
    int wrong = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The summaries are files written in binary: no CR to strip.
        if (summaries[i] == cases[i].second)
            continue;
        ++wrong;
        std::cout << files[i] << ": read back as \"" << summaries[i] << "\", expected \"" << cases[i].second
                  << "\"\n";
    }
    std::cout << cases.size() - static_cast<std::size_t>(wrong) << " of " << cases.size()
              << " trees read back whole\n";
    return wrong == 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: regdiff generate SEED COUNT FOLDER [undecided] | native FILE | record RUNNER EXE FILE... |"
        " live RUNNER EXE WORK SEED COUNT | limits RUNNER EXE WORK\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    if (args[0] == "generate" && (args.size() == 4 || (args.size() == 5 && args[4] == "undecided"))) {
        const unsigned seed = static_cast<unsigned>(std::stoul(args[1]));
        const int count = std::stoi(args[2]);
        for (int i = 0; i < count; ++i) {
            const registrydiff::GeneratedFile file =
                registrydiff::Generate(seed, static_cast<unsigned>(i), args.size() == 5);
            char name[32];
            std::snprintf(name, sizeof name, "/gen-%u-%03d.reg", seed, i);
            if (!WriteFile(args[3] + name, file.bytes))
                return 2;
        }
        return 0;
    }
    if (args[0] == "native" && args.size() == 2) {
        std::string bytes;
        if (!ReadFile(args[1], bytes))
            return 2;
        std::cout << registrydiff::NativeDump(bytes);
        return 0;
    }
    if (args[0] == "record" && args.size() >= 4) {
        const std::vector<std::string> files(args.begin() + 3, args.end());
        std::vector<std::string> dumps;
        const std::string work = "/tmp/regdiff-record-" + std::to_string(getpid());
        mkdir(work.c_str(), 0755);
        if (!WineDumps(args[1], args[2], work, files, dumps))
            return 2;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string path = files[i].substr(0, files[i].rfind('.')) + ".dump";
            if (!WriteFile(path, dumps[i]))
                return 2;
        }
        rmdir((work + "/dumps").c_str());
        rmdir(work.c_str());
        return 0;
    }
    if (args[0] == "limits" && args.size() == 4)
        return Limits(args[1], args[2], args[3]);
    if (args[0] == "live" && args.size() == 6)
        return Live(args[1], args[2], args[3], static_cast<unsigned>(std::stoul(args[4])),
                    std::stoi(args[5]));
    return Usage();
}
