// The memory operators the module's own code uses. The freestanding Windows
// build has no C++ library: it declares here the little it needs of <new>
// and defines the operators itself, over the process heap
// (freestanding/ModuleRuntime.cpp).
#pragma once

#if defined(IOD_FREESTANDING)
namespace std {
using size_t = decltype(sizeof 0);
struct nothrow_t {
    explicit nothrow_t() = default;
};
extern const nothrow_t nothrow;
} // namespace std

void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
void operator delete(void* memory) noexcept;
void operator delete(void* memory, std::size_t size) noexcept;
#else
#include <new>
#endif
