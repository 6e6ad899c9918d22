// The settings reader over any bytes. The input is the whole settings file,
// parsed in memory as the reader parses a file it reads;
// the queries are the section and key names the file seems to hold (also in
// other letter case and with blanks around them), names it does not hold,
// and empty names, each with buffer sizes from 0 to 1024.
//
// Besides memory errors (each buffer is allocated at exactly its size), a
// run fails when a read breaks the reader's contract: more than size - 1
// characters, a missing terminator, a write into a zero-sized buffer, or a
// second identical query answering differently.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProfileText.h"
#include "tests/fuzz/FuzzContract.h"

namespace {

// The parse of the current input.
const platform::ProfileParse* current = nullptr;

// The names that look like sections ("[name]") and keys ("name=") in the
// text; a UTF-16LE text is looked at through its low bytes.
void CollectNames(const std::string& text, std::vector<std::string>& sections,
                  std::vector<std::string>& keys) {
    const size_t kMaxNames = 4; // two fixed names and two found ones
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        if (line[first] == '[') {
            size_t close = line.find(']', first);
            if (sections.size() < kMaxNames)
                sections.push_back(line.substr(first + 1, close == std::string::npos ? std::string::npos
                                                                                     : close - first - 1));
        } else {
            size_t eq = line.find('=');
            if (eq != std::string::npos && keys.size() < kMaxNames)
                keys.push_back(line.substr(first, eq > first ? eq - first : 0));
        }
    }
}

std::string FlipCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string Read(const std::string& section, const std::string& key, const std::string& def, size_t size) {
    // Exactly `size` bytes, so that ASan sees any write past the end.
    std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
    if (size == 0)
        buffer[0] = 'Z';
    size_t n = platform::ReadProfileString(current, section, key, def, buffer.get(), size);
    if (size == 0) {
        if (n != 0 || buffer[0] != 'Z')
            Fail("a zero-sized buffer was written to");
        return std::string();
    }
    if (n > size - 1)
        Fail("more characters copied than the buffer holds");
    if (buffer[n] != '\0')
        Fail("the copied text is not terminated where the count says");
    return std::string(buffer.get(), n);
}

// One read of each kind.
void Query(const std::string& section, const std::string& key) {
    Read(section, key, "default  ", 1024);
    platform::ReadProfileInt(current, section, key, 77);
}

// Every buffer size and default, and the same query twice.
void QueryFully(const std::string& section, const std::string& key) {
    static const size_t kSizes[] = {0, 1, 2, 7, 1024};
    static const char* const kDefaults[] = {"", "a default longer than the small buffers  "};
    for (const char* def : kDefaults)
        for (size_t size : kSizes)
            Read(section, key, def, size);
    if (Read(section, key, "", 1024) != Read(section, key, "", 1024))
        Fail("the same query answered twice differently");
    platform::ReadProfileInt(current, section, key, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = platform::ParseProfile(text);
    current = parsed.get();

    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        std::string low;
        for (size_t i = 2; i < size; i += 2)
            low += text[i];
        text = low;
    }
    std::vector<std::string> sections{"", "Install"};
    std::vector<std::string> keys{"", "Version"};
    CollectNames(text, sections, keys);

    for (const std::string& s : sections)
        for (const std::string& k : keys)
            Query(s, k);
    const std::string& section = sections.back();
    const std::string& key = keys.back();
    QueryFully(section, key);
    QueryFully(FlipCase(section), FlipCase(key));
    QueryFully(" " + section + " ", "\t" + key + " ");
    QueryFully(std::string(300, 'S'), std::string(300, 'K'));
    return 0;
}
