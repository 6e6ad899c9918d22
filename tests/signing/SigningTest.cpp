// Digests, detached signatures, the manifest's format, and package folders
// signed and then changed, with the throwaway certificates of
// make-certificates (QUARNEL_TEST_CERTIFICATES).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "HashBeside.h"
#include "TrustedAuthority.h"
#include "installer/signing/Manifest.h"
#include "installer/signing/PackageSignature.h"
#include "platform/CompareFiles.h"
#include "platform/Crypto.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

std::string Certificate(const std::string& name) {
    return TempFolder::Native(std::string(QUARNEL_TEST_CERTIFICATES) + "/" + name);
}

class SigningEnvironment : public ::testing::Environment {
public:
    // GoogleTest calls SetUp once, before the first test runs, so no test has to register the
    // authority itself, and running a single test by filter works too.
    void SetUp() override { TrustTestAuthority(Certificate("ca.pem")); }
};
// Registration has to happen before RUN_ALL_TESTS, and a namespace-scope initialiser does that
// without a main of its own. GoogleTest takes ownership of the object and deletes it, so nothing
// here may do so. The pointer is kept only to give the call a place to stand.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SigningEnvironment);

TEST(Sha256, KnownDigestsWholeAndInPieces) {
    // The two literal digests tie Sha256Of to fixed values. The tests further down use Sha256Of
    // itself as their reference, so they show only that the other ways of hashing agree with it.
    EXPECT_EQ(platform::HexDigest(platform::Sha256Of("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(platform::HexDigest(platform::Sha256Of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The same stream fed in uneven pieces, twice over one object.
    const std::string text(100000, 'a');
    // One object serves both rounds, so Finish has to leave it ready for a new stream; state left
    // from round one would spoil the second digest. Pieces of 777 bytes do not fit SHA-256's
    // 64-byte blocks (777 = 12 * 64 + 9), so blocks are split across calls. The 100000 bytes make
    // 128 full pieces and a last one of 544.
    platform::Sha256 digest;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t at = 0; at < text.size(); at += 777)
            digest.Update(text.data() + at, std::min<std::size_t>(777, text.size() - at));
        EXPECT_EQ(digest.Finish(), platform::Sha256Of(text));
    }
}

// Hands `text` to `hash` in pieces of at most `chunk` bytes, as a reader
// fills its buffers.
void HandInPieces(platform::HashBeside& hash, const std::string& text, std::size_t chunk) {
    // Buffer() is asked for again before each piece, so the loop never relies on the pointer
    // staying the same after Hand(). The chunk must not exceed the one the HashBeside was built
    // with, or the copy would overrun its buffer. With a chunk of 4096, a text of 4097 bytes is
    // handed over as 4096 and 1; a text of length 0 hands over nothing.
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        const std::size_t count = std::min(chunk, text.size() - at);
        std::memcpy(hash.Buffer(), text.data() + at, count);
        hash.Hand(count);
    }
}

// Makes bytes that depend on both position and seed. Without the i / 251 term the pattern would
// repeat every 256 bytes, so all full chunks of 4096 would be alike and a swapped or repeated
// chunk would leave the digest unchanged. With seed 0, byte 0 is 0 but byte 256 is (33536 + 1) &
// 0xff = 1.
std::string PatternText(std::size_t size, unsigned seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xff);
    return text;
}

TEST(HashBeside, DigestOfEveryLengthOnTheWorkerAndWithout) {
    constexpr std::size_t kChunk = 4096;
    // The lengths sit on and around a chunk border: no piece at all, a lone byte, one less than a
    // chunk, exactly one, one more, a whole number of chunks, and many chunks with a short tail
    // (163857 bytes).
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk, 40 * kChunk + 17}) {
        SCOPED_TRACE(size);
        const std::string text = PatternText(size, static_cast<unsigned>(size));
        // Expected larger than it is (a file that shrank), as large, smaller.
        for (std::uint64_t expected :
             {std::uint64_t{size} + 10 * kChunk, std::uint64_t{size}, std::uint64_t{0}}) {
            // The expected size is only a forecast and must not reach the result. For a text of
            // 4097 bytes the three runs announce 45057, 4097 and 0, and each must still report a
            // size of 4097 and the same digest.
            platform::HashBeside hash(kChunk, expected);
            HandInPieces(hash, text, kChunk);
            EXPECT_EQ(hash.Size(), size);
            EXPECT_EQ(hash.Finish(), platform::Sha256Of(text));
        }
    }
}

