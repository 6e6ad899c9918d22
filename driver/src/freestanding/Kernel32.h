// The KERNEL32 functions that the freestanding Windows build (the module and
// its probe host) calls, declared here because that build has no Windows SDK.
// The types are the documented ones: BOOL is a 32-bit int, DWORD a 32-bit
// unsigned long, SIZE_T as wide as a pointer, handles are pointers.
#pragma once

#include <stdint.h>

namespace kernel32 {
using Bool = int;
using Dword = unsigned long;
using Handle = void*;
using Module = void*;
using Procedure = int(__stdcall*)();

constexpr Dword kDllProcessAttach = 1;
constexpr Dword kStdOutputHandle = static_cast<Dword>(-11);
constexpr Dword kPageReadWrite = 0x04;
} // namespace kernel32

extern "C" {
__declspec(dllimport) kernel32::Handle __stdcall GetProcessHeap();
__declspec(dllimport) void* __stdcall HeapAlloc(kernel32::Handle heap, kernel32::Dword flags,
                                                uintptr_t bytes);
__declspec(dllimport) kernel32::Bool
    __stdcall HeapFree(kernel32::Handle heap, kernel32::Dword flags, void* memory);
__declspec(dllimport) uintptr_t
    __stdcall HeapSize(kernel32::Handle heap, kernel32::Dword flags, const void* memory);
__declspec(dllimport) kernel32::Bool
    __stdcall HeapValidate(kernel32::Handle heap, kernel32::Dword flags, const void* memory);
__declspec(dllimport) kernel32::Bool __stdcall DisableThreadLibraryCalls(kernel32::Module module);
__declspec(dllimport) kernel32::Handle __stdcall GetCurrentProcess();
__declspec(dllimport) kernel32::Bool __stdcall TerminateProcess(kernel32::Handle process, unsigned exitCode);
__declspec(dllimport) void __stdcall ExitProcess(unsigned exitCode);
__declspec(dllimport) kernel32::Handle __stdcall GetStdHandle(kernel32::Dword which);
__declspec(dllimport) kernel32::Bool
    __stdcall WriteFile(kernel32::Handle file, const void* data, kernel32::Dword size,
                        kernel32::Dword* written, void* overlapped);
__declspec(dllimport) kernel32::Module __stdcall LoadLibraryA(const char* path);
__declspec(dllimport) kernel32::Module __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) kernel32::Bool __stdcall FreeLibrary(kernel32::Module module);
__declspec(dllimport) kernel32::Procedure __stdcall GetProcAddress(kernel32::Module module, const char* name);
__declspec(dllimport) kernel32::Bool
    __stdcall VirtualProtect(void* address, uintptr_t size, kernel32::Dword protection,
                             kernel32::Dword* oldProtection);
}
