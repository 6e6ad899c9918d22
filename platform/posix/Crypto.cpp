// Digests and signatures over OpenSSL's libcrypto.
#include "platform/Crypto.h"

#include "CryptoFiles.h"

#include "platform/Trust.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// The constructor leaves the context started, and so does each successful Finish, so Update may
// follow either.
struct Sha256::Impl {
    EVP_MD_CTX* context = nullptr;
};

namespace {

// Free is a template argument and not a stored pointer, so an Owned needs no deleter passed when
// it is made.
template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// Frees the stack and the certificates in it, so it fits only a stack that owns its elements.
void FreeCertificates(STACK_OF(X509) * certificates) {
    sk_X509_pop_free(certificates, X509_free);
}

using Bio = Owned<BIO, BIO_free_all>;
using Certificate = Owned<X509, X509_free>;
using Certificates = Owned<STACK_OF(X509), FreeCertificates>;
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Cms = Owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using Store = Owned<X509_STORE, X509_STORE_free>;
using Pkcs12 = Owned<PKCS12, PKCS12_free>;

// OpenSSL's own words for the first error of its queue (with the detail it
// keeps, such as a certificate's verification error), or `fallback`; the
// queue is emptied.
std::string OpenSslError(const char* fallback) {
    const char* data = nullptr;
    int flags = 0;
    // Takes the oldest entry off the queue. `data` points into OpenSSL's own storage, so the text
    // is copied before ERR_clear_error.
    const unsigned long code = ERR_get_error_all(nullptr, nullptr, nullptr, &data, &flags);
    std::string text = fallback;
    if (code != 0) {
        const char* reason = ERR_reason_error_string(code);
        text = reason ? reason : fallback;
        // The flag says that `data` is printable text. A reason R with the detail D then reads "R
        // (D)".
        if (data && *data && (flags & ERR_TXT_STRING))
            text += std::string(" (") + data + ")";
    }
    ERR_clear_error();
    return text;
}

void StartDigest(EVP_MD_CTX* context) {
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 cannot be started: " + OpenSslError("unknown error"));
}

// One entry of a certificate's subject, UTF-8; empty when it has none.
std::string SubjectEntry(X509* certificate, int nid) {
    X509_NAME* name = X509_get_subject_name(certificate);
    // The search starts after index -1, so from the first entry; when a subject repeats the entry,
    // the first one counts.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return {};
    unsigned char* text = nullptr;
    // OpenSSL allocates `text`, and a negative length means that nothing was allocated. The
    // subject name itself stays the certificate's and is not freed.
    const int length = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0)
        return {};
    std::string result(reinterpret_cast<char*>(text), static_cast<std::size_t>(length));
    OPENSSL_free(text);
    return result;
}

Signer SignerOf(X509* certificate) {
    return Signer{SubjectEntry(certificate, NID_commonName), SubjectEntry(certificate, NID_organizationName)};
}

// The trusted signers' file, as root only when no one else could have
// changed it.
bool LoadTrustedSigners(const std::string& path, X509_STORE* store, std::string& why) {
    if (geteuid() == 0) {
        std::string untrusted;
        // The order matters: path.empty() guards path[0], and IsTrustedFile is asked only about an
        // absolute path. `untrusted` is therefore still empty when the form of the path is the
        // reason.
        if (path.empty() || path[0] != '/' || !IsTrustedFile(path, untrusted)) {
            why = "the trusted signers' file " + path + " is not used: " +
                  (untrusted.empty() ? std::string("its path is not absolute") : untrusted);
            return false;
        }
    }
    std::string pem;
    if (!ReadWholeFile(path, pem, why)) {
        why = "the trusted signers' file " + why;
        return false;
    }
    // The BIO reads from the memory of `pem` without copying it, so `pem` has to outlive it.
    Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    int count = 0;
    // Each pass reads the next certificate of the file. The store takes a reference of its own, so
    // the one held here is released at the end of the pass.
    while (Certificate certificate{PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)}) {
        if (X509_STORE_add_cert(store, certificate.get()) != 1) {
            why = "the trusted signers' file " + path + " cannot be used: " + OpenSslError("unknown error");
            return false;
        }
        ++count;
    }
    ERR_clear_error(); // the end of the file reads as an error
    // Without this, an empty store would make each signature fail later as untrusted, and the
    // reason would not name the file.
    if (count == 0) {
        why = "the trusted signers' file " + path + " holds no certificate";
        return false;
    }
    return true;
}

} // namespace