TEST(HashBeside, AbandonedReadingEndsItsWorkerAndKeepsTheReason) {
    constexpr std::size_t kChunk = 64 * 1024;
    const std::string text = PatternText(50 * kChunk, 3);
    {
        // The inner block destroys this object without a call to Finish, while seven full pieces
        // and one of 5 bytes have been handed over. The destructor has to end the work on its own;
        // if it waited for the rest of the announced size, the test would hang here.
        platform::HashBeside abandoned(kChunk, text.size());
        HandInPieces(abandoned, text.substr(0, 7 * kChunk + 5), kChunk);
        errno = EIO; // the reason the reading stopped, which the caller reports
    }
    // This must stay the first statement after the block: any library call in between could set
    // errno and hide whether the destructor kept it.
    EXPECT_EQ(errno, EIO);
    // A new object with four times the chunk size shows that nothing of the abandoned one carries
    // over. The 50 * 64 KiB arrive as twelve full pieces of 256 KiB and a half one.
    platform::HashBeside next(4 * kChunk, text.size());
    HandInPieces(next, text, 4 * kChunk);
    EXPECT_EQ(next.Finish(), platform::Sha256Of(text));
}

TEST(HashBeside, ThreadsHashApart) {
    std::vector<std::string> texts;
    // Each text has its own length (300000, 304099, 308198, 312297) and its own seed, so a digest
    // that mixed in another thread's bytes could not match by chance of equal input.
    for (unsigned k = 0; k < 4; ++k)
        texts.push_back(PatternText(300000 + k * 4099, k));
    std::vector<platform::Sha256Digest> digests(texts.size());
    std::vector<std::thread> readers;
    // No lock is needed: digests has its full size before the first thread starts, each thread
    // writes only its own element, and the texts are only read. The index is captured by value
    // because the loop goes on changing k while the threads run.
    for (std::size_t k = 0; k < texts.size(); ++k)
        readers.emplace_back([&, k] {
            for (int round = 0; round < 20; ++round) {
                platform::HashBeside hash(8192, texts[k].size());
                HandInPieces(hash, texts[k], 8192);
                digests[k] = hash.Finish();
            }
        });
    // All threads are joined before a digest is looked at; the join is what makes their writes
    // visible here, and it keeps the assertions on the main thread.
    for (std::thread& reader : readers)
        reader.join();
    for (std::size_t k = 0; k < texts.size(); ++k)
        EXPECT_EQ(digests[k], platform::Sha256Of(texts[k]));
}

TEST(Manifest, WrittenSortedByBytesAndReadBack) {
    // The entries are given out of order on purpose, since sorting is FormatManifest's work. After
    // the shared "SRC/" the deciding bytes are 'B' (0x42), 'b' (0x62) and 0xC3. They must be
    // compared as unsigned: as a signed char, 0xC3 would be negative and come first.
    std::vector<ManifestEntry> entries = {
        {"SRC/b.txt", 3, platform::Sha256Of("bbb")},
        {"Install.INI", 0, platform::Sha256Of("")},
        {"SRC/B.txt", 1, platform::Sha256Of("B")},
        {"SRC/\xc3\xa9t\xc3\xa9.txt", 2, platform::Sha256Of("ee")},
    };
    const std::string text = FormatManifest(entries);
    EXPECT_EQ(text.substr(0, 19), "Quarnel-Manifest 1\n");
    std::vector<ManifestEntry> read;
    std::string why;
    ASSERT_TRUE(ParseManifest(text, read, why)) << why;
    ASSERT_EQ(read.size(), 4u);
    // Upper case before lower case, and a UTF-8 name after both: bytes, not letters.
    EXPECT_EQ(read[0].path, "Install.INI");
    EXPECT_EQ(read[1].path, "SRC/B.txt");
    EXPECT_EQ(read[2].path, "SRC/b.txt");
    EXPECT_EQ(read[3].path, "SRC/\xc3\xa9t\xc3\xa9.txt");
    EXPECT_EQ(read[2].size, 3u);
    EXPECT_EQ(read[2].digest, platform::Sha256Of("bbb"));
    // Writing what was read gives the same bytes again, so one list of entries has exactly one
    // text. That matters because the signature covers the text and not the entries.
    EXPECT_EQ(FormatManifest(read), text);
}

