// Digests and signatures: SHA-256, and detached CMS (PKCS#7) SignedData
// over a block of bytes, made from a PKCS#12 certificate and checked against
// the signers the machine trusts.
//
// POSIX: OpenSSL's libcrypto (EVP, CMS, X509_STORE). Windows: CNG (BCrypt*)
// for the digest, CryptoAPI for the signature and the signer's chain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

using Sha256Digest = std::array<unsigned char, 32>;

// The digest in lower-case hexadecimal, 64 characters.
std::string HexDigest(const Sha256Digest& digest);

// SHA-256 of a stream of bytes, fed in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything fed since the start or the last Finish; the
    // object starts again afterwards.
    Sha256Digest Finish();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

Sha256Digest Sha256Of(const std::string& bytes);

// Reads the regular file `relative` (UTF-8, names joined by '/', as
// ListFileTree gives them) of the folder `root` (which ends with a
// separator) whole, following no link at its last name, and hashes it; the
// bytes go to `bytes` as well when it is given. False with `why` when it is
// not a regular file or cannot be read.
bool HashFile(const std::string& root, const std::string& relative, Sha256Digest& digest, std::uint64_t& size,
              std::string& why, std::string* bytes = nullptr);

// Who signed: the subject of the signer's certificate.
struct Signer {
    std::string commonName;   // CN
    std::string organisation; // O, empty when the subject has none
};

// Makes a detached CMS SignedData (DER) of `content`: SHA-256, the signer's
// certificate and the other certificates of the PKCS#12 file (its
// intermediates) included. The PKCS#12 file's password is the first line of
// `passwordFile` (a line end after it is not part of it); it is never taken
// from anywhere else. False with `why` when a file cannot be read, the
// password is wrong or the file holds no certificate with its key.
bool SignDetached(const std::string& content, const std::string& pkcs12File, const std::string& passwordFile,
                  std::string& signature, Signer& signer, std::string& why);

// Checks a detached CMS SignedData (DER) `signature` over `content`: the
// signature must be sound and its signer certificate must chain to a trusted
// root for code signing (an extended key usage, where the certificate has
// one, must allow code signing), be within its validity period and, where
// revocation can be checked, not be revoked.
//
// The trusted roots: POSIX: the certificates (PEM, CA or signer
// certificates, one or more) of `trustedSigners`; as root the file must pass
// IsTrustedFile (Trust.h). Windows: the machine's trusted roots
// (CertGetCertificateChain, CertVerifyCertificateChainPolicy); `trustedSigners`
// is not read.
//
// True with the signer; false with `why`, a sentence saying what fails.
bool VerifyDetached(const std::string& content, const std::string& signature,
                    const std::string& trustedSigners, Signer& signer, std::string& why);

} // namespace platform
