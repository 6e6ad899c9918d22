// Running a command as an ordinary user (nobody) from a test that runs as
// root, to plant what such a user could plant: setpriv with nobody's user
// and group and no supplementary groups.
#pragma once

#include <string>
#include <unistd.h>
#include <vector>

#include "support/RunProgram.h"

namespace testsupport {

constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNobodyGid = 65534;

inline bool CanRunAsOtherUser() {
    return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
}

// The command's exit code, run as nobody (kNoExitCode when it cannot start).
inline int RunAsNobody(const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {"--reuid=" + std::to_string(kNobodyUid),
                                          "--regid=" + std::to_string(kNobodyGid), "--clear-groups"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return RunProgram("/usr/bin/setpriv", arguments);
}

} // namespace testsupport
