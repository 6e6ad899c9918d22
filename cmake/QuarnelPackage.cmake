# Install rules and packages (CPack).
#
# Linux (`cmake --install BUILD --prefix P`):
#   P/bin/quarnel, P/bin/iodhost      the programs
#   P/lib/quarnel/ZORVA.so            the driver module
#   P/include/ZORVA/IODriver.h        the public driver header
#   P/lib/cmake/ZORVA/                find_package(ZORVA): ZORVA::IODriver, ZORVA::ZORVA
#   P/share/quarnel/package-template/ Install.INI, Extend.INI, InstallList.txt
#   P/share/doc/quarnel/              README.md, driver/README.md
# packed as a .deb and a .tar.gz.
#
# Windows: the install folder is a ready driver package, packed as a .zip:
#   Quarnel.exe, Install.INI, Extend.INI, InstallList.txt
#   SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm   (QUARNEL_PACKAGE_DRIVER_MODULE)
#   SRC/Simulator/                         data for the shared simulator folder
#   tools/iodhost.exe
#
# `quarnel_dist` builds every installed target: build it, then install or
# pack (`cpack` and the install target no longer build the whole tree, tests
# included, first).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

add_custom_target(quarnel_dist)
set(quarnel_programs quarnel iodhost)
# The package check tool travels with the installer once it is built here
# (bin/ on Linux, tools/ in the Windows package): its target's name.
foreach(check_tool quarnel-check QuarnelCheck)
  if(TARGET ${check_tool})
    list(APPEND quarnel_programs ${check_tool})
  endif()
endforeach()
add_dependencies(quarnel_dist ${quarnel_programs} ZORVA)

# Linux binaries carry their own C++ runtime: they run on any system with a C
# library of the build system's age or newer, and start without loading
# libstdc++. Sanitizer builds keep the shared runtime the sanitizers expect.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  foreach(target IN LISTS quarnel_programs ITEMS ZORVA)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endforeach()
  # The module exports the factory pair and nothing of the runtime inside it.
  target_link_options(ZORVA PRIVATE -Wl,--exclude-libs,ALL)
endif()

set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VENDOR "Quarnel")
set(CPACK_PACKAGE_CONTACT "Quarnel maintainers <quarnel@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Installer for I/O drivers of the Tavorin editor, and the ZORVA driver")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

set(quarnel_templates
  ${PROJECT_SOURCE_DIR}/packaging/Install.INI
  ${PROJECT_SOURCE_DIR}/packaging/Extend.INI)

if(WIN32)
  # The module the package carries. Another build's module (for example one
  # made with the platform compiler) can be named here by its path; the
  # default is the module of this build.
  set(QUARNEL_PACKAGE_DRIVER_MODULE "$<TARGET_FILE:ZORVA>" CACHE STRING
      "ZORVA.dlm that the Windows driver package carries (default: this build's module)")

  install(TARGETS quarnel RUNTIME DESTINATION .)
  set(quarnel_tools ${quarnel_programs})
  list(REMOVE_ITEM quarnel_tools quarnel)
  install(TARGETS ${quarnel_tools} RUNTIME DESTINATION tools)
  install(FILES "${QUARNEL_PACKAGE_DRIVER_MODULE}"
          DESTINATION SRC/Tavorin/Protocol/ZORVA RENAME ZORVA.dlm)
  install(DIRECTORY DESTINATION SRC/Simulator)

  # The settings files as Windows reads them: in the ANSI code page (the
  # Japanese values in Shift-JIS) with CRLF line ends.
  foreach(template IN LISTS quarnel_templates)
    get_filename_component(name ${template} NAME)
    set(converted ${CMAKE_CURRENT_BINARY_DIR}/package-templates/${name})
    add_custom_command(OUTPUT ${converted}
      COMMAND ${CMAKE_COMMAND} -DIN=${template} -DOUT=${converted}
              -P ${PROJECT_SOURCE_DIR}/cmake/WindowsIniFile.cmake
      DEPENDS ${template} ${PROJECT_SOURCE_DIR}/cmake/WindowsIniFile.cmake
      VERBATIM)
    list(APPEND converted_templates ${converted})
  endforeach()
  add_custom_target(quarnel_package_templates ALL DEPENDS ${converted_templates})
  add_dependencies(quarnel_dist quarnel_package_templates)
  install(FILES ${converted_templates} ${PROJECT_SOURCE_DIR}/packaging/InstallList.txt DESTINATION .)

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(arch x86_64)
  else()
    set(arch i686)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "quarnel-zorva-package-${PROJECT_VERSION}-windows-${arch}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS ${quarnel_programs} RUNTIME DESTINATION bin)
  install(TARGETS ZORVA iod_interface EXPORT ZORVATargets
          LIBRARY DESTINATION lib/quarnel)
  install(FILES ${PROJECT_SOURCE_DIR}/driver/include/IODriver.h DESTINATION include/ZORVA)
  install(EXPORT ZORVATargets NAMESPACE ZORVA:: DESTINATION lib/cmake/ZORVA)

  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/ZORVAConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/ZORVAConfig.cmake
    INSTALL_DESTINATION lib/cmake/ZORVA)
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZORVAConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZORVAConfig.cmake
                ${CMAKE_CURRENT_BINARY_DIR}/ZORVAConfigVersion.cmake
          DESTINATION lib/cmake/ZORVA)

  install(FILES ${quarnel_templates} ${PROJECT_SOURCE_DIR}/packaging/InstallList.txt
          DESTINATION share/quarnel/package-template)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/quarnel)
  install(FILES ${PROJECT_SOURCE_DIR}/driver/README.md DESTINATION share/doc/quarnel
          RENAME README.driver.md)

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME "quarnel-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Dependencies from what the binaries link (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
