// Makes the tests' throwaway authority one that signers may chain to: on
// POSIX the trusted-signers file (QUARNEL_TRUSTED_SIGNERS), on Windows a
// trusted root of the machine (the Wine prefix's).
#pragma once

#include <string>

void TrustTestAuthority(const std::string& caFile);
