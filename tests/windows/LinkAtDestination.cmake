# Quarnel.exe /p under Wine into a target whose destination file is a
# symbolic link (made on the Unix side: Wine cannot make one itself) to a file
# outside the target: the link is replaced by the new file, and the file it
# pointed to is left as it was.
# Variables: EMULATOR, PROGRAM (Quarnel.exe), WORK (a scratch folder).
cmake_minimum_required(VERSION 3.25)

function(program_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/package/SRC/Tavorin" "${WORK}/target/Protocol")
file(COPY_FILE "${PROGRAM}" "${WORK}/package/Quarnel.exe")
file(WRITE "${WORK}/package/Install.INI" "[Install]\nVersion=1.00\n")
file(WRITE "${WORK}/package/SRC/Tavorin/readme.txt" "the package's file")
file(WRITE "${WORK}/outside.txt" "not the installer's to change")
file(CREATE_LINK "${WORK}/outside.txt" "${WORK}/target/readme.txt" SYMBOLIC)

program_path(target "${WORK}/target")
execute_process(COMMAND ${EMULATOR} "${WORK}/package/Quarnel.exe" "/p${target}" RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Quarnel.exe /p exit code ${result}, expected 0")
endif()
file(READ "${WORK}/outside.txt" outside)
if(NOT outside STREQUAL "not the installer's to change")
  message(FATAL_ERROR "the copy wrote through the link: the outside file now holds \"${outside}\"")
endif()
if(IS_SYMLINK "${WORK}/target/readme.txt")
  message(FATAL_ERROR "the link at the destination is still there")
endif()
file(READ "${WORK}/target/readme.txt" copied)
if(NOT copied STREQUAL "the package's file")
  message(FATAL_ERROR "the destination holds \"${copied}\"")
endif()
file(GLOB debris "${WORK}/target/.quarnel-copy-*")
if(debris)
  message(FATAL_ERROR "left behind: ${debris}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the link at the destination was replaced; the file it named is unchanged")
