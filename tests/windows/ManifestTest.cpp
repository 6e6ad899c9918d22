// The programs' application manifests, read back from the built executables
// as Windows reads them (resource 1 of type RT_MANIFEST): the execution level
// each asks for and the Windows versions it names.
#include <windows.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Returns an empty string if the image cannot be loaded or has no such resource; the caller treats
// empty as a failure.
std::string ManifestOf(const std::string& program) {
    // Mapped as data, so the program's code does not run and its imports are not loaded.
    HMODULE image =
        LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image)
        return std::string();
    std::string text;
    if (HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        HGLOBAL loaded = LoadResource(image, found);
        const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        // The resource has no terminator to rely on, so its size sets the length. The copy must
        // precede FreeLibrary, which invalidates the pointer.
        if (data)
            text.assign(data, SizeofResource(image, found));
    }
    FreeLibrary(image);
    return text;
}

// The values of every `attribute="..."` in the elements named `element`.
std::multiset<std::string> AttributeValues(const std::string& xml, const std::string& element,
                                           const std::string& attribute) {
    // A multiset keeps duplicates, so a repeated element breaks the equality checks below.
    std::multiset<std::string> values;
    // The trailing space stops a longer element name from matching, so a space must follow the
    // name directly.
    for (std::size_t at = xml.find("<" + element + " "); at != std::string::npos;
         at = xml.find("<" + element + " ", at + 1)) {
        const std::size_t end = xml.find('>', at);
        const std::size_t name = xml.find(" " + attribute + "=\"", at);
        // A match past the closing '>' belongs to a later element, so this one adds no value.
        if (end == std::string::npos || name == std::string::npos || name > end)
            continue;
        // The 3 covers the leading space, the equals sign and the opening quote: for "level", 5 +
        // 3 skips the 8 characters before the value.
        const std::size_t value = name + attribute.size() + 3;
        values.insert(xml.substr(value, xml.find('"', value) - value));
    }
    return values;
}

// Compared as exact text, so letter case and braces count but order does not.
const std::multiset<std::string> kSupportedOs = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // Windows 10 and 11
};

TEST(Manifests, EachProgramAsksForTheRightsItsWorkNeeds) {
    struct Case {
        const char* program;
        const char* level;
    };
    const Case cases[] = {
        {QUARNEL_BINARY, "requireAdministrator"},
        {QUARNEL_CHECK_BINARY, "asInvoker"},
        {IODHOST_BINARY, "asInvoker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string manifest = ManifestOf(c.program);
        // Ends the whole test, leaving later programs unchecked.
        ASSERT_FALSE(manifest.empty());
        // Searching back from position 0 can match only at the very start, so even leading
        // whitespace fails.
        EXPECT_EQ(manifest.rfind("<?xml", 0), 0u);
        EXPECT_NE(manifest.find("</assembly>"), std::string::npos);
        EXPECT_EQ(AttributeValues(manifest, "requestedExecutionLevel", "level"),
                  std::multiset<std::string>{c.level});
        EXPECT_EQ(AttributeValues(manifest, "requestedExecutionLevel", "uiAccess"),
                  std::multiset<std::string>{"false"});
        EXPECT_EQ(AttributeValues(manifest, "supportedOS", "Id"), kSupportedOs);
        // The installer's dialogs keep the classic common controls.
        EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    }
}

} // namespace
