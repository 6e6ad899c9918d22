# Install rules; scripts/package packs the installed trees.
#
# Linux (`cmake --install BUILD --prefix P`):
#   P/bin/quarnel, P/bin/quarnel-check, P/bin/iodhost   the programs
#   P/lib/quarnel/ZORVA.so            the driver module (private: not on the
#                                     library path, loaded by its path)
#   P/include/ZORVA/IODriver.h        the public driver header
#   P/lib/cmake/ZORVA/                find_package(ZORVA): ZORVA::IODriver, ZORVA::ZORVA
#   P/share/quarnel/package-template/ Install.INI, Extend.INI, InstallList.txt
#   P/share/man/man1/                 quarnel.1.gz, quarnel-check.1.gz, iodhost.1.gz
#   P/share/doc/quarnel/              README.md, README.driver.md, copyright, changelog.gz
#   P/share/lintian/overrides/quarnel
# packed as a .deb (with P=/usr) and a .tar.gz.
#
# Windows: the install folder is a ready driver package, packed as a .zip:
#   Quarnel.exe, Install.INI, Extend.INI, InstallList.txt
#   SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm   (QUARNEL_PACKAGE_DRIVER_MODULE)
#   SRC/Simulator/                         data for the shared simulator folder
#   tools/QuarnelCheck.exe, tools/iodhost.exe
#
# `quarnel_dist` builds every installed target: build it, then install
# (the install target no longer builds the whole tree, tests included, first).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Every installed program by its target's name. A target that does not exist
# (renamed, or its folder left out) stops the configure: a package without
# one of its programs is never made.
set(quarnel_programs quarnel quarnel_check_program iodhost)
foreach(target IN LISTS quarnel_programs ITEMS ZORVA)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "The install rules name the target ${target}, which this build does not define.")
  endif()
endforeach()
add_custom_target(quarnel_dist)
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
  set(quarnel_package_name "quarnel-zorva-package-${PROJECT_VERSION}-windows-${arch}")
else()
  install(TARGETS ${quarnel_programs} RUNTIME DESTINATION bin)
  # A module that is loaded, not a library on the search path: no run bit.
  install(TARGETS ZORVA iod_interface EXPORT ZORVATargets
          LIBRARY DESTINATION lib/quarnel PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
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
  # What lintian is told about the driver module (the file says why).
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides
          RENAME quarnel)
  install(FILES ${PROJECT_SOURCE_DIR}/driver/README.md DESTINATION share/doc/quarnel
          RENAME README.driver.md)

  # Manual pages and the change log, compressed as Debian keeps them (gzip
  # -n: no name or time in the header, so the bytes depend on the text only).
  find_program(QUARNEL_GZIP gzip REQUIRED)
  set(compressed)
  # The manual pages carry the release's version (@PROJECT_VERSION@).
  foreach(source IN ITEMS man/quarnel.1 man/quarnel-check.1 man/iodhost.1 changelog)
    get_filename_component(name ${source} NAME)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${source} ${text} @ONLY)
    add_custom_command(OUTPUT ${text}.gz
      COMMAND ${QUARNEL_GZIP} -9nc ${text} > ${text}.gz
      DEPENDS ${text})
    list(APPEND compressed ${text}.gz)
  endforeach()
  # Built by the default target too: `cmake --build B && cmake --install B`
  # installs everything.
  add_custom_target(quarnel_compressed_docs ALL DEPENDS ${compressed})
  add_dependencies(quarnel_dist quarnel_compressed_docs)
  list(FILTER compressed INCLUDE REGEX "\\.1\\.gz$")
  install(FILES ${compressed} DESTINATION share/man/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION share/doc/quarnel)

  set(quarnel_package_name "quarnel-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
endif()

# What scripts/package reads: the package's name and version.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/quarnel-package.env CONTENT
  "package_name=${quarnel_package_name}\nversion=${PROJECT_VERSION}\n")
