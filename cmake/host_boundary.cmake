# The host boundary, for what the targets cannot express. The targets keep SDL and platform/host
# on the include paths of the library alone, and SDL on the host backend's alone; what remains
# is checked here, before the library is linked:
#   - outside the library, a relative path into platform/host or an SDL2/ prefix (the include
#     paths stop the bare names);
#   - in the portable floors, an operating system header (those are on every include path), a
#     quoted include with a path (it would reach around the floors' targets) and an include
#     through a macro other than FreeType's, in every file of the floors whatever its extension;
#   - in the portable floors' objects, a call of SDL or of a system function (a file's own
#     prototype compiles and links whatever the include paths): every symbol they need from
#     outside the library must be of the C or C++ runtime or of the libraries their headers name.
#
# Included from the top CMakeLists.txt it makes the targets host_boundary (sources) and
# host_boundary_symbols (objects); run as a script (cmake -DCHECK=sources|symbols ... -P
# host_boundary.cmake) it does one check.
set(VELK_PORTABLE_FLOORS core system graphics wm widgets dialogs layout)

if(CMAKE_SCRIPT_MODE_FILE AND CHECK STREQUAL "sources")
  set(found "")
  file(GLOB_RECURSE outside LIST_DIRECTORIES false
       ${SOURCE_DIR}/installer/* ${SOURCE_DIR}/demo/* ${SOURCE_DIR}/tests/*.cpp
       ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/bench/* ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)
  foreach(source ${outside})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*/)?(host|SDL2)/")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${name}: ${line} (only the library includes SDL and platform/host; "
                          "ask the library instead)")
    endforeach()
  endforeach()

  # The portable floors include the C++ standard headers (no extension), the headers of the
  # libraries they are built on, and the host interface and each other by bare name. <strings.h>
  # stays for strcasecmp and strncasecmp, text functions rather than system services.
  set(allowed_system_headers zlib.h png.h jpeglib.h jerror.h ft2build.h expat.h emmintrin.h
                             strings.h)
  set(floor_files "")
  foreach(floor ${VELK_PORTABLE_FLOORS})
    file(GLOB_RECURSE files LIST_DIRECTORIES false ${SOURCE_DIR}/platform/${floor}/*)
    list(APPEND floor_files ${files})
  endforeach()
  foreach(source ${floor_files})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    foreach(line ${lines})
      string(STRIP "${line}" line)
      set(why "")
      if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]*)\"")
        if(CMAKE_MATCH_1 MATCHES "/")
          set(why "a path reaches around the floors' targets: include by bare name")
        endif()
      elseif(line MATCHES "^#[ \t]*include[ \t]*<([^>]*)>")
        set(header ${CMAKE_MATCH_1})
        if(header MATCHES "[./]")
          list(FIND allowed_system_headers ${header} known)
          if(known EQUAL -1)
            set(why "the portable floors reach the system through platform/host only")
          endif()
        endif()
      elseif(NOT line MATCHES "^#[ \t]*include[ \t]+FT_FREETYPE_H$")
        set(why "an include through a macro escapes this check")
      endif()
      if(why)
        string(APPEND found "\n  ${name}: ${line} (${why})")
      endif()
    endforeach()
  endforeach()

  # The host backend includes the host interface and the core's types by bare name too.
  file(GLOB host_files LIST_DIRECTORIES false ${SOURCE_DIR}/platform/host/*
       ${SOURCE_DIR}/platform/host/linux/*)
  foreach(source ${host_files})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${name}: ${line} (a path reaches around the targets)")
    endforeach()
  endforeach()

  if(found)
    message(FATAL_ERROR "The host boundary does not hold:${found}")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

if(CMAKE_SCRIPT_MODE_FILE AND CHECK STREQUAL "symbols")
  file(STRINGS ${PORTABLE_OBJECTS} portable)
  file(STRINGS ${LIBRARY_OBJECTS} library)
  execute_process(COMMAND ${NM} --defined-only --format=posix ${library}
                  OUTPUT_VARIABLE defined_out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read the library's objects")
  endif()
  execute_process(COMMAND ${NM} --undefined-only --format=posix ${portable}
                  OUTPUT_VARIABLE needed_out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read the portable floors' objects")
  endif()
  string(REGEX MATCHALL "\n[^ \n:]+ [A-Za-z]" defined "\n${defined_out}")
  string(REGEX REPLACE "\n([^ ]+) [A-Za-z]" "\\1" defined "${defined}")
  string(REGEX MATCHALL "\n[^ \n:]+ [Uw]" needed "\n${needed_out}")
  string(REGEX REPLACE "\n([^ ]+) [Uw]" "\\1" needed "${needed}")
  list(REMOVE_DUPLICATES needed)
  list(REMOVE_ITEM needed ${defined})

  # The C library functions the portable floors may call: computing, text and the stdio streams
  # the host opens for them. Opening, removing or renaming files, the environment and running
  # commands are the host's.
  set(c_library
      abs atexit atof atoi atol atoll bsearch calloc div exit free labs llabs malloc qsort rand
      realloc srand strtod strtof strtol strtold strtoll strtoul strtoull abort
      memchr memcmp memcpy memmove memset strcat strchr strcmp strcoll strcpy strcspn strerror
      strlen strncat strncmp strncpy strpbrk strrchr strspn strstr strtok strxfrm strnlen
      strcasecmp strncasecmp
      isalnum isalpha isblank iscntrl isdigit isgraph islower isprint ispunct isspace isupper
      isxdigit tolower toupper
      clearerr fclose feof ferror fflush fgetc fgetpos fgets fprintf fputc fputs fread fscanf
      fseek fsetpos ftell fwrite getc getchar printf putc putchar puts rewind setbuf setvbuf
      snprintf sprintf sscanf ungetc vfprintf vprintf vsnprintf vsprintf perror stderr stdout
      stdin
      acos asin atan atan2 ceil cos cosh exp fabs floor fmod frexp ldexp log log10 modf pow sin
      sinh sqrt tan tanh acosf asinf atanf atan2f ceilf cosf expf fabsf floorf fmodf logf
      log10f powf sinf sqrtf tanf round roundf lround lroundf trunc truncf fmax fmin fmaxf fminf
      hypot hypotf cbrt exp2 log2 sincos sincosf
      time clock difftime mktime localtime gmtime strftime
      longjmp _setjmp setjmp
      # The application's settings record and build stamp, which the program supplies.
      velk_app_settings velk_build_date velk_build_time)
  set(runtime_patterns
      "^_Z" "^__cxa_" "^__gxx_" "^_Unwind_" "^__dynamic_cast$" "^__dso_handle$"
      "^__stack_chk_" "^__[a-z0-9_]+_chk$" "^__isoc99_" "^__errno_location$"
      "^__libc_single_threaded$" "^__assert_fail$" "^__tls_get_addr$" "^_GLOBAL_OFFSET_TABLE_$"
      "^__(asan|ubsan|lsan|sanitizer|sancov)_" "^__(start|stop)___sancov_"
      "^__clang_call_terminate$"
      "^(inflate|deflate|gz|crc32|adler32|compress|uncompress|zError|zlibVersion|get_crc_table)"
      "^png_" "^jpeg_" "^FT_" "^XML_")
  set(refused "")
  foreach(symbol ${needed})
    list(FIND c_library ${symbol} known)
    if(NOT known EQUAL -1)
      continue()
    endif()
    set(runtime OFF)
    foreach(pattern ${runtime_patterns})
      if(symbol MATCHES "${pattern}")
        set(runtime ON)
        break()
      endif()
    endforeach()
    if(NOT runtime OR symbol MATCHES "^SDL_")
      list(APPEND refused ${symbol})
    endif()
  endforeach()
  if(refused)
    list(JOIN refused " " refused)
    message(FATAL_ERROR "The portable floors call what only the host backend may: ${refused}. "
                        "Ask platform/host instead.")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

# ---- The targets ---------------------------------------------------------------------------

file(GLOB_RECURSE HOST_BOUNDARY_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/installer/* ${CMAKE_SOURCE_DIR}/demo/*
     ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
     ${CMAKE_SOURCE_DIR}/bench/* ${CMAKE_SOURCE_DIR}/fuzz/*.cpp ${CMAKE_SOURCE_DIR}/fuzz/*.h
     ${CMAKE_SOURCE_DIR}/platform/*)
set(HOST_BOUNDARY_STAMP ${CMAKE_BINARY_DIR}/host_boundary.stamp)
add_custom_command(OUTPUT ${HOST_BOUNDARY_STAMP}
  COMMAND ${CMAKE_COMMAND} -DCHECK=sources -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DSTAMP=${HOST_BOUNDARY_STAMP} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${HOST_BOUNDARY_SOURCES} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking the host boundary: includes"
  VERBATIM)
add_custom_target(host_boundary DEPENDS ${HOST_BOUNDARY_STAMP})

set(portable_objects "")
foreach(floor ${VELK_PORTABLE_FLOORS})
  list(APPEND portable_objects $<TARGET_OBJECTS:velk_${floor}>)
  add_dependencies(velk_${floor} host_boundary)
endforeach()
set(HOST_BOUNDARY_PORTABLE ${CMAKE_BINARY_DIR}/host_boundary_portable_objects.txt)
set(HOST_BOUNDARY_LIBRARY ${CMAKE_BINARY_DIR}/host_boundary_library_objects.txt)
file(GENERATE OUTPUT ${HOST_BOUNDARY_PORTABLE} CONTENT "$<JOIN:${portable_objects},\n>\n")
file(GENERATE OUTPUT ${HOST_BOUNDARY_LIBRARY}
     CONTENT "$<JOIN:${portable_objects};$<TARGET_OBJECTS:velk_host>,\n>\n")
set(HOST_BOUNDARY_SYMBOLS_STAMP ${CMAKE_BINARY_DIR}/host_boundary_symbols.stamp)
add_custom_command(OUTPUT ${HOST_BOUNDARY_SYMBOLS_STAMP}
  COMMAND ${CMAKE_COMMAND} -DCHECK=symbols -DNM=${CMAKE_NM}
          -DPORTABLE_OBJECTS=${HOST_BOUNDARY_PORTABLE} -DLIBRARY_OBJECTS=${HOST_BOUNDARY_LIBRARY}
          -DSTAMP=${HOST_BOUNDARY_SYMBOLS_STAMP} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${portable_objects} $<TARGET_OBJECTS:velk_host> ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking the host boundary: what the portable floors call"
  VERBATIM)
add_custom_target(host_boundary_symbols DEPENDS ${HOST_BOUNDARY_SYMBOLS_STAMP})
foreach(floor ${VELK_PORTABLE_FLOORS})
  add_dependencies(host_boundary_symbols velk_${floor})
endforeach()
add_dependencies(host_boundary_symbols velk_host)
add_dependencies(velk host_boundary_symbols)
if(TARGET velk_static)
  add_dependencies(velk_static host_boundary_symbols)
endif()
