// Digests over CNG, signatures and the signer's chain over CryptoAPI.
#include "platform/Crypto.h"

#include "CryptoFiles.h"

// windows.h first: the crypto headers rely on it.
#include <atomic>
#include <windows.h>

#include <bcrypt.h>
#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <vector>

#include "WidePath.h"
#include "platform/ErrorText.h"
#include "platform/ProductNames.h"
#include "platform/Utf8.h"

namespace platform {

struct Sha256::Impl {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

std::string StatusText(const char* what, NTSTATUS status) {
    char text[32];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(status));
    return std::string(what) + " failed (status " + text + ")";
}

void StartHash(Sha256::Impl& impl) {
    const NTSTATUS status = BCryptCreateHash(impl.algorithm, &impl.hash, nullptr, 0, nullptr, 0, 0);
    if (!BCRYPT_SUCCESS(status))
        throw std::runtime_error(StatusText("BCryptCreateHash", status));
}

std::string NameAttribute(PCCERT_CONTEXT certificate, const char* oid) {
    const DWORD length =
        CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(oid), nullptr, 0);
    if (length <= 1)
        return {};
    std::vector<wchar_t> text(length);
    CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(oid), text.data(), length);
    return Utf8FromWide(text.data());
}

Signer SignerOf(PCCERT_CONTEXT certificate) {
    return Signer{NameAttribute(certificate, szOID_COMMON_NAME),
                  NameAttribute(certificate, szOID_ORGANIZATION_NAME)};
}

struct StoreCloser {
    void operator()(void* store) const { CertCloseStore(static_cast<HCERTSTORE>(store), 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct CertificateFreer {
    void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFreer>;

struct ChainFreer {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;

// The first trust error of a chain, in words; empty when there is none
// (revocation that could not be checked does not count).
std::string ChainError(DWORD status) {
    status &= ~(CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION);
    struct Reason {
        DWORD flag;
        const char* text;
    };
    static const Reason kReasons[] = {
        {CERT_TRUST_IS_NOT_TIME_VALID, "a certificate of the signer's chain has expired or is not yet valid"},
        {CERT_TRUST_IS_REVOKED, "a certificate of the signer's chain is revoked"},
        {CERT_TRUST_IS_NOT_SIGNATURE_VALID, "a certificate of the signer's chain has a bad signature"},
        {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, "the signer's certificate is not for code signing"},
        {CERT_TRUST_IS_UNTRUSTED_ROOT, "the signer does not chain to a root that this machine trusts"},
        {CERT_TRUST_IS_PARTIAL_CHAIN, "the signer does not chain to a root that this machine trusts"},
        {CERT_TRUST_IS_CYCLIC, "the signer's chain is cyclic"},
        {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, "an issuer of the signer's chain is no certificate authority"},
    };
    for (const Reason& reason : kReasons)
        if (status & reason.flag)
            return reason.text;
    if (status != 0) {
        char text[64];
        wsprintfA(text, "the signer's chain is not trusted (status 0x%08lX)",
                  static_cast<unsigned long>(status));
        return text;
    }
    return {};
}

// A key's public part as CryptoAPI exports it, without the blob's header
// (which names the key's use, not the key).
std::vector<BYTE> PublicPart(HCRYPTKEY key) {
    DWORD size = 0;
    if (!CryptExportKey(key, 0, PUBLICKEYBLOB, 0, nullptr, &size) || size <= sizeof(BLOBHEADER))
        return {};
    std::vector<BYTE> blob(size);
    if (!CryptExportKey(key, 0, PUBLICKEYBLOB, 0, blob.data(), &size))
        return {};
    blob.resize(size);
    return std::vector<BYTE>(blob.begin() + sizeof(BLOBHEADER), blob.end());
}

// Whether the key that the certificate's key property names is the
// certificate's own.
bool HoldsItsKey(PCCERT_CONTEXT certificate) {
    DWORD size = 0;
    if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size))
        return false;
    std::vector<BYTE> info(size);
    if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, info.data(), &size))
        return false;
    const auto& key = *reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(info.data());
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, key.pwszContainerName, key.pwszProvName, key.dwProvType,
                              key.dwFlags & CRYPT_MACHINE_KEYSET))
        return false;
    bool same = false;
    HCRYPTKEY own = 0;
    HCRYPTKEY stated = 0;
    if ((CryptGetUserKey(provider, AT_KEYEXCHANGE, &own) || CryptGetUserKey(provider, AT_SIGNATURE, &own)) &&
        CryptImportPublicKeyInfo(provider, kEncoding, &certificate->pCertInfo->SubjectPublicKeyInfo,
                                 &stated)) {
        const std::vector<BYTE> ownPart = PublicPart(own);
        same = !ownPart.empty() && ownPart == PublicPart(stated);
    }
    if (stated)
        CryptDestroyKey(stated);
    if (own)
        CryptDestroyKey(own);
    CryptReleaseContext(provider, 0);
    return same;
}

