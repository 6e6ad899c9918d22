# Checks of the freestanding Windows build of the module (presets
# windows-msvc-*): its export and import tables read from the file, the
# probe host made with the same toolchain, and the mingw-w64 iodhost driving
# this module. Programs run under Wine in the x86_64 build only.
set(zorva_path ${IOD_OUTPUT_DIR}/ZORVA.dlm)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(machine x64)
else()
  set(machine x86)
endif()

# The platform compiler's names for the public header, and nothing else.
add_test(NAME driver_exports
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check-exports.sh
          readobj ${QUARNEL_LLVM_READOBJ} ${zorva_path}
          ${CMAKE_CURRENT_SOURCE_DIR}/exports-msvc-${machine}.txt)
add_test(NAME driver_imports
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check-imports.sh
          ${QUARNEL_LLVM_READOBJ} ${zorva_path} KERNEL32.dll)

# The probe host sits beside the module, where the loader finds it. Built for
# both machines: the i686 link alone shows that the 32-bit names resolve.
iod_program_path(zorva_program_path ${zorva_path})
string(REPLACE "\\" "\\\\" zorva_program_path "${zorva_program_path}")
add_executable(zorva_probe freestanding/ZorvaProbe.cpp)
target_include_directories(zorva_probe PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zorva_probe PRIVATE ZORVA)
target_compile_definitions(zorva_probe PRIVATE "ZORVA_MODULE_PATH=\"${zorva_program_path}\"")
iod_freestanding(zorva_probe)
target_link_libraries(zorva_probe PRIVATE ${QUARNEL_MSVC_VERSION_LIBRARY})
target_link_options(zorva_probe PRIVATE /entry:ProbeMain /subsystem:console)
set_target_properties(zorva_probe PROPERTIES
  OUTPUT_NAME zorva-probe
  RUNTIME_OUTPUT_DIRECTORY "$<1:${IOD_OUTPUT_DIR}>")
quarnel_warnings(zorva_probe)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

add_test(NAME zorva_probe COMMAND zorva_probe)
set_tests_properties(zorva_probe PROPERTIES TIMEOUT 120)

# A host of the other compiler: the factory pair has C linkage and slots 0 to
# 10 are laid out alike in both ABIs, so the mingw-w64 iodhost drives this
# module too. It comes from the mingw64 preset's build.
set(IOD_MINGW_IODHOST "${PROJECT_SOURCE_DIR}/build/mingw64/driver/iodhost.exe"
    CACHE FILEPATH "iodhost.exe of the mingw-w64 x86_64 build, run on this build's module")
iod_host_tests(iodhost_mingw ${IOD_MINGW_IODHOST} ${iod_script_cases})
