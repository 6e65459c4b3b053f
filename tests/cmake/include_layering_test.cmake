# Runs the include layering check over small trees of one file each and expects it to fail exactly where a file
# reaches a floor above its own, naming the file. Called with ZELNO_LAYERING_MODULE and WORK_DIR.
cmake_minimum_required(VERSION 3.25)
# file | its one line | the offence reported, or nothing when the check passes
set(cases
  "features/log/view/page.cpp|#include \"app/shell/page_factory.h\"|#include \"app/shell/page_factory.h\""
  "features/log/view/page.h|  #  include <app/router/router.h>|#  include <app/router/router.h>"
  "ui/list_tile.h|#include \"features/common/view/x.h\"|#include \"features/common/view/x.h\""
  "ui/theme/icons.cpp|#include \"app/shell/app.h\"|#include \"app/shell/app.h\""
  "features/log/view/page.cpp|#include \"ui/theme/icons.h\"|"
  "features/log/view/page.cpp|// drawn like \"app/shell/app.h\" draws it|"
  "ui/title_page.cpp|#include \"core/localization/locale_preferences.h\"|"
  "app/feature_composition.cpp|#include \"features/log/view/page.h\"|"
)
set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(LENGTH parts length)
  set(offence "")
  if(length EQUAL 3)
    list(GET parts 2 offence)
  endif()
  math(EXPR index "${index} + 1")
  set(tree ${WORK_DIR}/case${index})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "#pragma once\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DZELNO_SOURCE_DIR=${tree} -P ${ZELNO_LAYERING_MODULE}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(offence)
    string(FIND "${error}" " ${file}: ${offence}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      string(APPEND failures "\n${file} with '${line}' should fail with '${offence}'; got ${result}: ${error}")
    endif()
  elseif(NOT result EQUAL 0)
    string(APPEND failures "\n${file} with '${line}' should pass; got ${result}: ${error}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
