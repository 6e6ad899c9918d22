#include "SignatureGate.h"

#include "platform/Policy.h"

#include <cstdio>

namespace {

SignatureGate& Current() {
    static SignatureGate gate;
    return gate;
}

} // namespace

bool PolicyRequiresSigned() {
    std::string warning;
    const bool on = platform::MachinePolicyOn("Quarnel", "RequireSignedPackages", "/etc/quarnel/policy.ini",
                                              "QUARNEL_POLICY", warning);
    if (!warning.empty()) {
        std::fprintf(stderr, "quarnel: warning: %s\n", warning.c_str());
        std::fflush(stderr);
    }
    return on;
}

SignatureGate CheckPackageSignature(const std::string& packageFolder, bool requireSigned) {
    SignatureGate gate;
    gate.signature = VerifyPackage(packageFolder, TrustedSignersFile());
    switch (gate.signature.state) {
    case PackageSignature::State::Verified:
        gate.pass = true;
        break;
    case PackageSignature::State::Failed:
        gate.why = gate.signature.why;
        break;
    case PackageSignature::State::Unsigned:
        gate.pass = !requireSigned && !PolicyRequiresSigned();
        if (!gate.pass)
            gate.why = std::string("the package is not signed (no ") + kManifestName + "), and " +
                       (requireSigned ? std::string(kRequireSigned) + " requires a signature"
                                      : "the machine's policy requires a signature");
        break;
    }
    Current() = gate;
    return gate;
}

std::string SignatureFailureLine(const SignatureGate& gate) {
    return "the package signature does not verify: " + gate.why;
}

const SignatureGate& RunSignature() {
    return Current();
}
