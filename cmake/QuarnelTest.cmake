# Test helpers. Natively every GoogleTest case becomes its own CTest test;
# in a cross build each test program runs once under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR (one Wine start per program, not per case).

# GoogleTest: an installed one through its package config; where none exists
# for the target (the mingw builds: the system's GoogleTest is built for
# Linux), built from the Debian source folder.
find_package(GTest CONFIG QUIET)
if(GTest_FOUND)
  set(QUARNEL_GTEST GTest::gtest GTest::gtest_main)
elseif(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(QUARNEL_GTEST gtest gtest_main)
else()
  message(FATAL_ERROR "GoogleTest not found: install it (GTestConfig.cmake on CMAKE_PREFIX_PATH), "
                      "or the source folder /usr/src/googletest (Debian: googletest), or set QUARNEL_TESTS=OFF")
endif()
include(GoogleTest)

# The data folder of the tests, as the test programs see it.
set(QUARNEL_TEST_DATA "${PROJECT_SOURCE_DIR}/tests/data")

# quarnel_test(NAME DIR [LIBS ...] [RESOURCES] [WINE_REGISTRY] [LABELS ...] [ENV ...])
# One test program from every .cpp in DIR (and DIR/win32 or DIR/posix); a
# folder without any is an error. RESOURCES hands the program's string
# table and dialog templates (installer/resources) to the platform before
# the tests run, as the program's main does (and links the compiled script
# into a Windows test program).
# WINE_REGISTRY marks a program that writes keys into the Wine registry: all
# such programs share one Wine prefix and enumerate the same Uninstall key, so
# CTest runs them one at a time (lock "wine-registry").
function(quarnel_test name dir)
  cmake_parse_arguments(ARG "RESOURCES;WINE_REGISTRY" "" "LIBS;LABELS;ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/${QUARNEL_PLATFORM}/*.cpp")
  if(NOT srcs)
    message(FATAL_ERROR "${name}: no test sources in ${dir}")
  endif()
  # Every test program hands the platform the program's names first.
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/environment/ProductNames.cpp)
  # On POSIX every test program runs with a runtime folder (the instance
  # lock's) and a temporary folder of its own, made before any test starts.
  if(NOT WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/environment/PrivateEnvironment.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${QUARNEL_GTEST} quarnel_testsupport)
  if(ARG_RESOURCES)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/resources/ProgramResources.cpp)
    target_link_libraries(${name} PRIVATE quarnel_resources)
    if(WIN32)
      target_sources(${name} PRIVATE $<TARGET_OBJECTS:quarnel_rc>)
    endif()
  endif()
  quarnel_warnings(${name})
  quarnel_static_runtime(${name})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
    if(ARG_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_ENV)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENV}")
    endif()
    if(ARG_WINE_REGISTRY)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine-registry)
    endif()
  else()
    set(props TIMEOUT 300)
    if(ARG_LABELS)
      list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    if(ARG_ENV)
      list(APPEND props ENVIRONMENT "${ARG_ENV}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  endif()
endfunction()
