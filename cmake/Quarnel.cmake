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

# quarnel_library(NAME DIR [DEPS ...])
# A library made of every .cpp in DIR (and DIR/win32 or DIR/posix when those
# exist). Sources are globbed so that subsystems can grow without touching
# the build files of others. A folder without sources is an error, not an
# empty library: a misnamed folder must not vanish from the build.
function(quarnel_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/${QUARNEL_PLATFORM}/*.cpp")
  if(NOT srcs)
    message(FATAL_ERROR "${name}: no .cpp files in ${dir}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  quarnel_warnings(${name})
endfunction()
