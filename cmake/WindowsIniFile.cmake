# cmake -DIN=file -DOUT=file -P WindowsIniFile.cmake
# A settings file as the Windows installer reads it: the UTF-8 source turned
# into the Japanese ANSI code page (CP932) with CRLF line ends.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${OUT}.crlf" "${text}")
execute_process(COMMAND iconv -f UTF-8 -t CP932 "${OUT}.crlf"
  OUTPUT_FILE "${OUT}.tmp" RESULT_VARIABLE failed)
file(REMOVE "${OUT}.crlf")
if(failed)
  file(REMOVE "${OUT}.tmp")
  message(FATAL_ERROR "${IN} cannot be written in CP932")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
