// trust_test_root CA.pem: adds the certificate to the machine's trusted
// roots. For the signing tests' Wine prefix only: never run it on a machine
// of people.
#include <cstdio>
#include <exception>

#include "../TrustedAuthority.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_test_root CA.pem\n");
        return 2;
    }
    try {
        TrustTestAuthority(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "trust_test_root: %s\n", error.what());
        return 1;
    }
    return 0;
}
