# Checks that each program imports at load time only from DLLs that always
# come from the system folder and import nothing from anywhere else: KERNEL32,
# msvcrt and ADVAPI32. The rest (USER32, GDI32, SHELL32; Wine's copies of
# them import VERSION.dll) are delay-loaded, after main() has restricted the
# DLL search, and COMCTL32 is loaded from the system folder at run time.
# Read from the import tables by objdump.
# Variables: OBJDUMP, PROGRAMS (a list).
cmake_minimum_required(VERSION 3.25)
set(allowed ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL)
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${program} failed: ${result}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
  if(NOT names)
    message(FATAL_ERROR "${program}: no imports found (not a PE program?)")
  endif()
  set(imported "")
  foreach(line IN LISTS names)
    string(REGEX REPLACE "DLL Name: ([^\r\n]+)" "\\1" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOUPPER "${dll}" dll)
    list(APPEND imported ${dll})
    if(NOT dll IN_LIST allowed)
      message(FATAL_ERROR "${program} imports ${dll} at load time, before main() restricts the DLL search: "
                          "a DLL planted in the program's folder could be loaded with it")
    endif()
  endforeach()
  message(STATUS "${program} imports from ${imported}")
endforeach()
