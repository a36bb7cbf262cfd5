# Fills $FONTDATA (data/fonts beside each executable) from Debian's free fonts,
# each copied under the file name of the built-in font slot it stands in for.
# Slots without a free font stay empty; slot 10, the default font, must exist.

set(VELK_FONT_FOLDERS
  ${CMAKE_BINARY_DIR}/tests/data/fonts
  ${CMAKE_BINARY_DIR}/installer/data/fonts
  ${CMAKE_BINARY_DIR}/bench/data/fonts)

# Pairs of source file and slot file name.
set(VELK_DEJAVU_DIR /usr/share/fonts/truetype/dejavu)
set(VELK_LIBERTINE_DIRS /usr/share/fonts/opentype/linux-libertine /usr/share/fonts/truetype/linux-libertine)
set(VELK_FONT_MAP
  "${VELK_DEJAVU_DIR}/DejaVuSans-BoldOblique.ttf|BabelSans-BoldOblique.ttf"
  "${VELK_DEJAVU_DIR}/DejaVuSans-Bold.ttf|BabelSans-Bold.ttf"
  "${VELK_DEJAVU_DIR}/DejaVuSans-Oblique.ttf|BabelSans-Oblique.ttf"
  "${VELK_DEJAVU_DIR}/DejaVuSans.ttf|BabelSans.ttf")

# Linux Libertine ships as OpenType; FreeType reads it under any file name.
foreach(dir ${VELK_LIBERTINE_DIRS})
  if(EXISTS ${dir}/LinLibertine_R.otf)
    list(APPEND VELK_FONT_MAP
      "${dir}/LinLibertine_RB.otf|LinLibertine_Bd-4.1.0.ttf"
      "${dir}/LinLibertine_RBI.otf|LinLibertine_BI-4.0.5.ttf"
      "${dir}/LinLibertine_RI.otf|LinLibertine_It-4.0.6.ttf"
      "${dir}/LinLibertine_R.otf|LinLibertine_Re-4.4.1.ttf")
    break()
  endif()
endforeach()

if(NOT EXISTS ${VELK_DEJAVU_DIR}/DejaVuSans.ttf)
  message(WARNING "DejaVu Sans (fonts-dejavu-core) is missing: the default font slot stays empty "
                  "and text drawing fails. Run scripts/deps.sh.")
endif()

foreach(folder ${VELK_FONT_FOLDERS})
  file(MAKE_DIRECTORY ${folder})
  foreach(pair ${VELK_FONT_MAP})
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 source)
    list(GET parts 1 target)
    if(EXISTS ${source})
      # configure_file copies again whenever the source changes.
      configure_file(${source} ${folder}/${target} COPYONLY)
    endif()
  endforeach()
endforeach()
