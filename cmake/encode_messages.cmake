# Turns a catalogue of "KEY text" lines in UTF-8 into ZELO_MESSAGE(KEY, "text") lines in Shift-JIS.
# Every byte is written as an escape, since the second byte of a character can be a backslash.
#
#   cmake -DICONV=<program> -DINPUT=<file> -DOUTPUT=<file> -P encode_messages.cmake

cmake_minimum_required(VERSION 3.25)

file(STRINGS ${INPUT} lines ENCODING UTF-8 REGEX "^[A-Z_]+ ")

set(keys "")
set(texts "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([A-Z_]+) (.*)$" line "${line}")
  list(APPEND keys ${CMAKE_MATCH_1})
  string(REPLACE "\\n" "\n" text "${CMAKE_MATCH_2}")
  string(APPEND texts "${text}\t")
endforeach()

file(WRITE ${OUTPUT}.utf8 "${texts}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t SHIFT_JIS ${OUTPUT}.utf8
                OUTPUT_FILE ${OUTPUT}.sjis COMMAND_ERROR_IS_FATAL ANY)
file(READ ${OUTPUT}.sjis bytes HEX)
file(REMOVE ${OUTPUT}.utf8 ${OUTPUT}.sjis)

# No character of Shift-JIS has a tab for its second byte.
string(REGEX REPLACE "(..)" "\\\\x\\1" escapes "${bytes}")
string(REPLACE "\\x09" ";" texts "${escapes}")
list(POP_BACK texts)

set(table "")
foreach(key text IN ZIP_LISTS keys texts)
  string(APPEND table "ZELO_MESSAGE(${key}, \"${text}\")\n")
endforeach()
file(WRITE ${OUTPUT} "${table}")
