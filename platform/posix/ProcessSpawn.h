// Starting programs without a shell, shared by the POSIX process and shell
// services.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Starts argv[0] with the arguments `argv` (argv[0] included) by
// posix_spawn: no shell, this process's environment and working folder, the
// standard streams and no other descriptor, an empty signal mask and SIGPIPE
// at its default. With `searchPath` a name without a slash is looked up in
// PATH (posix_spawnp); otherwise argv[0] is the path of the program as given.
// With `quiet` the standard streams are /dev/null instead of this process's
// (a helper that must not write over the terminal dialog).
// The child's pid, or -1 when it could not be started.
pid_t SpawnProgram(const std::vector<std::string>& argv, bool searchPath, bool quiet = false);
// The same with the program named apart from its arguments: `program` is
// started, `argv[0]` is only what it is told its name is. With `ownSession`
// the child starts a session of its own (setsid): no controlling terminal.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& argv, bool searchPath,
                   bool quiet = false, bool ownSession = false);

// Reaps `pid` when it ends, without waiting for that here: a background
// thread does nothing but wait for that one child. For a child whose exit
// code nobody will read any more.
void ReapWhenDone(pid_t pid);

// waitpid without waiting: true once the child has ended (`status` is the
// exit code, or 128 + the signal that ended it); false while it runs.
// `failed` is set when the child cannot be waited for at all.
bool PollChild(pid_t pid, int& status, bool& failed);

} // namespace platform
