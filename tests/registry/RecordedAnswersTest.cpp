// The recorded answers of the registry differential test: each file in
// tests/data/registry-diff read by the POSIX reader must give the dump
// stored beside it, which regedit under Wine gave (or, where Wine departs
// from Windows, what Windows documents; README.md there says where).
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NativeDump.h"

namespace {

const std::string kFolder = std::string(QUARNEL_TEST_DATA) + "/registry-diff/";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> RecordedFiles() {
    std::vector<std::string> names;
    DIR* folder = opendir(kFolder.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".reg") == 0)
            names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RegistryRecordedAnswers, TheReaderGivesWhatWindowsGave) {
    const std::vector<std::string> names = RecordedFiles();
    ASSERT_GE(names.size(), 40u) << "the recorded files are missing from " << kFolder;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::ifstream expected(kFolder + name + ".dump", std::ios::binary);
        ASSERT_TRUE(expected) << "no recorded dump for " << name;
        EXPECT_EQ(registrydiff::NativeDump(ReadAll(kFolder + name + ".reg")),
                  ReadAll(kFolder + name + ".dump"));
    }
}

} // namespace
