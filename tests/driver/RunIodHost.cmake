# Runs iodhost once and checks its exit code and, when EXPECTED names a file
# under DATA, its standard output line for line.
# Variables: EMULATOR (empty natively), HOST, MODULE_KIND (zorva, missing,
# renamed, none), MODULE, WORK (a scratch folder), DATA, EXPECTED, INPUT (a
# file under DATA for standard input), ARGUMENTS (comma-separated), EXIT_CODE.

# A path as the program sees it: under Wine "/x/y" is "Z:\x\y".
function(program_path out path)
  if(EMULATOR)
    string(REPLACE "/" "\\" path "${path}")
    set(path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${HOST}")
  message(FATAL_ERROR "no host program at ${HOST}")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(extension "${MODULE}" LAST_EXT)

set(command ${EMULATOR} "${HOST}")
if(MODULE_KIND STREQUAL "zorva")
  program_path(module "${MODULE}")
  list(APPEND command "${module}")
elseif(MODULE_KIND STREQUAL "missing")
  program_path(module "${WORK}/ABSENT${extension}")
  list(APPEND command "${module}")
elseif(MODULE_KIND STREQUAL "renamed")
  # The real module under another name: it lacks IOD_newOTHER / IOD_deleteOTHER.
  file(COPY_FILE "${MODULE}" "${WORK}/OTHER${extension}")
  program_path(module "${WORK}/OTHER${extension}")
  list(APPEND command "${module}")
endif()
if(ARGUMENTS)
  string(REPLACE "," ";" arguments "${ARGUMENTS}")
  list(APPEND command ${arguments})
endif()

set(input_option)
if(INPUT)
  set(input_option INPUT_FILE "${DATA}/${INPUT}")
else()
  file(WRITE "${WORK}/empty" "")
  set(input_option INPUT_FILE "${WORK}/empty")
endif()

execute_process(COMMAND ${command}
  ${input_option}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 100)
string(REPLACE "\r" "" output "${output}")
string(REPLACE "\r" "" errors "${errors}")

if(NOT result STREQUAL "${EXIT_CODE}")
  message(FATAL_ERROR "iodhost exit code ${result}, expected ${EXIT_CODE}\n"
                      "stdout:\n${output}\nstderr:\n${errors}")
endif()
if(NOT EXIT_CODE STREQUAL "0" AND NOT errors MATCHES "^iodhost: ")
  message(FATAL_ERROR "a failing run must explain itself on stderr, got:\n${errors}")
endif()
if(EXPECTED)
  file(READ "${DATA}/${EXPECTED}" expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "iodhost output differs.\n--- expected\n${expected}--- got\n${output}"
                        "--- stderr\n${errors}")
  endif()
elseif(NOT EXIT_CODE STREQUAL "0" AND NOT output STREQUAL "")
  message(FATAL_ERROR "a failing run must run no operation, got:\n${output}")
endif()
message(STATUS "iodhost exit code ${result} as expected\n${output}${errors}")
