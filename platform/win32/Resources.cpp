// Strings on Windows: LoadStringA from the program's own resources. The
// resource loader picks the language variant (the user-interface language)
// and converts the text to the thread's ANSI code page.
#include "platform/Resources.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

// Whether the loader gives the Japanese variant of the string block that
// holds `id`: the block it finds is then the same as the Japanese one.
bool LoaderPicksJapanese(unsigned id) {
    HMODULE module = GetModuleHandleA(nullptr);
    LPCSTR block = MAKEINTRESOURCEA(id / 16 + 1);
    HRSRC found = FindResourceA(module, block, MAKEINTRESOURCEA(6)); // RT_STRING
    HRSRC japanese =
        FindResourceExA(module, MAKEINTRESOURCEA(6), block, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    return found && japanese && LoadResource(module, found) == LoadResource(module, japanese);
}

} // namespace

Language UiLanguage() {
    // String 103, the first of the table, stands for all of it: texts and
    // templates always come in one language.
    return LoaderPicksJapanese(103) ? Language::Japanese : Language::English;
}

std::string LoadText(unsigned id) {
    // LoadStringA cuts a text to the buffer; grow until it fits.
    for (int size = 256; size <= 65536; size *= 4) {
        std::vector<char> buffer(static_cast<std::size_t>(size));
        int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer.data(), size);
        if (length <= 0)
            return std::string();
        if (length < size - 1)
            return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    return std::string();
}

} // namespace platform
