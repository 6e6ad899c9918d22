# Shared part of the toolchain files toolchain-msvc-x64.cmake and
# toolchain-msvc-x86.cmake: the driver module built with clang-cl and lld-link
# in the C++ ABI of the Windows platform compiler, which the host product and
# its users' modules are built with. Nothing of a C or C++ run-time library is
# used (no Windows SDK or Visual C++ installation exists here): the module
# brings its own start-up and memory operators over KERNEL32, whose import
# library comes from mingw-w64. The caller sets QUARNEL_MSVC_PROCESSOR
# (x86_64 or i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUARNEL_MSVC_PROCESSOR})

# Debian ships clang-cl only under its versioned name.
set(llvm_hints /usr/lib/llvm-14/bin)
find_program(QUARNEL_CLANG_CL NAMES clang-cl clang-cl-14 HINTS ${llvm_hints} REQUIRED)
find_program(QUARNEL_LLD_LINK NAMES lld-link lld-link-14 HINTS ${llvm_hints} REQUIRED)
find_program(QUARNEL_LLVM_LIB NAMES llvm-lib llvm-lib-14 HINTS ${llvm_hints} REQUIRED)
find_program(QUARNEL_LLVM_RC NAMES llvm-rc llvm-rc-14 HINTS ${llvm_hints} REQUIRED)
find_program(QUARNEL_LLVM_MT NAMES llvm-mt llvm-mt-14 HINTS ${llvm_hints} REQUIRED)
find_program(QUARNEL_LLVM_READOBJ NAMES llvm-readobj llvm-readobj-14 HINTS ${llvm_hints} REQUIRED)

set(triple ${QUARNEL_MSVC_PROCESSOR}-pc-windows-msvc)
# No compiler cache (CMAKE_<LANG>_COMPILER_LAUNCHER from the environment):
# ccache 4.7 takes clang-cl's "/Fo... -c -- source" for an object named after
# the source and writes that one instead of the object the build asked for.
set(CMAKE_C_COMPILER_LAUNCHER "")
set(CMAKE_CXX_COMPILER_LAUNCHER "")
set(CMAKE_C_COMPILER ${QUARNEL_CLANG_CL})
set(CMAKE_CXX_COMPILER ${QUARNEL_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_LINKER ${QUARNEL_LLD_LINK})
set(CMAKE_AR ${QUARNEL_LLVM_LIB})
set(CMAKE_RC_COMPILER ${QUARNEL_LLVM_RC})
set(CMAKE_MT ${QUARNEL_LLVM_MT})

# Without a C run-time library no test program can be linked: CMake's
# compiler checks stop at an object file.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# CMake's default list (kernel32.lib user32.lib ...) names Windows SDK import
# libraries that do not exist here; targets name what they import.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every target")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every target")

# The import library for the only DLL the module imports.
set(mingw_triple ${QUARNEL_MSVC_PROCESSOR}-w64-mingw32)
set(QUARNEL_MSVC_KERNEL32 /usr/${mingw_triple}/lib/libkernel32.a)
# VERSION.dll's, for the probe host's look at the version record.
set(QUARNEL_MSVC_VERSION_LIBRARY /usr/${mingw_triple}/lib/libversion.a)
# The version record's constants (winver.h) from the mingw-w64 headers.
set(QUARNEL_MSVC_RC_INCLUDE /usr/share/mingw-w64/include)

# Tells the build to make only the driver module and what checks it.
set(QUARNEL_FREESTANDING ON)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
