# Writes the build stamp source (OUT): the build's date as "Mmm dd yyyy" with the day padded by a
# blank ("Jan  2 2026") and its time as "hh:mm:ss". The local time of the build, or the moment
# that SOURCE_DATE_EPOCH names (in UTC), so that a reproducible build gets the same stamp.
if(NOT OUT)
  message(FATAL_ERROR "build_stamp.cmake: OUT names the file to write")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(zone UTC)
else()
  set(zone "")
endif()
string(TIMESTAMP month "%b" ${zone})
string(TIMESTAMP day "%d" ${zone})
string(TIMESTAMP year "%Y" ${zone})
string(TIMESTAMP clock "%H:%M:%S" ${zone})
string(REGEX REPLACE "^0" " " day "${day}")
file(WRITE "${OUT}.new"
  "// Made by the build: the date and time of the build.\n"
  "const char *velk_build_date = \"${month} ${day} ${year}\";\n"
  "const char *velk_build_time = \"${clock}\";\n")
file(RENAME "${OUT}.new" "${OUT}")
