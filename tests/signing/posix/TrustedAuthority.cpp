/*
 * Passes the CA file's path on by environment variable, without opening it.
 */
#include "../TrustedAuthority.h"

#include "support/Fixtures.h"

void TrustTestAuthority(const std::string& caFile) {
    testsupport::SetEnvironment("QUARNEL_TRUSTED_SIGNERS", caFile);
}
