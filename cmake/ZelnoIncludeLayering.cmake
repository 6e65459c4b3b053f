if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The floors of src/ seen from their includes, from the ground up: state/, platform/, core/; above core/ two wings
# that never include each other, the option model (singbox/) under the core client (quorvelcore/), and the interface
# kit (ui/); features/ above both; the composition root (app/) on top. No file includes a floor above its own. Inside
# features/, every feature's view/ sits above all notifier/ folders, which sit above all model/ and data/ folders.
# Each rule is "folder:forbidden,forbidden", the folder a glob and each forbidden folder a regular expression.
set(ZELNO_FEATURE_NOTIFIER "features/[^/]+/notifier")
set(ZELNO_FEATURE_VIEW "features/[^/]+/view")
set(ZELNO_INCLUDE_RULES
  "state:platform,core,singbox,ui,quorvelcore,features,app"
  "platform:core,singbox,ui,quorvelcore,features,app"
  "core:singbox,ui,quorvelcore,features,app"
  "singbox:ui,quorvelcore,features,app"
  "quorvelcore:ui,features,app"
  "features:app"
  "ui:singbox,quorvelcore,features,app"
  "features/*/model:${ZELNO_FEATURE_NOTIFIER},${ZELNO_FEATURE_VIEW}"
  "features/*/data:${ZELNO_FEATURE_NOTIFIER},${ZELNO_FEATURE_VIEW}"
  "features/*/notifier:${ZELNO_FEATURE_VIEW}"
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
      foreach(include IN LISTS includes)
        string(STRIP "${include}" include)
        string(APPEND offences "\n  ${file}: ${include}")
      endforeach()
    endforeach()
  endforeach()
  if(offences)
    message(FATAL_ERROR "a file includes a floor above its own (app/ above features/ above quorvelcore/ and ui/; "
                        "quorvelcore/ above singbox/; singbox/ and ui/ above core/ above platform/ above state/; in "
                        "features/, view/ above notifier/ above model/ and data/):${offences}")
  endif()
endfunction()

# As a script: cmake -DZELNO_SOURCE_DIR=<src> -P ZelnoIncludeLayering.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zelno_check_include_layering(${ZELNO_SOURCE_DIR})
endif()
