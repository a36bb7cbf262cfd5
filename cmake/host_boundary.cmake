# The host boundary, for the ways around the include paths. The library keeps SDL and
# platform/host to itself, so `#include <SDL.h>` or a host header by its bare name outside it does
# not compile; a relative path into platform/host or an SDL2/ prefix would. This check refuses
# both in every source outside platform/, before the library is built.
#
# Included from the top CMakeLists.txt it makes the target host_boundary; run as a script
# (cmake -DSOURCE_DIR=... -DSTAMP=... -P host_boundary.cmake) it does the check.
if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       ${SOURCE_DIR}/installer/*.cpp ${SOURCE_DIR}/installer/*.h
       ${SOURCE_DIR}/demo/*.cpp ${SOURCE_DIR}/demo/*.h
       ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
       ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
       ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)
  set(found "")
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*/)?(host|SDL2)/")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${name}: ${line}")
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "Only the library includes SDL and platform/host; outside it, ask the "
                        "library (the include/ folders of platform/) instead:${found}")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

file(GLOB_RECURSE HOST_BOUNDARY_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/installer/*.cpp ${CMAKE_SOURCE_DIR}/installer/*.h
     ${CMAKE_SOURCE_DIR}/demo/*.cpp ${CMAKE_SOURCE_DIR}/demo/*.h
     ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
     ${CMAKE_SOURCE_DIR}/bench/*.cpp ${CMAKE_SOURCE_DIR}/bench/*.h
     ${CMAKE_SOURCE_DIR}/fuzz/*.cpp ${CMAKE_SOURCE_DIR}/fuzz/*.h)
set(HOST_BOUNDARY_STAMP ${CMAKE_BINARY_DIR}/host_boundary.stamp)
add_custom_command(OUTPUT ${HOST_BOUNDARY_STAMP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${HOST_BOUNDARY_STAMP}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${HOST_BOUNDARY_SOURCES} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking the host boundary"
  VERBATIM)
add_custom_target(host_boundary DEPENDS ${HOST_BOUNDARY_STAMP})
add_dependencies(velk host_boundary)
