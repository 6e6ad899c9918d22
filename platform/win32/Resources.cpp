// Strings on Windows: LoadStringA from the program's own resources, those
// linked into it from its compiled resource script. The resource loader
// picks the language variant (the user-interface language) and converts the
// text to the thread's ANSI code page.
#include "platform/Resources.h"

#include <windows.h>

#include <vector>

#include "ResourcesSide.h"

namespace platform {

namespace {

// Keeps the name of the first string block of the program.
BOOL CALLBACK FirstBlock(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
    *reinterpret_cast<LPCSTR*>(found) = name;
    return FALSE;
}

// Whether the loader gives the Japanese variant of string block `block`:
// the block it finds is then the same as the Japanese one.
bool LoaderPicksJapanese(LPCSTR block) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, block, MAKEINTRESOURCEA(6)); // RT_STRING
    HRSRC japanese =
        FindResourceExA(module, MAKEINTRESOURCEA(6), block, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    return found && japanese && LoadResource(module, found) == LoadResource(module, japanese);
}

} // namespace

namespace side {

// The tables are not read: the compiled script is linked into the program.
void ResourcesHandedOver() {}

} // namespace side

Language UiLanguage() {
    // The first string block stands for all of them: texts and templates
    // always come in one language.
    // The enumeration reports failure when FirstBlock stops it early; what
    // counts is whether a block was found.
    LPCSTR block = nullptr;
    EnumResourceNamesA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(6), FirstBlock,
                       reinterpret_cast<LONG_PTR>(&block));
    return block && LoaderPicksJapanese(block) ? Language::Japanese : Language::English;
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
