# Helpers that keep the layering rule in one place: headless libraries may link QtCore, QtNetwork and other
# headless libraries, never QtWidgets or QtGui.

include(${CMAKE_CURRENT_LIST_DIR}/ZelnoIncludeLayering.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZelnoThemeLiterals.cmake)

function(zelno_headless_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  set_property(TARGET ${name} PROPERTY ZELNO_HEADLESS TRUE)
  set_property(GLOBAL APPEND PROPERTY ZELNO_HEADLESS_LIBRARIES ${name})
endfunction()

function(zelno_widgets_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# Optimised builds lay out the functions a start runs in `target` side by side, from the list in cmake/`order_file`
# that scripts/startup-order writes. Its segments start on 64 KiB boundaries: the kernel caches files and maps them in
# around a touched page in 64 KiB blocks, and a segment starting inside one maps in two blocks for each page touched
# near a block's edge.
function(zelno_startup_order target order_file)
  if(ZELNO_STARTUP_ORDER)
    set(order ${PROJECT_SOURCE_DIR}/cmake/${order_file})
    target_link_options(${target} PRIVATE "LINKER:-T,${order}" "LINKER:-z,max-page-size=0x10000")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()

# For the app's own shared libraries: their inline and template code stays private and their calls to their own
# functions are bound when linked, so loading them resolves far fewer symbols and maps fewer of their pages.
function(zelno_shared_library_binds_locally name)
  set_target_properties(${name} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

# Called once at the end of src/: fails the configure step when a headless library reaches the widget toolkit, a
# file includes a floor above its own or a colour or style sheet is written outside the theme.
function(zelno_check_layering)
  zelno_check_include_layering(${PROJECT_SOURCE_DIR}/src)
  zelno_check_theme_literals(${PROJECT_SOURCE_DIR}/src)
  get_property(targets GLOBAL PROPERTY ZELNO_HEADLESS_LIBRARIES)
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link MATCHES "Qt6?::(Widgets|Gui|Svg)$")
        message(FATAL_ERROR "headless library ${target} links ${link}")
      endif()
      if(link MATCHES "^zelno_" AND TARGET ${link})
        get_target_property(link_headless ${link} ZELNO_HEADLESS)
        if(NOT link_headless)
          message(FATAL_ERROR "headless library ${target} links widget library ${link}")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# One GoogleTest executable per area. Headless tests run on a QCoreApplication; VIEW marks a binary whose tests draw
# widgets and need a QApplication. RESOURCE_LOCK names something only one test at a time may hold, such as a fixed
# port. A core these tests start through the library's export or the stand-alone executable runs the simulated
# engine; a test of the real engine builds its core itself.
#
# A binary's tests run in one process (tests/support/run_test_batch.py), which pays the sanitizers' and Qt's start-up
# once and still names every failing test; SHARDS splits a long binary into that many processes that CTest can run
# side by side. OWN_PROCESS lists GoogleTest filters of tests that need a process each (they start the app, send
# signals or take the exit path): those run one per process, under their own names.
function(zelno_test name)
  cmake_parse_arguments(ARG "VIEW" "RESOURCE_LOCK;SHARDS" "SOURCES;LIBS;OWN_PROCESS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_VIEW)
    set(main zelno_view_test_main)
  else()
    set(main zelno_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock zelno_test_support ${main})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;QUORVEL_CORE_ENGINE=simulated;GSETTINGS_BACKEND=memory")
  set(batch_filter "*")
  if(ARG_OWN_PROCESS)
    list(JOIN ARG_OWN_PROCESS ":" own)
    set(batch_filter "-${own}")
    # Listing a sanitized binary's tests takes seconds of start-up: on a loaded machine that passed the 5 s default.
    gtest_discover_tests(${name} TEST_FILTER "${own}" DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120 ${lock})
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test_name ${name})
    if(ARG_SHARDS GREATER 1)
      math(EXPR number "${shard} + 1")
      set(test_name "${name}.${number}-of-${ARG_SHARDS}")
    endif()
    add_test(NAME ${test_name}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/support/run_test_batch.py $<TARGET_FILE:${name}>
              --filter=${batch_filter} --shards ${ARG_SHARDS} --shard ${shard})
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 3000 ${lock})
  endforeach()
endfunction()

# Every moc file is included by the source file beside its header, where a unity batch compiles it with headers it
# has parsed already. A target with no class for moc then skips the moc step, and one left holding a class whose
# source does not include its moc file keeps it.
function(zelno_automoc_only_where_needed)
  set(directories ${PROJECT_SOURCE_DIR})
  set(meta_object_macro "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(NOT automoc)
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      set(needs_moc FALSE)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
        foreach(file IN ITEMS ${path} ${header})
          if(file MATCHES "\\.(h|cpp)$" AND EXISTS ${file})
            file(STRINGS ${file} found REGEX "${meta_object_macro}" LIMIT_COUNT 1)
            if(found)
              set(needs_moc TRUE)
              break()
            endif()
          endif()
        endforeach()
        if(needs_moc)
          break()
        endif()
      endforeach()
      if(NOT needs_moc)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      endif()
    endforeach()
  endwhile()
endfunction()
