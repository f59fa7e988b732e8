# Helpers shared by the folder CMake files.

# Collects the sources of one or more folders (recursively) into OUT.
function(gameshell_sources OUT)
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.c")
    list(APPEND all ${found})
  endforeach()
  if(NOT all)
    set(all "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  set(${OUT} ${all} PARENT_SCOPE)
endfunction()

# One test executable per folder of tests/: tests_<folder>, linked against the shell and tools,
# the test support library and GoogleTest. Extra libraries follow LIBS; NO_SHELL links LIBS
# instead of the shell and tools (for the layers below them); LABELS tsan adds the folder to the
# ThreadSanitizer run. Every test has a time-out (TIMEOUT seconds, default 120), so a hang fails
# fast instead of holding the run.
function(gameshell_test folder)
  cmake_parse_arguments(T "NO_SHELL" "TIMEOUT" "LIBS;LABELS;SOURCES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  list(APPEND srcs ${T_SOURCES})
  if(NOT srcs)
    return()
  endif()
  set(target tests_${folder})
  add_executable(${target} ${srcs})
  if(NOT T_NO_SHELL)
    list(APPEND T_LIBS tools shell)
  endif()
  target_link_libraries(${target} PRIVATE gameshell_test_support ${T_LIBS} GTest::gtest GTest::gtest_main)
  # One label per test: a list would be split into separate properties by the discovery
  # script. Tests that also run under ThreadSanitizer carry "tsan", the others their folder.
  if("tsan" IN_LIST T_LABELS)
    set(label tsan)
  else()
    set(label ${folder})
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTIES LABELS ${label} TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
  if("tsan" IN_LIST T_LABELS)
    add_dependencies(tsan_tests ${target})
  endif()
endfunction()
