/*
 * Decides at start whether the package may be installed, and keeps the answer for the rest of the
 * run. CheckPackageSignature verifies the package, turns the signature's state into pass or a
 * reason, and stores the result in one process-wide gate. VerifiedRootFile, KeepVerifiedListFile
 * and RunSignature read that gate, so they are of use only after the check has run.
 * CheckCopiesAgainstManifest does not read it: it works from the signature its caller passes in.
 */
#include "SignatureGate.h"

#include "installer/engine/DriverDatabase.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Policy.h"
#include "platform/Text.h"

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Built on first use; until a check stores its result, pass is false.
SignatureGate& Current() {
    static SignatureGate gate;
    return gate;
}

// The private copy of the list file, removed as the program ends.
struct PrivateListFile {
    // Empty as long as there is no copy to remove.
    std::string path;
    ~PrivateListFile() {
        if (!path.empty())
            platform::RemoveFile(path); // one left behind is the user's own, in the temporary folder
    }
};

} // namespace

bool PolicyRequiresSigned() {
    std::string warning;
    // A warning is only printed; it does not alter the answer returned.
    const bool on = platform::MachinePolicyOn("Quarnel", "RequireSignedPackages", "/etc/quarnel/policy.ini",
                                              "QUARNEL_POLICY", warning);
    if (!warning.empty()) {
        std::fprintf(stderr, "quarnel: warning: %s\n", warning.c_str());
        std::fflush(stderr);
    }
    return on;
}

void CheckCopiesAgainstManifest(const std::string& packageFolder, const PackageSignature& signature) {
    // Shared with the check below, which outlives this call and so must own the map and its own
    // copy of the folder.
    auto expected = std::make_shared<std::map<std::string, platform::ExpectedSource>>();
    for (const ManifestEntry& entry : signature.entries) {
        platform::ExpectedSource source;
        source.kind = platform::ExpectedSource::Kind::Expected;
        source.digest = entry.digest;
        source.size = entry.size;
        (*expected)[entry.path] = source;
    }
    platform::SetCopySourceCheck([packageFolder, expected](const std::string& source) {
        if (source.compare(0, packageFolder.size(), packageFolder) != 0)
            return platform::ExpectedSource{};
        // The path below the package folder as the manifest writes it.
        std::string relative;
        // Leading and doubled separators are dropped, since the lookup needs the exact key: with
        // package folder "/pkg", "/pkg//SRC/a.txt" becomes "SRC/a.txt".
        for (std::size_t i = packageFolder.size(); i < source.size(); ++i) {
            const char c = source[i] == platform::Separator() ? '/' : source[i];
            if (c != '/' || (!relative.empty() && relative.back() != '/'))
                relative += c;
        }
        const auto found = expected->find(relative);
        if (found != expected->end())
            return found->second;
        platform::ExpectedSource other;
        // The manifest and its signature were verified themselves.
        if (relative != kManifestName && relative != kSignatureName)
            other.kind = platform::ExpectedSource::Kind::Unlisted;
        return other;
    });
}

SignatureGate CheckPackageSignature(const std::string& packageFolder, bool requireSigned,
                                    PackageHashing hashing, const std::string& program) {
    SignatureGate gate;
    gate.signature = VerifyPackage(packageFolder, TrustedSignersFile(), hashing, program);
    switch (gate.signature.state) {
    case PackageSignature::State::Verified:
        gate.pass = true;
        break;
    case PackageSignature::State::Failed:
        gate.why = gate.signature.why;
        break;
    case PackageSignature::State::Unsigned:
        // The policy is read only when the caller does not require a signature, so the reason
        // names the option even where both apply.
        gate.pass = !requireSigned && !PolicyRequiresSigned();
        if (!gate.pass)
            gate.why = std::string("the package is not signed (no ") + kManifestName + "), and " +
                       (requireSigned ? std::string(kRequireSigned) + " requires a signature"
                                      : "the machine's policy requires a signature");
        break;
    }
    // Replaces any earlier gate, so pointers that VerifiedRootFile gave out before must not be
    // used afterwards.
    Current() = gate;
    return gate;
}

const std::string* VerifiedRootFile(const std::string& name) {
    const PackageSignature& signature = Current().signature;
    if (signature.state != PackageSignature::State::Verified)
        return nullptr;
    // An exact name wins over one that differs only in case.
    const auto exact = signature.rootFiles.find(name);
    if (exact != signature.rootFiles.end())
        return &exact->second;
    for (const auto& file : signature.rootFiles)
        if (platform::EqualsNoCase(file.first, name))
            return &file.second;
    return nullptr;
}

void KeepVerifiedListFile() {
    // Static, so the copy lasts until normal program exit; its path also marks the work as done
    // for a second call.
    static PrivateListFile listFile;
    const std::string* bytes = VerifiedRootFile("InstallList.txt");
    if (!bytes || !listFile.path.empty())
        return;
    std::string why;
    if (platform::WritePrivateFile(*bytes, "InstallList-", ".txt", listFile.path, why))
        UseListFileCopy(listFile.path, std::string());
    else
        UseListFileCopy(std::string(), "the verified list file cannot be kept for the rebuild tool: " + why);
}

std::string SignatureFailureLine(const SignatureGate& gate) {
    return "the package signature does not verify: " + gate.why;
}

const SignatureGate& RunSignature() {
    return Current();
}
