// A package folder's signature: signing it, and checking that the folder
// holds exactly what its signed manifest lists.
#pragma once

#include <map>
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

// Which files VerifyPackage hashes. The signature, the signer and the
// folder's list of files (names, kinds and sizes) against the manifest are
// always checked.
enum class PackageHashing {
    // Every file: for what installs nothing and reads the package to report
    // on it (the dry run, quarnel-check).
    EveryFile,
    // The files at the package's root (the settings files and the list file,
    // which are read before anything is copied), but the running program
    // itself: for the modes that copy, which hash every other file where
    // its bytes are read anyway, as it is copied or compared
    // (CheckCopiesAgainstManifest). A file that is never copied is then
    // never read, and never installed.
    RootFiles,
};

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
    // The bytes of the root's files that were hashed, by their manifest
    // path: whoever reads one of them (the settings, the list file) reads
    // these bytes, which are the ones that were verified.
    std::map<std::string, std::string> rootFiles;
    std::string why;
};

// Checks the package in `folder`: the signature over the manifest and its
// signer (against `trustedSigners` on POSIX, Crypto.h), then the folder
// against the manifest: a file that is missing, not listed, a link or of
// another kind, of another size or (of the files `hashing` reads) with other
// bytes fails, named. `program` is the running program's name at the root,
// which RootFiles leaves unread.
PackageSignature VerifyPackage(const std::string& folder, const std::string& trustedSigners,
                               PackageHashing hashing = PackageHashing::EveryFile,
                               const std::string& program = std::string());

// "Name, Organisation", "Name" or "not signed", for people.
std::string SignerText(const PackageSignature& signature);
