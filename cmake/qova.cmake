# Shared helpers for the project's libraries and test executables.

set(QOVA_PCH_HEADERS
  <QString> <QStringList> <QVariant> <QVariantMap> <QVariantList> <QByteArray>
  <QDateTime> <QList> <QHash> <QMap>
  <functional> <memory> <optional> <string> <vector>)

# qova_add_library(NAME SOURCES... DEPENDS targets...)
# One static library per folder of the layout; include paths start at the
# project root ("platform/base/run_loop.h", "core/ZNExtended.h").
function(qova_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_precompile_headers(${name} PRIVATE ${QOVA_PCH_HEADERS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# qova_add_test(NAME [WEB] SOURCES... DEPENDS targets...)
# One GoogleTest executable per folder, registered with ctest as one test.
# WEB: the executable shows web pages (its main sets up the web engine).
function(qova_add_test name)
  cmake_parse_arguments(ARG "WEB" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WEB)
    target_link_libraries(${name} PRIVATE qova_test_support_web ${ARG_DEPENDS})
  else()
    target_link_libraries(${name} PRIVATE qova_test_support ${ARG_DEPENDS})
  endif()
  target_precompile_headers(${name} PRIVATE ${QOVA_PCH_HEADERS} <gtest/gtest.h>)
  # Screens are tested with the bundle pictures drawn: a test program built
  # alone draws them too.
  add_dependencies(${name} qova_pictures)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# qova_sanitizer_settings(SUPPRESSIONS_FILE)
# Links tests/support/sanitizer_options.cpp (settings, and the leak
# suppressions read from the file) into every executable of the project.
# The suppressions go into a header of the build tree whose content is the
# file's, so the compiler cache sees the same input in every clone.
function(qova_sanitizer_settings file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/sanitizer/sanitizer_suppressions.inc
       CONTENT "R\"qova(\n${text})qova\"\n" @ONLY)
  add_library(qova_sanitizer_options OBJECT ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_options.cpp)
  target_include_directories(qova_sanitizer_options PRIVATE ${PROJECT_BINARY_DIR}/sanitizer)
  qova_executables(programs ${PROJECT_SOURCE_DIR})
  foreach(program ${programs})
    target_link_libraries(${program} PRIVATE qova_sanitizer_options)
  endforeach()
endfunction()

# qova_executables(VAR DIR): the executables defined in DIR and below.
function(qova_executables var dir)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    qova_executables(below ${subdir})
    list(APPEND found ${below})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# qova_header_check(NAME)
# An object library of one small file per header of the app's folders
# (QOVA_FOLDERS), each including its header twice and nothing else, with the
# include paths and definitions of everything the program links. Building it
# is the check; nothing links it. Precompiled are only the standard and Qt
# basics every library precompiles.
function(qova_header_check name)
  set(sources)
  foreach(folder ${QOVA_FOLDERS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} stem)
      set(source ${PROJECT_BINARY_DIR}/header-check/${stem}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(${name} OBJECT ${sources})
  get_target_property(program_libraries qova LINK_LIBRARIES)
  target_link_libraries(${name} PRIVATE ${program_libraries})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${name} PRIVATE ${QOVA_PCH_HEADERS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()