// The key that PFXImportCertStore put into a key container of the default
// RSA provider, which computes no SHA-256: it is moved into a container of
// its own of the provider that does (PROV_RSA_AES), and the certificate is
// pointed there. Both containers are deleted when the object goes, so that
// signing leaves no key behind in the user's profile.
class SigningKey {
public:
    explicit SigningKey(PCCERT_CONTEXT certificate) : certificate(certificate) {
        DWORD size = 0;
        if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size))
            return;
        imported.resize(size);
        if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, imported.data(),
                                               &size))
            imported.clear();
    }
    ~SigningKey() {
        if (!imported.empty())
            Delete(*reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(imported.data()));
        if (moved)
            Delete(aes);
    }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    bool MoveToAesProvider() {
        if (imported.empty())
            return false;
        const auto& from = *reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(imported.data());
        HCRYPTPROV source = 0;
        if (!CryptAcquireContextW(&source, from.pwszContainerName, from.pwszProvName, from.dwProvType,
                                  from.dwFlags & CRYPT_MACHINE_KEYSET))
            return false;
        std::vector<BYTE> blob;
        HCRYPTKEY key = 0;
        DWORD size = 0;
        // The key's kind as the import named it; Wine names both at once.
        DWORD spec = from.dwKeySpec == AT_SIGNATURE ? AT_SIGNATURE : AT_KEYEXCHANGE;
        if (!CryptGetUserKey(source, spec, &key)) {
            spec = spec == AT_SIGNATURE ? AT_KEYEXCHANGE : AT_SIGNATURE;
            if (!CryptGetUserKey(source, spec, &key))
                key = 0;
        }
        bool exported = key && CryptExportKey(key, 0, PRIVATEKEYBLOB, 0, nullptr, &size);
        if (exported) {
            blob.resize(size);
            exported = CryptExportKey(key, 0, PRIVATEKEYBLOB, 0, blob.data(), &size);
        }
        if (key)
            CryptDestroyKey(key);
        CryptReleaseContext(source, 0);
        if (!exported)
            return false;
        // The program's name (an ASCII word), the process, the time and a
        // count: two keys moved within one tick of the clock (signing one
        // package after another) never share a container, which the
        // provider could answer from what it holds of the earlier key.
        static std::atomic<unsigned> moves{0};
        const std::string name = ProductNamesInUse().name + "-sign-" + std::to_string(GetCurrentProcessId()) +
                                 "-" + std::to_string(GetTickCount()) + "-" + std::to_string(++moves);
        container.assign(name.begin(), name.end());
        HCRYPTPROV target = 0;
        if (!CryptAcquireContextW(&target, container.c_str(), MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES,
                                  CRYPT_NEWKEYSET))
            return false;
        aes = CRYPT_KEY_PROV_INFO{};
        aes.pwszContainerName = &container[0];
        aes.pwszProvName = const_cast<wchar_t*>(MS_ENH_RSA_AES_PROV_W);
        aes.dwProvType = PROV_RSA_AES;
        aes.dwKeySpec = spec;
        moved = true;
        HCRYPTKEY copy = 0;
        const bool ok = CryptImportKey(target, blob.data(), size, 0, 0, &copy);
        SecureZeroMemory(blob.data(), blob.size());
        if (copy)
            CryptDestroyKey(copy);
        CryptReleaseContext(target, 0);
        return ok && CertSetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, 0, &aes);
    }

private:
    static void Delete(const CRYPT_KEY_PROV_INFO& key) {
        HCRYPTPROV provider = 0;
        CryptAcquireContextW(&provider, key.pwszContainerName, key.pwszProvName, key.dwProvType,
                             (key.dwFlags & CRYPT_MACHINE_KEYSET) | CRYPT_DELETEKEYSET);
    }

    PCCERT_CONTEXT certificate;
    std::vector<BYTE> imported;
    std::wstring container;
    CRYPT_KEY_PROV_INFO aes{};
    bool moved = false;
};

} // namespace

