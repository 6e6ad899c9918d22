// Whether a file that the installer is about to run or rely on could have
// been put there, or be swapped, by someone other than the system's
// administrators. The installer runs as root or as an administrator; a
// program or a registry file that an ordinary user can change would let that
// user steer it.
#pragma once

#include <string>

namespace platform {

// True when `path` names a regular file that only the system's
// administrators (and this process's own user) can change, replace or
// rename: the file itself, its own folder and every folder above it up to
// the root. False otherwise, with `why` saying which file or folder fails
// and how, in a sentence for a log or standard error.
//
// POSIX: every name on the way, symbolic links included and followed, is
// owned by root or by this process's effective user. The file and its own
// folder are writable by no one else (no group or other write bit, which
// also covers write rights that an ACL gives through the group mask); run
// as an ordinary user, the write bit of that user's private group (same
// name, no other members) is the user's own.
// Folders above may be writable by others only when they have the sticky bit
// (as /tmp): others may add names there but cannot rename or remove what
// root owns, and every name on the way must be root's anyway.
//
// Windows: the DACL of each of them (GetNamedSecurityInfoA), not a guess
// from the path. The owner and every SID that an allowing entry gives a
// right to change is Administrators, SYSTEM, TrustedInstaller or this
// process's own user. For the file and its own folder the rights are
// writing, appending (adding files: a DLL beside the program would be
// loaded by it), deleting, and changing the DACL or the owner; folders above
// may let others add entries but not delete or rename them (the drive's
// root lets users make folders). Entries that only pass on to new children
// do not count; a missing DACL (everyone may do anything) fails.
//
// `path` must be absolute: a relative one fails.
bool IsTrustedFile(const std::string& path, std::string& why);

} // namespace platform