TEST(Manifest, StrictReader) {
    const std::string hex = platform::HexDigest(platform::Sha256Of("x"));
    const std::string first = "Quarnel-Manifest 1\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // The form to keep is 64 lower-case hex digits, one blank, a decimal size, one blank, a
    // relative path with '/' and a line feed. The cases depart from it or from the header line.
    // The size that is too large has 20 digits and lies above 18446744073709551615, the largest
    // 64-bit value. The last pairs show that paths must rise strictly, so an equal neighbour is
    // refused like a smaller one.
    const Case cases[] = {
        {"empty", ""},
        {"another version", "Quarnel-Manifest 2\n"},
        {"a byte-order mark", "\xef\xbb\xbf" + first},
        {"CR LF", "Quarnel-Manifest 1\r\n"},
        {"no last line end", first + hex + " 1 a"},
        {"upper-case hex", first + std::string(64, 'A') + " 1 a\n"},
        {"short digest", first + hex.substr(1) + " 1 a\n"},
        {"leading zero", first + hex + " 01 a\n"},
        {"negative size", first + hex + " -1 a\n"},
        {"size too large", first + hex + " 99999999999999999999 a\n"},
        {"two blanks", first + hex + "  1 a\n"},
        {"no path", first + hex + " 1 \n"},
        {"absolute path", first + hex + " 1 /a\n"},
        {"dot-dot", first + hex + " 1 SRC/../a\n"},
        {"dot", first + hex + " 1 ./a\n"},
        {"empty name", first + hex + " 1 SRC//a\n"},
        {"trailing slash", first + hex + " 1 SRC/\n"},
        {"backslash", first + hex + " 1 SRC\\a\n"},
        {"tab in the path", first + hex + " 1 a\tb\n"},
        {"itself", first + hex + " 1 Quarnel.manifest\n"},
        {"its signature", first + hex + " 1 Quarnel.manifest.p7s\n"},
        {"out of order", first + hex + " 1 b\n" + hex + " 1 a\n"},
        {"twice", first + hex + " 1 a\n" + hex + " 1 a\n"},
        {"not UTF-8", first + hex + " 1 \xff\n"},
        {"an empty line", first + "\n"},
    };
    for (const Case& c : cases) {
        std::vector<ManifestEntry> entries;
        // Declared inside the loop so that each refusal has to give its own reason; one left from
        // an earlier case would otherwise satisfy the check below.
        std::string why;
        EXPECT_FALSE(ParseManifest(c.text, entries, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    std::vector<ManifestEntry> entries;
    std::string why;
    // The header alone is a valid manifest without entries. The line after it marks the other edge
    // of the leading-zero rule: a size of "0" is accepted although "01" is not.
    EXPECT_TRUE(ParseManifest(first, entries, why)) << why;
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(ParseManifest(first + hex + " 0 a\n", entries, why)) << why;
}

TEST(DetachedSignature, SignedBytesVerifyWithTheSignerNamed) {
    std::string signature;
    platform::Signer made;
    std::string why;
    ASSERT_TRUE(platform::SignDetached("the signed bytes\n", Certificate("signer.p12"),
                                       Certificate("password"), signature, made, why))
        << why;
    EXPECT_EQ(made.commonName, "Quarnel signer");
    EXPECT_EQ(made.organisation, "Quarnel Test Makers");
    // A second Signer, apart from the one SignDetached filled, so the names checked next can only
    // have come out of the signature.
    platform::Signer signer;
    ASSERT_TRUE(platform::VerifyDetached("the signed bytes\n", signature, Certificate("ca.pem"), signer, why))
        << why;
    EXPECT_EQ(signer.commonName, "Quarnel signer");
    EXPECT_EQ(signer.organisation, "Quarnel Test Makers");

    // One byte of the content, one byte of the signature.
    EXPECT_FALSE(
        platform::VerifyDetached("the signed bytes.", signature, Certificate("ca.pem"), signer, why));
    std::string changed = signature;
    // Flipping one bit near the end keeps the signature's length and its opening bytes, unlike the
    // "not DER" text below, which is no signature structure at all.
    changed[changed.size() - 10] ^= 1;
    EXPECT_FALSE(platform::VerifyDetached("the signed bytes\n", changed, Certificate("ca.pem"), signer, why));
    EXPECT_FALSE(
        platform::VerifyDetached("the signed bytes\n", "not DER", Certificate("ca.pem"), signer, why));
}

TEST(DetachedSignature, SignersThatAreNotTrusted) {
    struct Case {
        const char* certificate;
        // Only a fragment is compared because the wording differs between systems; "xpire" matches
        // "Expired" as well as "expired".
        const char* reason; // a word the reason must hold, on either system
    };
    const Case cases[] = {
        {"stranger.p12", "trust"},
        {"expired.p12", "xpire"},
        {"email.p12", "code signing"},
    };
    for (const Case& c : cases) {
        std::string signature;
        platform::Signer made;
        std::string why;
        // Signing has to succeed with each of these certificates: it does not judge them, and only
        // verification refuses. The reason is cleared afterwards so that the word searched for
        // comes from VerifyDetached.
        ASSERT_TRUE(platform::SignDetached("bytes", Certificate(c.certificate), Certificate("password"),
                                           signature, made, why))
            << c.certificate << ": " << why;
        platform::Signer signer;
        why.clear();
        EXPECT_FALSE(platform::VerifyDetached("bytes", signature, Certificate("ca.pem"), signer, why))
            << c.certificate;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.certificate << ": " << why;
    }
}

TEST(DetachedSignature, WrongPasswordOrNoCertificate) {
    TempFolder folder;
    WriteFile(folder / "wrong", "not the password\n");
    std::string signature;
    platform::Signer made;
    std::string why;
    EXPECT_FALSE(
        platform::SignDetached("x", Certificate("signer.p12"), folder / "wrong", signature, made, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(
        platform::SignDetached("x", Certificate("ca.pem"), Certificate("password"), signature, made, why));
    EXPECT_FALSE(
        platform::SignDetached("x", folder / "missing.p12", Certificate("password"), signature, made, why));
    // The password is never part of what is said.
    const std::string password = ReadFile(Certificate("password")).value_or("?");
    // Looking for the first 16 characters instead of the whole file also catches a longer password
    // quoted without its line end or cut short.
    EXPECT_EQ(why.find(password.substr(0, 16)), std::string::npos);
}

// A small package: the program, the settings files, a tree below SRC.
struct SignedPackage {
    // All files are written before SignPackage runs, since the manifest records what the folder
    // holds at that moment; a test then makes its change afterwards. EXPECT_TRUE is used because
    // GoogleTest's ASSERT macros return from the function, which a constructor does not allow.
    SignedPackage() {
        WriteFile(folder / "quarnel", "program bytes");
        WriteFile(folder / "Install.INI", "[Install]\r\nVersion=1.00\r\n");
        WriteFile(folder / "InstallList.txt", "ZORVA\r\n");
        WriteFile(folder / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "module bytes");
        WriteFile(folder / "SRC/Tavorin/readme.txt", "read me");
        platform::Signer signer;
        std::string why;
        EXPECT_TRUE(
            SignPackage(folder.path(), Certificate("signer.p12"), Certificate("password"), signer, why))
            << why;
    }
    PackageSignature Verify() const { return VerifyPackage(folder.path(), Certificate("ca.pem")); }
    TempFolder folder;
};

TEST(PackageSignatureTest, ASignedPackageVerifies) {
    SignedPackage package;
    const PackageSignature signature = package.Verify();
    ASSERT_EQ(signature.state, PackageSignature::State::Verified) << signature.why;
    EXPECT_EQ(SignerText(signature), "Quarnel signer, Quarnel Test Makers");
    EXPECT_EQ(signature.manifestDigest,
              platform::HexDigest(platform::Sha256Of(ReadFile(package.folder / kManifestName).value_or(""))));
    std::vector<std::string> paths;
    for (const ManifestEntry& entry : signature.entries)
        paths.push_back(entry.path);
    // The manifest and its signature are not among their own entries. "quarnel" comes last because
    // a lower-case 'q' sorts after the capitals 'I' and 'S'.
    EXPECT_EQ(paths, (std::vector<std::string>{"Install.INI", "InstallList.txt",
                                               "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm",
                                               "SRC/Tavorin/readme.txt", "quarnel"}));
}

TEST(PackageSignatureTest, EveryChangeFailsNamingTheFile) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing and get the folder as
        // their argument.
        void (*change)(const TempFolder&);
        const char* named;
    };
    const Case cases[] = {
        {"a byte of a module",
         [](const TempFolder& f) { WriteFile(f / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "module bytez"); },
         "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm"},
        {"a byte of Install.INI",
         [](const TempFolder& f) { WriteFile(f / "Install.INI", "[Install]\r\nVersion=2.00\r\n"); },
         "Install.INI"},
        {"a byte of InstallList.txt",
         [](const TempFolder& f) { WriteFile(f / "InstallList.txt", "ZORVB\r\n"); }, "InstallList.txt"},
        {"a file resized", [](const TempFolder& f) { WriteFile(f / "SRC/Tavorin/readme.txt", "read me!"); },
         "SRC/Tavorin/readme.txt"},
        {"an extra file below SRC", [](const TempFolder& f) { WriteFile(f / "SRC/Tavorin/extra.dlm", "x"); },
         "SRC/Tavorin/extra.dlm"},
        {"an extra settings file", [](const TempFolder& f) { WriteFile(f / "Extend.INI", "[Extend]\r\n"); },
         "Extend.INI"},
        {"a missing file", [](const TempFolder& f) { fs::remove(f / "SRC/Tavorin/readme.txt"); },
         "SRC/Tavorin/readme.txt"},
        {"the manifest edited after signing",
         [](const TempFolder& f) {
             std::string text = ReadFile(f / kManifestName).value_or("");
             // The last byte is the line feed, so size() - 2 is the last letter of the last path:
             // "quarnel" becomes "quarnem". The text still has the form and order of a manifest,
             // which leaves the signature to notice the change.
             text[text.size() - 2] ^= 1;
             WriteFile(f / kManifestName, text);
         },
         ""},
        {"the signature missing", [](const TempFolder& f) { fs::remove(f / kSignatureName); },
         kSignatureName},
        {"the manifest missing", [](const TempFolder& f) { fs::remove(f / kManifestName); }, kManifestName},
    };
    for (const Case& c : cases) {
        // A fresh signed package for each case keeps the changes apart. Replacements such as
        // "module bytez" keep the length of the original, so only the digest can tell; "read me!"
        // differs in size already.
        SignedPackage package;
        c.change(package.folder);
        const PackageSignature signature = package.Verify();
        EXPECT_EQ(signature.state, PackageSignature::State::Failed) << c.what;
        EXPECT_NE(signature.why.find(c.named), std::string::npos) << c.what << ": " << signature.why;
    }
}

TEST(PackageSignatureTest, TheRootFilesAloneAreHashedForACopy) {
    // Every change but other bytes of a file's size below the root fails as
    // before; those bytes are the copy's to find.
    struct Case {
        const char* what;
        const char* path;
        const char* bytes;
        bool verifies;
    };
    const Case cases[] = {
        {"a byte of a module", "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "module bytez", true},
        {"a module resized", "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "module bytes!", false},
        {"a byte of Install.INI", "Install.INI", "[Install]\r\nVersion=2.00\r\n", false},
        {"a byte of InstallList.txt", "InstallList.txt", "ZORVB\r\n", false},
        {"a byte of the running program", "quarnel", "program bytez", true},
        {"an extra file below SRC", "SRC/Tavorin/extra.dlm", "x", false},
    };
    for (const Case& c : cases) {
        SignedPackage package;
        WriteFile(package.folder / c.path, c.bytes);
        // The last argument names the running program. It lies in the root, but its bytes are left
        // out of the hashing, so "program bytez" verifies while a changed Install.INI of equal
        // length does not. "module bytes!" fails without hashing, as 13 bytes stand where the
        // manifest says 12.
        const PackageSignature signature =
            VerifyPackage(package.folder.path(), Certificate("ca.pem"), PackageHashing::RootFiles, "quarnel");
        if (c.verifies) {
            EXPECT_EQ(signature.state, PackageSignature::State::Verified) << c.what << ": " << signature.why;
        } else {
            EXPECT_EQ(signature.state, PackageSignature::State::Failed) << c.what;
            EXPECT_NE(signature.why.find(c.path), std::string::npos) << c.what << ": " << signature.why;
        }
    }
    // What was hashed is kept for its readers; the program is not read.
    SignedPackage package;
    const PackageSignature signature =
        VerifyPackage(package.folder.path(), Certificate("ca.pem"), PackageHashing::RootFiles, "quarnel");
    ASSERT_EQ(signature.state, PackageSignature::State::Verified) << signature.why;
    // The map is keyed by manifest path and holds the raw bytes, CR LF included, so a reader can
    // use exactly what was verified without opening the file again.
    EXPECT_EQ(signature.rootFiles, (std::map<std::string, std::string>{
                                       {"Install.INI", "[Install]\r\nVersion=1.00\r\n"},
                                       {"InstallList.txt", "ZORVA\r\n"},
                                   }));
}

TEST(PackageSignatureTest, UnsignedWhenNeitherFileIsThere) {
    TempFolder folder;
    WriteFile(folder / "Install.INI", "[Install]\r\n");
    // Unsigned needs both files to be absent. With just one of them gone the state is Failed, as
    // the cases with a missing signature or manifest show.
    EXPECT_EQ(VerifyPackage(folder.path(), Certificate("ca.pem")).state, PackageSignature::State::Unsigned);
    EXPECT_EQ(SignerText(VerifyPackage(folder.path(), Certificate("ca.pem"))), "not signed");
}

TEST(CopySourceCheck, BytesOtherThanTheCheckedOnesNeverGetTheName) {
    TempFolder folder;
    WriteFile(folder / "source.dlm", "new bytes");
    WriteFile(folder / "other.dlm", "other");
    WriteFile(folder / "target.dlm", "old bytes");
    platform::ExpectedSource expected;
    expected.kind = platform::ExpectedSource::Kind::Expected;
    expected.digest = platform::Sha256Of("new bytes");
    expected.size = 9;
    const std::string source = folder / "source.dlm";
    const std::string other = folder / "other.dlm";
    // The check holds references to expected, source and other, which are locals of this test, so
    // it has to be taken out again before they go. It answers in three ways: the source has
    // expected bytes, the other file is unlisted, and any further path is left unchecked.
    platform::SetCopySourceCheck([&](const std::string& path) {
        if (path == source)
            return expected;
        platform::ExpectedSource unlisted;
        unlisted.kind = path == other ? platform::ExpectedSource::Kind::Unlisted
                                      : platform::ExpectedSource::Kind::Unchecked;
        return unlisted;
    });
    EXPECT_TRUE(platform::CopyFileOverwrite(source, folder / "target.dlm"));
    EXPECT_EQ(ReadFile(folder / "target.dlm"), "new bytes");

    // The same size, other bytes: the destination keeps what it held.
    WriteFile(folder / "target.dlm", "old bytes");
    // "NEW BYTES" has the expected 9 bytes, so the size agrees and only the digest can refuse it.
    // The copy may not touch the destination before that is known, which the old content proves.
    WriteFile(source, "NEW BYTES");
    EXPECT_FALSE(platform::CopyFileOverwrite(source, folder / "target.dlm"));
    EXPECT_NE(platform::LastErrorText().find("not the ones that were checked"), std::string::npos);
    EXPECT_EQ(ReadFile(folder / "target.dlm"), "old bytes");
    // Another size.
    WriteFile(source, "new bytes!");
    EXPECT_FALSE(platform::CopyFileOverwrite(source, folder / "target.dlm"));
    EXPECT_EQ(ReadFile(folder / "target.dlm"), "old bytes");
    // Not checked at all but among the checked: not copied.
    EXPECT_FALSE(platform::CopyFileOverwrite(other, folder / "fresh.dlm"));
    EXPECT_FALSE(fs::exists(folder / "fresh.dlm"));
    // The same through a guarded folder.
    platform::GuardedFolder guarded;
    ASSERT_TRUE(guarded.OpenRoot(folder.path()));
    // The source still holds the 10 bytes of "new bytes!" here, so the guarded copy has the same
    // cause to refuse. The destination is named relative to the folder opened as root.
    EXPECT_FALSE(guarded.CopyFileInto(source, "target.dlm"));
    EXPECT_EQ(ReadFile(folder / "target.dlm"), "old bytes");
    // Nothing of the temporary copies is left.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        (void)entry;
        ++files;
    }
    // The three are source.dlm, other.dlm and target.dlm. A fourth would be a leftover of one of
    // the refused copies.
    EXPECT_EQ(files, 3u);

    // Removing the check lets through the very source that was refused above, which shows that the
    // check alone stood in the way. It also drops the references to this test's locals.
    platform::SetCopySourceCheck(nullptr);
    EXPECT_TRUE(platform::CopyFileOverwrite(source, folder / "target.dlm"));
    EXPECT_EQ(ReadFile(folder / "target.dlm"), "new bytes!");
}

TEST(CopySourceCheck, AnUpToDateDestinationIsSameOnlyForTheCheckedBytes) {
    TempFolder folder;
    const std::string source = folder / "source.dlm";
    const std::string destination = folder / "destination.dlm";
    // The destination equal to the source, byte for byte and in time.
    const auto equalPair = [&](const std::string& bytes) {
        WriteFile(source, bytes);
        ASSERT_TRUE(platform::CopyFileOverwrite(source, destination));
    };
    struct Case {
        const char* what;
        platform::ExpectedSource::Kind kind;
        std::string checked; // the bytes the check expects
        platform::FileComparison was;
    };
    const std::string bytes(200000, 'm'); // more than one read
    std::string other = bytes;
    other[150000] = 'M';
    // Source and destination are equal in every case; only the check's answer varies. An unlisted
    // file is Older although its digest would match, and an unchecked one is Same although its
    // digest would not, so the kind is decided before the digest counts. Older is the answer that
    // leads a caller to copy, and the copy then reports the mismatch.
    const Case cases[] = {
        {"the checked bytes", platform::ExpectedSource::Kind::Expected, bytes,
         platform::FileComparison::Same},
        {"other bytes of the size", platform::ExpectedSource::Kind::Expected, other,
         platform::FileComparison::Older},
        {"another size", platform::ExpectedSource::Kind::Expected, bytes + "!",
         platform::FileComparison::Older},
        {"not among the checked", platform::ExpectedSource::Kind::Unlisted, bytes,
         platform::FileComparison::Older},
        {"not checked", platform::ExpectedSource::Kind::Unchecked, other, platform::FileComparison::Same},
    };
    for (const Case& c : cases) {
        equalPair(bytes);
        platform::ExpectedSource expected;
        expected.kind = c.kind;
        expected.digest = platform::Sha256Of(c.checked);
        expected.size = c.checked.size();
        // The lambda refers to expected, which lives for one pass of the loop, so the check is
        // removed at the end of each pass. That also lets equalPair prepare the next case freely.
        platform::SetCopySourceCheck(
            [&](const std::string& path) { return path == source ? expected : platform::ExpectedSource{}; });
        EXPECT_EQ(platform::CompareFiles(source, destination), c.was) << c.what;
        // What is not Same is copied: and that copy fails, the destination kept.
        if (c.was != platform::FileComparison::Same) {
            EXPECT_FALSE(platform::CopyFileOverwrite(source, destination)) << c.what;
            EXPECT_EQ(ReadFile(destination), bytes) << c.what;
        }
        platform::SetCopySourceCheck(nullptr);
    }
}

} // namespace
