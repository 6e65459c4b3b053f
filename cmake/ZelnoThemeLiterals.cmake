if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Colours and style sheets live in the theme (src/ui/theme); a widget elsewhere names a token, a role or a property
# the theme's rules match. A line outside the theme with a colour written out or named, or a style sheet of its own,
# is refused.
set(hex "[0-9A-Fa-f]")
# Qt's named colours too (Qt::white), all but transparent, which is no colour.
set(named "white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1")
set(ZELNO_THEME_LITERAL "#${hex}${hex}${hex}${hex}${hex}${hex}|QColor[ \t]*[A-Za-z_]*[ \t]*[({][ \t]*[0-9]|rgba\\(|setStyleSheet|Qt::(${named})([^A-Za-z0-9_]|$)|QColorConstants::")

# Fails with every offending line listed when a file under `source_dir`, outside ui/theme, writes a colour or a
# style sheet.
function(zelno_check_theme_literals source_dir)
  file(GLOB_RECURSE files RELATIVE ${source_dir} ${source_dir}/*.h ${source_dir}/*.cpp)
  set(offences "")
  foreach(file IN LISTS files)
    if(file MATCHES "^ui/theme/")
      continue()
    endif()
    file(STRINGS ${source_dir}/${file} lines REGEX "${ZELNO_THEME_LITERAL}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(APPEND offences "\n  ${file}: ${line}")
    endforeach()
  endforeach()
  if(offences)
    message(FATAL_ERROR "a colour or a style sheet outside the theme (src/ui/theme):${offences}")
  endif()
endfunction()

# As a script: cmake -DZELNO_SOURCE_DIR=<src> -P ZelnoThemeLiterals.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zelno_check_theme_literals(${ZELNO_SOURCE_DIR})
endif()
