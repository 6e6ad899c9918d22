// rcgen: turns a program's resource script into the C++ tables of the
// POSIX side, reached through one function of the given name.
//
//   rcgen Program.rc ResourceTables.cpp ProgramResourceTables
//
// Files named by quoted #include lines are read from the script's folder.
// Exits with 0 after writing the tables, 1 with a message on standard error
// when the script is malformed or a file cannot be read or written. The
// output is rewritten only when it changes, so dependants are not rebuilt
// for nothing.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "RcParser.h"

namespace {

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The names in `#include "name"` lines of `text`.
void QuotedIncludes(const std::string& text, std::map<std::string, std::string>& names) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#')
            continue;
        std::size_t word = line.find_first_not_of(" \t", hash + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0)
            continue;
        std::size_t open = line.find('"', word + 7);
        std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos)
            names.emplace(line.substr(open + 1, close - open - 1), std::string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rcgen SCRIPT.rc OUTPUT.cpp FUNCTION\n");
        return 1;
    }
    const std::string function = argv[3];
    const bool identifier = !function.empty() && !std::isdigit(static_cast<unsigned char>(function[0])) &&
                            function.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                       "0123456789_") == std::string::npos;
    if (!identifier) {
        std::fprintf(stderr, "rcgen: %s is not a C++ name\n", function.c_str());
        return 1;
    }
    const std::string scriptPath = argv[1];
    const std::string outputPath = argv[2];
    std::string script;
    if (!ReadWhole(scriptPath, script)) {
        std::fprintf(stderr, "rcgen: cannot read %s\n", scriptPath.c_str());
        return 1;
    }
    std::size_t slash = scriptPath.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : scriptPath.substr(0, slash + 1);
    std::string fileName = slash == std::string::npos ? scriptPath : scriptPath.substr(slash + 1);

    std::map<std::string, std::string> names, includes;
    QuotedIncludes(script, names);
    for (const auto& entry : names) {
        // A file that cannot be read is left out; the parser reports it
        // with the line that names it.
        std::string text;
        if (ReadWhole(folder + entry.first, text))
            includes.emplace(entry.first, std::move(text));
    }

    rcgen::RcFile file;
    std::string error;
    if (!rcgen::ParseRc(script, fileName, includes, file, error)) {
        std::fprintf(stderr, "rcgen: %s\n", error.c_str());
        return 1;
    }
    std::string tables = rcgen::WriteTables(file, function);
    std::string old;
    if (ReadWhole(outputPath, old) && old == tables)
        return 0;
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << tables;
    out.close();
    if (!out) {
        std::fprintf(stderr, "rcgen: cannot write %s\n", outputPath.c_str());
        return 1;
    }
    return 0;
}
