/*
 * Decodes the PEM file to DER and adds it to the local machine's ROOT store. An entry already
 * there is replaced, so a repeated call is no error.
 */
#include "../TrustedAuthority.h"

#include <windows.h>

#include <wincrypt.h>

#include <stdexcept>
#include <vector>

#include "support/Fixtures.h"

// Into the machine's trusted roots of the test's Wine prefix.
void TrustTestAuthority(const std::string& caFile) {
    // When ReadFile gives nothing, the text is empty, has no PEM header and ends in the exception
    // below.
    const std::string pem = testsupport::ReadFile(caFile).value_or("");
    // The first call has no buffer and only yields the size.
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        throw std::runtime_error("no PEM certificate in " + caFile);
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
    if (!store || !CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                    CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
        throw std::runtime_error("the test authority cannot be made a trusted root");
    CertCloseStore(store, 0);
}
