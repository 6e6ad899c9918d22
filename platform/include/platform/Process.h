// Child processes, the tick clock and sleeping.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a look at a started child finds.
enum class ChildState {
    Running,    // still running
    Ended,      // ended: its exit code is read
    Unreadable, // nothing can be read (no child was started)
};

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess(); // closes handles; never kills, never waits
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program at `application`, an absolute path, with the
    // command line `commandLine` (whose first argument names the program to
    // itself). The program is never searched for: a relative path fails.
    // The child runs detached from us: its standard input, output and error
    // are the null device and it inherits no other handle, so it reads
    // nothing, writes nothing over our console or terminal, and a process it
    // leaves running never holds our caller's pipes.
    // Windows: CreateProcessA(application, commandLine, ...) with
    // STARTF_USESHOWWINDOW and SW_SHOWNORMAL, STARTF_USESTDHANDLES with three
    // handles on NUL, and only those inherited (the handle list). POSIX:
    // `application` with the argument vector that the Windows rules give for
    // the command line (SplitCommandLine), started with posix_spawn in a
    // session of its own: no shell, no PATH; the child is reaped when it ends.
    bool Start(const std::string& application, const std::string& commandLine);

    // Looks at the child without waiting; `code` gets its exit code once it
    // has ended and is left alone otherwise. Windows: GetExitCodeProcess, so
    // a child that ended with 259 (STILL_ACTIVE) reads as running. POSIX: a
    // child killed by a signal ended with 128 + the signal's number, as a
    // shell reports it.
    ChildState Poll(std::uint32_t& code);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// True for a path that names its file without help from a current folder or
// a search: "/..." on POSIX; "X:\..." or "\\server\share\..." on Windows.
bool IsAbsolutePath(const std::string& path);

// Splits a command line as CommandLineToArgvW and the C runtime do: blanks
// and tabs separate, double quotes group, 2n backslashes before a quote give
// n backslashes and a quote toggles, 2n+1 give n backslashes and a literal
// quote, other backslashes are literal; the program name (first argument)
// ends at the next quote or blank without any backslash rule.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The other way round: one argument after the program name, in double quotes,
// with each quote escaped and the backslashes before a quote or before the
// closing quote doubled, so that SplitCommandLine (and the C runtime of a
// started program) gives it back unchanged, blanks, quotes and all.
std::string QuoteArgument(const std::string& argument);

// A command line: `program` in double quotes as it is (the program name has
// no escapes, so it must hold no quote), then each argument as QuoteArgument
// gives it, separated by one blank.
std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments);

// Milliseconds since an arbitrary start, wrapping at 2^32 (GetTickCount).
std::uint32_t TickCount();

// Sleep(milliseconds).
void SleepMilliseconds(std::uint32_t milliseconds);

} // namespace platform
