#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/ProductNames.h"

#include <random>
#include <windows.h>

namespace platform {

bool WritePrivateFile(const std::string& bytes, const std::string& name, const std::string& extension,
                      std::string& path, std::string& why) {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) {
        why = "the temporary folder cannot be told: " + LastErrorText();
        return false;
    }
    static std::minstd_rand generator(static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u ^
                                      static_cast<unsigned>(GetTickCount()));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix)
            c = letters[generator() % (sizeof letters - 1)];
        path = std::string(folder) + ProductNamesInUse().name + "-" + name + suffix + extension;
        // The user's temporary folder is the user's own (and the
        // administrators'): the new file takes its rights.
        file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        why = "a private file cannot be made in " + std::string(folder) + ": " + LastErrorText();
        path.clear();
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    const std::string error = ok ? std::string() : LastErrorText();
    CloseHandle(file);
    if (!ok) {
        why = path + " cannot be written: " + error;
        DeleteFileA(path.c_str());
        path.clear();
        return false;
    }
    return true;
}

} // namespace platform