Sha256::Sha256() : impl(std::make_unique<Impl>()) {
    impl->context = EVP_MD_CTX_new();
    if (!impl->context)
        throw std::bad_alloc();
    StartDigest(impl->context);
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(impl->context);
}

// An empty piece changes nothing and is skipped, so `data` may be null when `size` is 0.
void Sha256::Update(const void* data, std::size_t size) {
    if (size > 0 && EVP_DigestUpdate(impl->context, data, size) != 1)
        throw std::runtime_error("SHA-256 failed: " + OpenSslError("unknown error"));
}

// Returns the digest of everything since the start or the last Finish, then starts the context
// anew, so that one object can hash several texts in turn.
Sha256Digest Sha256::Finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(impl->context, digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("SHA-256 failed: " + OpenSslError("unknown error"));
    StartDigest(impl->context);
    return digest;
}

// Joins `root` and `relative` as they are, so a separator between them has to be part of one.
// `digest` is set only on success; after a failed read, `size` and `bytes` hold what was read
// until then.
bool HashFile(const std::string& root, const std::string& relative, Sha256Digest& digest, std::uint64_t& size,
              std::string& why, std::string* bytes) {
    const std::string path = root + relative;
    // Non-blocking: a FIFO planted at the name must not hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = path + " cannot be read: " + std::strerror(errno);
        return false;
    }
    struct stat info;
    // The type is asked of the open descriptor, so it belongs to the very file that is read below,
    // even if the name changes meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = path + " is not a regular file";
        close(fd);
        return false;
    }
    Sha256 hash;
    size = 0;
    if (bytes)
        bytes->clear();
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // The reason is worded before close, which may change errno.
            why = path + " cannot be read: " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        hash.Update(buffer.data(), static_cast<std::size_t>(got));
        // The caller gets the same bytes that were hashed and need not read the file a second
        // time, when it might have changed.
        if (bytes)
            bytes->append(buffer.data(), static_cast<std::size_t>(got));
        size += static_cast<std::uint64_t>(got);
    }
    close(fd);
    digest = hash.Finish();
    return true;
}

