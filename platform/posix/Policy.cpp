// The policy file of the POSIX side.
#include "platform/Policy.h"

#include "platform/CompareFiles.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Trust.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

// A non-empty value of the environment variable `fileVariable` replaces `defaultFile`. The policy
// is on only when `name` reads as exactly 1; 0, 2 or a missing key leave it off.
bool MachinePolicyOn(const std::string&, const std::string& name, const std::string& defaultFile,
                     const char* fileVariable, std::string& warning) {
    const char* named = fileVariable ? std::getenv(fileVariable) : nullptr;
    const std::string path = named && *named ? named : defaultFile;
    if (LookUpPath(path) != PathState::Present)
        return false;
    if (geteuid() == 0) {
        std::string why;
        // The test for an absolute path comes first, so for a relative one `why` stays empty,
        // which picks the message below.
        if (path[0] != '/' || !IsTrustedFile(path, why)) {
            warning = "the policy file " + path +
                      " is not read: " + (why.empty() ? "its path is not absolute" : why);
            return false;
        }
    }
    return ReadProfileInt("Policy", name, 0, path) == 1;
}

} // namespace platform
