// What only POSIX has: links and FIFOs in a package folder, and the
// trusted-signers file that root takes only when no one else could change it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/signing/PackageSignature.h"
#include "platform/Files.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::WriteFile;

// QUARNEL_TEST_CERTIFICATES has no trailing separator to rely on, so one is put in here.
std::string Certificate(const std::string& name) {
    return std::string(QUARNEL_TEST_CERTIFICATES) + "/" + name;
}

// Builds and signs a package with one module three folders down, which gives the cases a file, a
// folder and signature files to swap. ASSERT_TRUE leaves only this function, not the test that
// called it.
void MakePackage(const TempFolder& folder) {
    WriteFile(folder / "Install.INI", "[Install]\r\nVersion=1.00\r\n");
    WriteFile(folder / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "module bytes");
    platform::Signer signer;
    std::string why;
    ASSERT_TRUE(SignPackage(folder.path(), Certificate("signer.p12"), Certificate("password"), signer, why))
        << why;
}

TEST(PackageSignaturePosix, LinksAndFifosFailNamed) {
    // `change` gets the signed package first and a spare folder second; `named` has to occur in
    // the reason that VerifyPackage gives.
    struct Case {
        const char* what;
        void (*change)(const TempFolder&, const TempFolder&);
        const char* named;
    };
    const Case cases[] = {
        {"a link in place of a module, to the same bytes",
         [](const TempFolder& f, const TempFolder& elsewhere) {
             // The link leads to the very bytes that were signed, so comparing contents would show
             // no difference: the link itself has to be what fails.
             WriteFile(elsewhere / "ZORVA.dlm", "module bytes");
             fs::remove(f / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm");
             fs::create_symlink(elsewhere / "ZORVA.dlm", f / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm");
         },
         "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm is a link"},
        {"a link in place of a folder",
         [](const TempFolder& f, const TempFolder& elsewhere) {
             // A rename works only within one file system, so both temporary folders have to be on
             // the same one.
             fs::rename(f / "SRC/Tavorin/Protocol", elsewhere / "Protocol");
             fs::create_symlink(elsewhere / "Protocol", f / "SRC/Tavorin/Protocol");
         },
         "SRC/Tavorin/Protocol is a link"},
        {"a FIFO beside the files",
         [](const TempFolder& f, const TempFolder&) { ASSERT_EQ(mkfifo((f / "SRC/fifo").c_str(), 0600), 0); },
         "SRC/fifo is not a regular file"},
        // Something is there, so the package is not taken for an unsigned one.
        {"the manifest and its signature as links to nothing",
         [](const TempFolder& f, const TempFolder& elsewhere) {
             for (const char* name : {kManifestName, kSignatureName}) {
                 fs::remove(f / name);
                 // An existence test that follows links would report both names as absent.
                 fs::create_symlink(elsewhere / "none", f / name);
             }
         },
         kManifestName},
    };
    for (const Case& c : cases) {
        // New folders for each case, so that no change carries over to the next.
        TempFolder folder;
        TempFolder elsewhere;
        MakePackage(folder);
        c.change(folder, elsewhere);
        const PackageSignature signature = VerifyPackage(folder.path(), Certificate("ca.pem"));
        EXPECT_EQ(signature.state, PackageSignature::State::Failed) << c.what;
        EXPECT_NE(signature.why.find(c.named), std::string::npos) << c.what << ": " << signature.why;
    }
}

TEST(PackageSignaturePosix, RootTakesNoTrustedSignersFileThatOthersCouldChange) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the walk applies to root only";
    TempFolder folder;
    MakePackage(folder);
    TempFolder trust;
    // A copy, so that its mode can change without touching the shared certificate.
    fs::copy_file(Certificate("ca.pem"), trust / "trusted.pem");
    ASSERT_EQ(chmod((trust / "trusted.pem").c_str(), 0644), 0);
    EXPECT_EQ(VerifyPackage(folder.path(), trust / "trusted.pem").state, PackageSignature::State::Verified);
    // Only the mode differs from the check that passed above, so the failure can come from nothing
    // but the write permission for group and others.
    ASSERT_EQ(chmod((trust / "trusted.pem").c_str(), 0666), 0);
    const PackageSignature signature = VerifyPackage(folder.path(), trust / "trusted.pem");
    EXPECT_EQ(signature.state, PackageSignature::State::Failed);
    EXPECT_NE(signature.why.find("trusted signers' file"), std::string::npos) << signature.why;
    // Relative: not taken either.
    EXPECT_EQ(VerifyPackage(folder.path(), "trusted.pem").state, PackageSignature::State::Failed);
}

} // namespace

namespace {

// The private copy that the rebuild tool reads: the bytes, the user's own,
// readable and writable by no one else, whatever the umask.
TEST(PrivateFile, TheBytesForThisUserAlone) {
    // With the umask at 0 the system takes no permission bits away, so the 0600 checked below has
    // to come from WritePrivateFile itself. The old mask is put back before the first assertion,
    // which could otherwise leave the test early with the mask still 0.
    const mode_t mask = umask(0);
    std::string path;
    std::string why;
    const bool written = platform::WritePrivateFile("ZORVA\r\n", "list-", ".txt", path, why);
    umask(mask);
    ASSERT_TRUE(written) << why;
    // lstat looks at the name itself: a link to a regular file would fail S_ISREG.
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask 07777 also covers the setuid, setgid and sticky bits, so none of them may be set.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(testsupport::ReadFile(path), "ZORVA\r\n");
    EXPECT_EQ(path.rfind(".txt"), path.size() - 4);
    // A second one is another file.
    std::string second;
    // Same prefix and suffix as before, so the names must differ in the part between; empty text
    // is accepted too.
    ASSERT_TRUE(platform::WritePrivateFile("", "list-", ".txt", second, why)) << why;
    EXPECT_NE(second, path);
    EXPECT_TRUE(platform::RemoveFile(path));
    EXPECT_TRUE(platform::RemoveFile(second));
}

} // namespace
