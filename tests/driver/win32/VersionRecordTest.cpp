// The version record of ZORVA.dlm, read back from the built module as
// Windows shows it in the file's properties.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Turns each char into one wchar_t without any code-page conversion, so the module path has to be
// plain ASCII.
std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

TEST(ZorvaVersionRecord, SaysVersionOneInJapanese) {
    const std::wstring path = Widen(ZORVA_MODULE_PATH);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version record, error " << GetLastError();
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

    // The pointers that VerQueryValueW hands back here and below lead into `data`. Nothing is
    // freed, and `data` must stay unchanged while they are in use.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word is the major and the low word the minor number, so 0x00010000 reads 1.0, and
    // the zero LS half makes it 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes. One language and code-page pair is two WORDs, so 4 bytes are needed
    // before translation[1] can be read below.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 1041);

    struct Entry {
        const wchar_t* key;
        std::wstring value;
    };
    const std::wstring description = L"ZORVA \u30C0\u30A4\u30CA\u30DF\u30C3\u30AF \u30EA\u30F3\u30AF "
                                     L"\u30E9\u30A4\u30D6\u30E9\u30EA";
    const Entry entries[] = {
        {L"FileVersion", L"1, 0, 0, 0"},   {L"ProductVersion", L"1, 0, 0, 0"},
        {L"InternalName", L"ZORVA"},       {L"OriginalFilename", L"ZORVA.dll"},
        {L"FileDescription", description}, {L"ProductName", description},
    };
    wchar_t block[32];
    // The string table is named by language and code page in four hex digits each, and 1041 gives
    // 0411. The result is 25 characters plus the terminator, which fits in 32.
    swprintf(block, 32, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const Entry& e : entries) {
        wchar_t* value = nullptr;
        std::wstring query = std::wstring(block) + e.key;
        ASSERT_TRUE(VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << std::string(query.begin(), query.end());
        EXPECT_TRUE(std::wstring(value) == e.value) << "value of " << std::string(query.begin(), query.end());
    }
}

} // namespace
