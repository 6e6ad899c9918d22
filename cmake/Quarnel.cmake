# Shared build settings and helpers.

function(quarnel_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:/W4>)
    if(QUARNEL_WERROR)
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:/WX>)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(QUARNEL_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# Windows programs are linked statically: under Wine a missing runtime DLL
# ends a run with exit code 53 and no message.
function(quarnel_static_runtime target)
  if(WIN32 AND NOT MSVC)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# quarnel_library(NAME DIR [DEPS ...] [PRIVATE_DEPS ...])
# A library made of every .cpp in DIR (and DIR/win32 or DIR/posix when those
# exist). Sources are globbed so that subsystems can grow without touching
# the build files of others. A folder without sources is an error, not an
# empty library: a misnamed folder must not vanish from the build.
# Its public headers are in DIR/include (as DIR/include/installer/DIR/Name.h,
# included as "installer/DIR/Name.h"); that folder is all it shows to those
# that link it. Headers beside the sources are its own: its sources include
# them by name, and only its tests reach them, through the source root.
function(quarnel_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/${QUARNEL_PLATFORM}/*.cpp")
  if(NOT srcs)
    message(FATAL_ERROR "${name}: no .cpp files in ${dir}")
  endif()
  if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/include)
    message(FATAL_ERROR "${name}: no public header folder ${dir}/include")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/include)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  quarnel_warnings(${name})
endfunction()

# Reproducible builds: no build folder in any binary. Source and build paths
# (in debug information, assertion texts and __FILE__) are written relative
# to the source tree, so two builds of one commit in different folders give
# the same bytes. Windows programs carry no link time in their headers.
if(MSVC)
  # clang-cl: the compiler's own spelling behind /clang:, lld-link's /Brepro
  # (a time stamp made from the contents).
  add_compile_options("/clang:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "/clang:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
  add_link_options(/Brepro)
else()
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()

# Hardening. The Linux programs run as root: they are built as Debian builds
# its programs, with fortified C library calls (which need the optimiser, so
# not in the Debug builds of the sanitizers and the fuzzer), a stack
# protector, as position-independent executables, and with the relocations
# resolved at start and then read-only. The Windows programs ask for address
# space randomisation (with high entropy on x64) and a non-executable data
# area; mingw-w64's linker does so by default today, said here so that an
# older one cannot drop it. scripts/check-hardening reads the results.
if(NOT WIN32)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro,-z,now)
elseif(NOT MSVC)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
endif()
