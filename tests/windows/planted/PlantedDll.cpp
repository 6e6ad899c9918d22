// A DLL that someone planted beside a program: when it is loaded, it leaves
// a marker file beside itself ("<its own path>.ran") and ends the process with
// kPlantedExitCode before the program's own code runs. Built as COMCTL32.dll
// and VERSION.dll; the .def file of each exports the names a program may
// import from the real one, all bound to the stubs below.
#include <windows.h>

namespace {

constexpr UINT kPlantedExitCode = 86;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        lstrcatA(path, ".ran");
        HANDLE marker =
            CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE)
            CloseHandle(marker);
    }
    TerminateProcess(GetCurrentProcess(), kPlantedExitCode);
    return FALSE;
}

extern "C" int PlantedStub() {
    return 0;
}
