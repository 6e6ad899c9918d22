// What a run-time library would give the module in the freestanding Windows
// build: the DLL entry point, the memory operators and the handler of pure
// virtual calls. Built for hosts made by the platform compiler, the module
// stands in for the shared class library's DLL start-up and heap; it imports
// from KERNEL32 alone.
#include "../Memory.h"
#include "Kernel32.h"

const std::nothrow_t std::nothrow{};

// The class library's start-up for such a DLL sets up the module's state,
// puts the module into the chain of resource modules and cleans up
// per-thread state when a thread ends. None of it has anything to act on
// here: the module has no state beyond its driver objects, its only resource
// is the version record, which Windows reads from the file, and it keeps
// nothing per thread, so the loader need not tell it about threads at all.
extern "C" kernel32::Bool __stdcall DllMain(kernel32::Module module, kernel32::Dword reason, void*) {
    if (reason == kernel32::kDllProcessAttach)
        DisableThreadLibraryCalls(module);
    return 1;
}

// The driver objects live on the process heap, as the class library's
// operators would put them. No flags: a failed allocation returns null and
// raises nothing, which is what the nothrow form must do.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size);
}

void operator delete(void* memory) noexcept {
    if (memory)
        HeapFree(GetProcessHeap(), 0, memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    operator delete(memory);
}

// Every slot of the exported dispatch tables points here. A call means a
// class was used while still (or again) abstract, during construction or
// destruction; like the run-time library's handler, end the process at once
// with abort's exit code rather than run on in an unknown state.
extern "C" int __cdecl _purecall() {
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
}
