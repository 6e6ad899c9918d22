// quarnel-check: the package author's and administrator's view of a
// package: its problems, and what the installer would offer on this machine.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit codes.
constexpr int kCheckClean = 0;      // no error (warnings allowed)
constexpr int kCheckFoundError = 1; // at least one error
constexpr int kCheckUsage = 2;      // the command line was not understood, or the report not written
constexpr int kCheckSignFailed = 3; // --sign: the signature could not be made or written

// The release's version ("1.1.0"), as --version prints it.
const char* CheckVersion();

// `arguments` without the program name: [--json]... [--] [PACKAGE_FOLDER],
// with --sign --pkcs12 FILE --password-file FILE, or --help, or --version, or
// --new-package FOLDER (MakeNewPackage beside the running program). Options
// may repeat; "--" ends them. The report goes to `out`, usage errors to
// `err`; a report that cannot be written whole gives kCheckUsage.
int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Makes the new package folder `folder` (which must not exist; its parent
// must) from the installed layout around `programFolder`: the settings
// templates, the installer, and the driver module in SRC/Tavorin's
// Protocol/ZORVA. Linux: bin/quarnel, share/quarnel/package-template/ and
// lib/quarnel/ZORVA.so; Windows: the zip's package above tools/. 0 when
// made; kCheckUsage, with the reason on `err` and nothing left behind, when
// no layout is found, the folder exists, or a copy fails.
int MakeNewPackage(const std::string& programFolder, const std::string& folder, std::ostream& out,
                   std::ostream& err);
