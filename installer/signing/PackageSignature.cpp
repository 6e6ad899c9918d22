#include "installer/signing/PackageSignature.h"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <system_error>

#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/FileTree.h"
#include "platform/Files.h"
#include "platform/KeptFiles.h"

namespace {

bool IsSignatureFile(const std::string& path) {
    return path == kManifestName || path == kSignatureName;
}

std::string KindText(platform::TreeEntry::Kind kind) {
    return kind == platform::TreeEntry::Kind::Link ? "a link" : "not a regular file or folder";
}

// The regular files of the folder with their sizes, unhashed.
bool ListFiles(const std::string& folder, std::vector<platform::TreeEntry>& files, std::string& why) {
    std::vector<platform::TreeEntry> entries;
    if (!platform::ListFileTree(folder, entries, why))
        return false;
    files.clear();
    for (const platform::TreeEntry& entry : entries) {
        if (entry.kind == platform::TreeEntry::Kind::Folder)
            continue;
        if (entry.kind != platform::TreeEntry::Kind::File) {
            why = entry.path + " is " + KindText(entry.kind);
            return false;
        }
        if (!IsSignatureFile(entry.path))
            files.push_back(entry);
    }
    std::sort(files.begin(), files.end(),
              [](const platform::TreeEntry& a, const platform::TreeEntry& b) { return a.path < b.path; });
    return true;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`, so
// that `path` is whole: the old file or the new one.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string& why) {
    const std::string part = path + ".part";
    // A part that an interrupted signing left is replaced; none is the usual case.
    platform::RemoveFile(part);
    if (!platform::WriteNewFile(part, bytes) || !platform::MoveFileBack(part, path)) {
        why = path + " cannot be written: " + platform::LastErrorText();
        platform::RemoveFile(part);
        return false;
    }
    return true;
}

bool ReadRootFile(const std::string& folder, const char* name, std::string& bytes, std::string& why) {
    platform::Sha256Digest digest;
    std::uint64_t size = 0;
    return platform::HashFile(folder, name, digest, size, why, &bytes);
}

} // namespace

std::string TrustedSignersFile() {
    const char* path = std::getenv("QUARNEL_TRUSTED_SIGNERS");
    return path && *path ? path : "/etc/quarnel/trusted-signers.pem";
}

bool ListPackageFiles(const std::string& folder, std::vector<ManifestEntry>& files, std::string& why) {
    std::vector<platform::TreeEntry> listed;
    if (!ListFiles(folder, listed, why))
        return false;
    files.clear();
    for (const platform::TreeEntry& entry : listed) {
        ManifestEntry file;
        file.path = entry.path;
        if (!platform::HashFile(folder, entry.path, file.digest, file.size, why))
            return false;
        files.push_back(std::move(file));
    }
    return true;
}

bool SignPackage(const std::string& folder, const std::string& pkcs12File, const std::string& passwordFile,
                 platform::Signer& signer, std::string& why) {
    std::vector<ManifestEntry> files;
    if (!ListPackageFiles(folder, files, why))
        return false;
    const std::string manifest = FormatManifest(files);
    std::string signature;
    if (!platform::SignDetached(manifest, pkcs12File, passwordFile, signature, signer, why))
        return false;
    // The signature first: a manifest without a matching signature fails,
    // never passes.
    return WriteWhole(folder + kSignatureName, signature, why) &&
           WriteWhole(folder + kManifestName, manifest, why);
}

PackageSignature VerifyPackage(const std::string& folder, const std::string& trustedSigners,
                               PackageHashing hashing, const std::string& program) {
    PackageSignature result;
    std::string manifest;
    std::string signature;
    // What cannot be looked at may be there: such a package is not taken for
    // an unsigned one, and its read says why.
    const bool haveManifest = platform::LookUpPath(folder + kManifestName) != platform::PathState::Absent;
    const bool haveSignature = platform::LookUpPath(folder + kSignatureName) != platform::PathState::Absent;
    if (!haveManifest && !haveSignature)
        return result;
    result.state = PackageSignature::State::Failed;
    if (!haveManifest || !haveSignature) {
        result.why = std::string(haveManifest ? kSignatureName : kManifestName) + " is missing";
        return result;
    }
    // The folder is walked on a second thread while the signature is checked
    // and the manifest read; what fails first in this order is the reason
    // given. Every return waits for the walk (the future's end).
    std::vector<platform::TreeEntry> files;
    std::string listWhy;
    std::future<bool> listing;
    try {
        listing = std::async(std::launch::async, [&] { return ListFiles(folder, files, listWhy); });
    } catch (const std::system_error&) {
        listing = std::async(std::launch::deferred, [&] { return ListFiles(folder, files, listWhy); });
    }
    if (!ReadRootFile(folder, kManifestName, manifest, result.why) ||
        !ReadRootFile(folder, kSignatureName, signature, result.why))
        return result;
    if (!platform::VerifyDetached(manifest, signature, trustedSigners, result.signer, result.why))
        return result;
    result.manifestDigest = platform::HexDigest(platform::Sha256Of(manifest));
    if (!ParseManifest(manifest, result.entries, result.why))
        return result;
    if (!listing.get()) {
        result.why = listWhy;
        return result;
    }
    // Both lists are sorted by their bytes: one pass finds what is missing,
    // extra or resized.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < result.entries.size() || j < files.size()) {
        if (j == files.size() || (i < result.entries.size() && result.entries[i].path < files[j].path)) {
            result.why = result.entries[i].path + " is missing";
            return result;
        }
        if (i == result.entries.size() || files[j].path < result.entries[i].path) {
            result.why = files[j].path + " is not in the manifest";
            return result;
        }
        if (files[j].size != result.entries[i].size) {
            result.why = files[j].path + " has " + std::to_string(files[j].size) +
                         " bytes, the manifest says " + std::to_string(result.entries[i].size);
            return result;
        }
        ++i;
        ++j;
    }
    for (const ManifestEntry& entry : result.entries) {
        const bool atRoot = entry.path.find('/') == std::string::npos;
        if (hashing == PackageHashing::RootFiles && (!atRoot || entry.path == program))
            continue;
        const bool keep = atRoot && entry.path != program; // the program's bytes are no one's to read
        platform::Sha256Digest digest;
        std::uint64_t size = 0;
        std::string bytes;
        if (!platform::HashFile(folder, entry.path, digest, size, result.why, keep ? &bytes : nullptr))
            return result;
        if (digest != entry.digest || size != entry.size) {
            result.why = entry.path + " is not the file that was signed (its bytes differ)";
            return result;
        }
        if (keep)
            result.rootFiles[entry.path] = std::move(bytes);
    }
    result.state = PackageSignature::State::Verified;
    return result;
}

std::string SignerText(const PackageSignature& signature) {
    if (signature.state != PackageSignature::State::Verified)
        return "not signed";
    if (signature.signer.organisation.empty())
        return signature.signer.commonName;
    return signature.signer.commonName + ", " + signature.signer.organisation;
}
