// The package's signature, checked at start before anything is shown or
// written: a signed package that does not verify, or an unsigned one where
// a signature is required, installs nothing (exit code 8).
#pragma once

#include <string>

#include "CommandLine.h"
#include "installer/signing/PackageSignature.h"

inline constexpr int kExitSignatureFails = 8;

// Whether the machine's policy requires signed packages: on Windows the
// DWORD HKLM\SOFTWARE\Policies\Quarnel\RequireSignedPackages = 1, on POSIX
// RequireSignedPackages=1 in [Policy] of /etc/quarnel/policy.ini (or the
// file QUARNEL_POLICY names; as root it must pass the trust walk).
bool PolicyRequiresSigned();

struct SignatureGate {
    PackageSignature signature;
    bool pass = false;
    std::string why; // when !pass: for "the package signature does not verify: <why>"
};

// Verifies the package in `packageFolder`, hashing what `hashing` says
// (`program`: the running program's name at the package's root). An
// unsigned package passes unless `requireSigned` or the policy says
// otherwise.
SignatureGate CheckPackageSignature(const std::string& packageFolder, bool requireSigned,
                                    PackageHashing hashing, const std::string& program);

// From now on every copy of this thread from below `packageFolder` must
// copy the bytes that the verified manifest lists (Files.h,
// SetCopySourceCheck): a source whose bytes differ, or that the manifest
// does not list, fails its copy before the copy gets its name.
void CheckCopiesAgainstManifest(const std::string& packageFolder, const PackageSignature& signature);

// The verified bytes of the file `name` at the package's root (its name in
// any case, as Windows finds it), or null when the package is not verified
// or `name` was not hashed: whoever reads a settings file or the list file of
// a signed package reads these, never the file again.
const std::string* VerifiedRootFile(const std::string& name);

// For a verified package with a list file: the rebuild tool gets a private
// copy of the list's verified bytes (DriverDatabase.h, UseListFileCopy),
// removed when the program ends.
void KeepVerifiedListFile();

// The line for whoever started the run, without "quarnel: ".
std::string SignatureFailureLine(const SignatureGate& gate);

// The gate of this run, once CheckPackageSignature has run: for the run's
// log and whatever shows the signer.
const SignatureGate& RunSignature();