Sha256::Sha256() : impl(std::make_unique<Impl>()) {
    const NTSTATUS status =
        BCryptOpenAlgorithmProvider(&impl->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (!BCRYPT_SUCCESS(status))
        throw std::runtime_error(StatusText("BCryptOpenAlgorithmProvider(SHA256)", status));
    StartHash(*impl);
}

Sha256::~Sha256() {
    if (impl->hash)
        BCryptDestroyHash(impl->hash);
    BCryptCloseAlgorithmProvider(impl->algorithm, 0);
}

void Sha256::Update(const void* data, std::size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        const NTSTATUS status = BCryptHashData(impl->hash, const_cast<PUCHAR>(bytes), piece, 0);
        if (!BCRYPT_SUCCESS(status))
            throw std::runtime_error(StatusText("BCryptHashData", status));
        bytes += piece;
        size -= piece;
    }
}

Sha256Digest Sha256::Finish() {
    Sha256Digest digest{};
    const NTSTATUS status = BCryptFinishHash(impl->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    BCryptDestroyHash(impl->hash);
    impl->hash = nullptr;
    if (!BCRYPT_SUCCESS(status))
        throw std::runtime_error(StatusText("BCryptFinishHash", status));
    StartHash(*impl);
    return digest;
}

bool HashFile(const std::string& root, const std::string& relative, Sha256Digest& digest, std::uint64_t& size,
              std::string& why, std::string* bytes) {
    const std::string shown = root + relative;
    // The reparse point itself, never what it leads to.
    HANDLE file = CreateFileW((WideFromActive(root) + WidePathFromUtf8(relative)).c_str(), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = shown + " cannot be read: " + LastErrorText();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        GetFileType(file) != FILE_TYPE_DISK) {
        why = shown + " is not a regular file";
        CloseHandle(file);
        return false;
    }
    Sha256 hash;
    size = 0;
    if (bytes)
        bytes->clear();
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            why = shown + " cannot be read: " + LastErrorText();
            CloseHandle(file);
            return false;
        }
        if (got == 0)
            break;
        hash.Update(buffer.data(), got);
        if (bytes)
            bytes->append(buffer.data(), got);
        size += got;
    }
    CloseHandle(file);
    digest = hash.Finish();
    return true;
}

bool SignDetached(const std::string& content, const std::string& pkcs12File, const std::string& passwordFile,
                  std::string& signature, Signer& signer, std::string& why) {
    std::string password;
    if (!ReadPasswordFile(passwordFile, password, why))
        return false;
    std::wstring widePassword;
    for (std::size_t offset = 0; offset < password.size();) {
        std::u16string units;
        AppendUtf16(units, NextUtf8(password, offset));
        widePassword.append(units.begin(), units.end());
    }
    SecureZeroMemory(&password[0], password.size());
    std::string der;
    if (!ReadWholeFile(pkcs12File, der, why))
        return false;
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(der.size()), reinterpret_cast<BYTE*>(&der[0])};
    // The key is exportable only to be moved to a provider that computes
    // SHA-256 (SigningKey); it lives for the time of the signing.
    Store store(PFXImportCertStore(&blob, widePassword.c_str(), CRYPT_EXPORTABLE));
    const std::string importError = store ? std::string() : LastErrorText();
    SecureZeroMemory(&widePassword[0], widePassword.size() * sizeof(wchar_t));
    if (!store) {
        why = pkcs12File + " cannot be opened with the password of " + passwordFile + ": " + importError;
        return false;
    }
    std::vector<Certificate> certificates;
    PCCERT_CONTEXT signing = nullptr;
    for (PCCERT_CONTEXT c = nullptr; (c = CertEnumCertificatesInStore(store.get(), c)) != nullptr;) {
        certificates.emplace_back(CertDuplicateCertificateContext(c));
        DWORD size = 0;
        // Wine marks every certificate of the file with the key: the one
        // whose public key is the key's is the signer's.
        if (!signing && CertGetCertificateContextProperty(c, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size) &&
            HoldsItsKey(c))
            signing = certificates.back().get();
    }
    if (!signing) {
        why = pkcs12File + " holds no certificate with its private key";
        return false;
    }
    SigningKey key(signing);
    if (!key.MoveToAesProvider()) {
        why = "the certificate's key cannot be used for SHA-256: " + LastErrorText();
        return false;
    }
    std::vector<PCCERT_CONTEXT> included;
    for (const Certificate& c : certificates)
        included.push_back(c.get());
    CRYPT_SIGN_MESSAGE_PARA para{};
    para.cbSize = sizeof para;
    para.dwMsgEncodingType = kEncoding;
    para.pSigningCert = signing;
    para.HashAlgorithm.pszObjId = const_cast<char*>(szOID_NIST_sha256);
    para.cMsgCert = static_cast<DWORD>(included.size());
    para.rgpMsgCert = included.data();
    const BYTE* parts[] = {reinterpret_cast<const BYTE*>(content.data())};
    DWORD partSizes[] = {static_cast<DWORD>(content.size())};
    DWORD size = 0;
    if (!CryptSignMessage(&para, TRUE, 1, parts, partSizes, nullptr, &size)) {
        why = "the signature cannot be made: " + LastErrorText();
        return false;
    }
    signature.assign(size, '\0');
    if (!CryptSignMessage(&para, TRUE, 1, parts, partSizes, reinterpret_cast<BYTE*>(&signature[0]), &size)) {
        why = "the signature cannot be made: " + LastErrorText();
        return false;
    }
    signature.resize(size);
    signer = SignerOf(signing);
    return true;
}

