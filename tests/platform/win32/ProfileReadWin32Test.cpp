// A settings file that another program holds open without sharing is there
// but cannot be read: the reader says so rather than giving the defaults
// that the Windows profile reader gives for it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ProfileText.h"
#include "support/Fixtures.h"

TEST(ProfileReadWin32, AFileHeldWithoutSharingFailsTheReadAndNamesWhy) {
    testsupport::TempFolder temp;
    const std::string path = temp / "Install.INI";
    testsupport::WriteFile(path, "[Install@0SRC0]\r\nSRC=SRC\\V1\r\n");
    std::string bytes, why;
    ASSERT_EQ(platform::ReadSettingsFile(path, bytes, why), platform::SettingsFileRead::Read);
    EXPECT_EQ(bytes, "[Install@0SRC0]\r\nSRC=SRC\\V1\r\n");

    HANDLE held =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::ReadSettingsFile(path, bytes, why), platform::SettingsFileRead::Failed);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(bytes.empty());
    CloseHandle(held);

    EXPECT_EQ(platform::ReadSettingsFile(temp / "none.ini", bytes, why), platform::SettingsFileRead::NoFile);
    EXPECT_EQ(platform::ReadSettingsFile(temp.path(), bytes, why), platform::SettingsFileRead::NoFile)
        << "a folder has no keys";
}