// Makes a DER CMS signature over `content` with the key and certificates of the PKCS#12 file.
// `signature` and `signer` are set only when every step has worked.
bool SignDetached(const std::string& content, const std::string& pkcs12File, const std::string& passwordFile,
                  std::string& signature, Signer& signer, std::string& why) {
    std::string password;
    if (!ReadPasswordFile(passwordFile, password, why))
        return false;
    std::string der;
    if (!ReadWholeFile(pkcs12File, der, why))
        return false;
    Bio in(BIO_new_mem_buf(der.data(), static_cast<int>(der.size())));
    Pkcs12 p12(d2i_PKCS12_bio(in.get(), nullptr));
    if (!p12) {
        why = pkcs12File + " is not a PKCS#12 file: " + OpenSslError("unknown error");
        return false;
    }
    EVP_PKEY* rawKey = nullptr;
    X509* rawCertificate = nullptr;
    STACK_OF(X509)* rawChain = nullptr;
    const int parsed = PKCS12_parse(p12.get(), password.c_str(), &rawKey, &rawCertificate, &rawChain);
    // Wiped directly after its use and ahead of the checks, so a failed parse clears it too.
    OPENSSL_cleanse(password.data(), password.size());
    // The three results become owned before `parsed` is looked at, so each return below frees
    // them.
    Key key(rawKey);
    Certificate certificate(rawCertificate);
    Certificates chain(rawChain);
    if (parsed != 1) {
        why = pkcs12File + " cannot be opened with the password of " + passwordFile + ": " +
              OpenSslError("wrong password");
        return false;
    }
    // A PKCS#12 file can parse well and still lack the key or the certificate.
    if (!key || !certificate) {
        why = pkcs12File + " holds no certificate with its private key";
        return false;
    }
    Bio data(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
    // Detached, binary (the bytes as they are), with the certificates
    // included. CMS_sign picks SHA-256 for an RSA or EC key of today.
    const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
    // CMS_PARTIAL with no signer gives an unfinished structure that holds only the chain.
    // CMS_add1_signer then adds the signer with SHA-256 named outright, and CMS_final digests the
    // content and signs.
    Cms cms(CMS_sign(nullptr, nullptr, chain.get(), nullptr, flags));
    if (!cms || !CMS_add1_signer(cms.get(), certificate.get(), key.get(), EVP_sha256(), CMS_BINARY) ||
        CMS_final(cms.get(), data.get(), nullptr, CMS_DETACHED | CMS_BINARY) != 1) {
        why = "the signature cannot be made: " + OpenSslError("unknown error");
        return false;
    }
    unsigned char* out = nullptr;
    // With `out` null, OpenSSL allocates the buffer and points `out` at its start, hence the
    // OPENSSL_free below.
    const int length = i2d_CMS_ContentInfo(cms.get(), &out);
    if (length <= 0) {
        why = "the signature cannot be written: " + OpenSslError("unknown error");
        return false;
    }
    signature.assign(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
    signer = SignerOf(certificate.get());
    return true;
}

// Loads the trusted certificates, parses the signature, verifies it with its chain, and last
// checks what the signer's certificate may be used for. When only that last check fails, `signer`
// is already filled, though the result is false.
bool VerifyDetached(const std::string& content, const std::string& signature,
                    const std::string& trustedSigners, Signer& signer, std::string& why) {
    // Errors are reported from the oldest on, so one left by an earlier call would be given as the
    // reason here.
    ERR_clear_error();
    Store store(X509_STORE_new());
    if (!store)
        throw std::bad_alloc();
    if (!LoadTrustedSigners(trustedSigners, store.get(), why))
        return false;
    // The chain is checked for no purpose of OpenSSL's (CMS_verify would
    // ask for S/MIME signing); the signer's use is checked below.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(signature.data());
    Cms cms(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signature.size())));
    // d2i moves `cursor` past what it parsed, so it has to stop exactly at the end: a structure of
    // 1500 bytes in a signature of 1501 is refused.
    if (!cms || cursor != reinterpret_cast<const unsigned char*>(signature.data()) + signature.size()) {
        why = "the signature is not a DER CMS SignedData";
        return false;
    }
    // A CMS structure may also hold other types, such as enveloped data, which carry no signature
    // to verify.
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        why = "the signature is not a CMS SignedData";
        return false;
    }
    Bio data(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
    // The signature is detached, so the content is handed in as `data`. No extra certificates are
    // given: the signer's has to be among those in the CMS.
    if (CMS_verify(cms.get(), nullptr, store.get(), data.get(), nullptr, CMS_BINARY) != 1) {
        // Peeking leaves the entry in the queue, where OpenSslError still has to find it for the
        // text.
        const unsigned long code = ERR_peek_error();
        if (ERR_GET_LIB(code) == ERR_LIB_CMS && ERR_GET_REASON(code) == CMS_R_CERTIFICATE_VERIFY_ERROR)
            why = "the signer is not trusted: " + OpenSslError("its chain does not verify");
        else
            why = "the signature does not match the signed bytes: " + OpenSslError("verification failure");
        return false;
    }
    // A stack of its own that holds the CMS's certificates, which stay the CMS's.
    STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
    X509* first = signers && sk_X509_num(signers) > 0 ? sk_X509_value(signers, 0) : nullptr;
    // The signer must be fit for code signing: an extended key usage that
    // does not allow it fails (none at all is any use, as Windows takes it).
    const bool codeSigning = first && (!(X509_get_extension_flags(first) & EXFLAG_XKUSAGE) ||
                                       (X509_get_extended_key_usage(first) & XKU_CODE_SIGN));
    if (first)
        signer = SignerOf(first);
    // Frees the stack alone. FreeCertificates would also release certificates that the CMS still
    // holds.
    sk_X509_free(signers);
    if (!first) {
        why = "the signature names no signer";
        return false;
    }
    if (!codeSigning) {
        why = "the signer's certificate is not for code signing";
        return false;
    }
    return true;
}

} // namespace platform