bool VerifyDetached(const std::string& content, const std::string& signature, const std::string&,
                    Signer& signer, std::string& why) {
    CRYPT_VERIFY_MESSAGE_PARA para{};
    para.cbSize = sizeof para;
    para.dwMsgAndCertEncodingType = kEncoding;
    const BYTE* parts[] = {reinterpret_cast<const BYTE*>(content.data())};
    DWORD partSizes[] = {static_cast<DWORD>(content.size())};
    PCCERT_CONTEXT rawSigner = nullptr;
    // The signer's certificate is taken from the message itself.
    if (!CryptVerifyDetachedMessageSignature(&para, 0, reinterpret_cast<const BYTE*>(signature.data()),
                                             static_cast<DWORD>(signature.size()), 1, parts, partSizes,
                                             &rawSigner)) {
        const DWORD code = GetLastError();
        why = code == static_cast<DWORD>(NTE_BAD_SIGNATURE) || code == static_cast<DWORD>(CRYPT_E_HASH_VALUE)
                  ? "the signature does not match the signed bytes (they were changed after signing)"
                  : "the signature cannot be checked: " + LastErrorText();
        return false;
    }
    Certificate signing(rawSigner);
    // The certificates that came with the message: the intermediates.
    Store included(CryptGetMessageCertificates(kEncoding, 0, 0,
                                               reinterpret_cast<const BYTE*>(signature.data()),
                                               static_cast<DWORD>(signature.size())));
    if (!included) {
        why = "the signature's certificates cannot be read: " + LastErrorText();
        return false;
    }
    char* usages[] = {const_cast<char*>(szOID_PKIX_KP_CODE_SIGNING)};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT rawChain = nullptr;
    // The machine's roots; revocation of every certificate but the root,
    // from the network where needed.
    if (!CertGetCertificateChain(HCCE_LOCAL_MACHINE, signing.get(), nullptr, included.get(), &chainPara,
                                 CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT, nullptr, &rawChain)) {
        why = "the signer's chain cannot be built: " + LastErrorText();
        return false;
    }
    Chain chain(rawChain);
    why = ChainError(chain->TrustStatus.dwErrorStatus);
    if (!why.empty())
        return false;
    CERT_CHAIN_POLICY_PARA policyPara{};
    policyPara.cbSize = sizeof policyPara;
    // Revocation that cannot be checked (no list, offline) does not fail;
    // a certificate found revoked does.
    policyPara.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    CERT_CHAIN_POLICY_STATUS policyStatus{};
    policyStatus.cbSize = sizeof policyStatus;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain.get(), &policyPara, &policyStatus)) {
        why = "the signer's chain cannot be checked: " + LastErrorText();
        return false;
    }
    if (policyStatus.dwError != 0) {
        SetLastError(policyStatus.dwError);
        why = "the signer is not trusted: " + LastErrorText();
        return false;
    }
    signer = SignerOf(signing.get());
    return true;
}

} // namespace platform
