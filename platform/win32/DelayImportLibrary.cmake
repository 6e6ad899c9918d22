# Makes a delay-import library for a system DLL from mingw-w64's ordinary
# import library: every name that the import library imports, in a module
# definition file, turned into a library by dlltool --output-delaylib.
# A program linked with it loads the DLL on the first call into it (through
# LoadLibraryA, so under the search rules that main() has set by then).
# Variables: NM, DLLTOOL, IMPORT_LIBRARY, DLL (e.g. USER32.dll), DEF, OUTPUT,
# UNDERSCORE (ON where C names carry a leading underscore: i686).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${NM}" --defined-only "${IMPORT_LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result
                ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} ${IMPORT_LIBRARY} failed: ${result}")
endif()
if(UNDERSCORE)
  set(prefix "__imp__")
else()
  set(prefix "__imp_")
endif()
string(REGEX MATCHALL " I ${prefix}[^\r\n]+" imports "${symbols}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${IMPORT_LIBRARY}")
endif()
set(def "LIBRARY ${DLL}\nEXPORTS\n")
foreach(line IN LISTS imports)
  string(REPLACE " I ${prefix}" "" name "${line}")
  string(APPEND def "  ${name}\n")
endforeach()
file(WRITE "${DEF}" "${def}")
# --kill-at: an i686 name's @n is its stack size, not part of the DLL's name.
execute_process(COMMAND "${DLLTOOL}" --kill-at --input-def "${DEF}" --dllname "${DLL}" --output-delaylib "${OUTPUT}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} failed for ${DLL}: ${result}")
endif()
