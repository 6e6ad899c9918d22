// A package folder's signature: signing it, and checking that the folder
// holds exactly what its signed manifest lists.
#pragma once

#include <string>
#include <vector>

#include "installer/signing/Manifest.h"
#include "platform/Crypto.h"

// The file of the certificates that signers must chain to on POSIX:
// QUARNEL_TRUSTED_SIGNERS when it is set and not empty, else
// /etc/quarnel/trusted-signers.pem. (Windows uses the machine's roots.)
std::string TrustedSignersFile();

// Every regular file of the package folder `folder` (which ends with a
// separator), but the manifest and its signature, with its size and digest.
// False with `why` naming the first link, FIFO, socket or device found, or a
// file that cannot be read.
bool ListPackageFiles(const std::string& folder, std::vector<ManifestEntry>& files, std::string& why);

// Writes the manifest of `folder` and its detached signature made with the
// PKCS#12 certificate (password from `passwordFile`), each whole or not at
// all. False with `why`.
bool SignPackage(const std::string& folder, const std::string& pkcs12File, const std::string& passwordFile,
                 platform::Signer& signer, std::string& why);

struct PackageSignature {
    enum class State {
        Unsigned, // neither the manifest nor its signature is there
        Verified, // signed by a trusted signer, and the folder is what the manifest lists
        Failed,   // `why` says what does not verify
    };
    State state = State::Unsigned;
    platform::Signer signer;
    std::string manifestDigest; // SHA-256 of the manifest's bytes, hex
    std::vector<ManifestEntry> entries;
    std::string why;
};

// Checks the package in `folder`: the signature over the manifest and its
// signer (against `trustedSigners` on POSIX, Crypto.h), then the folder
// against the manifest: a file that is missing, not listed, a link or of
// another kind, of another size or with other bytes fails, named.
PackageSignature VerifyPackage(const std::string& folder, const std::string& trustedSigners);

// "Name, Organisation", "Name" or "not signed", for people.
std::string SignerText(const PackageSignature& signature);
