# The driver module for 32-bit Windows in the platform compiler's C++ ABI
# (clang-cl, lld-link, no run-time library). Built and checked from its files
# only: this machine cannot run 32-bit programs.
set(QUARNEL_MSVC_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-msvc-clang-cl.cmake)
