if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The floors of src/ seen from their includes: the composition root (app/) sits on top and nothing below it includes
# it; the interface kit (ui/) sits below the features and includes neither. Each rule is "folder:forbidden,forbidden".
set(ZELNO_INCLUDE_RULES "features:app" "ui:features,app")

# Feature files that still reach the router and the page factory in app/; a file leaves this list once its pages
# and dialogs are composed in app/, and no file joins it.
set(ZELNO_INCLUDE_LAYERING_PENDING
  features/common/view/widget_dialog_host.cpp
  features/home/view/home_page.cpp
  features/intro/view/intro_page.cpp
  features/about/view/about_page.cpp
  features/log/view/logs_page.cpp
  features/profile/view/add_profile_modal.cpp
  features/profile/view/profiles_list.cpp
  features/profile/view/profiles_page.cpp
  features/proxy/view/proxies_overview_page.cpp
)

# Fails with every offending include listed when a file under `source_dir` includes a floor above its own.
function(zelno_check_include_layering source_dir)
  set(offences "")
  foreach(rule IN LISTS ZELNO_INCLUDE_RULES)
    string(REPLACE ":" ";" parts ${rule})
    list(GET parts 0 folder)
    list(GET parts 1 forbidden)
    string(REPLACE "," "|" forbidden ${forbidden})
    file(GLOB_RECURSE files RELATIVE ${source_dir} ${source_dir}/${folder}/*.h ${source_dir}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${source_dir}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})/")
      if(file IN_LIST ZELNO_INCLUDE_LAYERING_PENDING)
        if(NOT includes)
          string(APPEND offences "\n  ${file}: includes no floor above, so it leaves the pending list")
        endif()
        continue()
      endif()
      foreach(include IN LISTS includes)
        string(STRIP "${include}" include)
        string(APPEND offences "\n  ${file}: ${include}")
      endforeach()
    endforeach()
  endforeach()
  if(offences)
    message(FATAL_ERROR "a file includes a floor above its own (app/ above features/ above ui/):${offences}")
  endif()
endfunction()

# As a script: cmake -DZELNO_SOURCE_DIR=<src> -P ZelnoIncludeLayering.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zelno_check_include_layering(${ZELNO_SOURCE_DIR})
endif()
