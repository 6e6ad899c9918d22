# The driver module for 64-bit Windows in the platform compiler's C++ ABI
# (clang-cl, lld-link, no run-time library); its programs run under Wine.
set(QUARNEL_MSVC_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-msvc-clang-cl.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
