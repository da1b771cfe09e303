# Shared helpers for the project's libraries and test executables.

# The warnings of the project's own code. Two of clang's are off: brace
# elision in aggregates (ui::Rect{x, y, w, h}) is how the code writes
# geometry, and a delegate class overrides one implements() per protocol it
# answers, which hides the others by design (platform/views/delegate.h).
set(QOVA_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND QOVA_WARNINGS -Wno-missing-braces -Wno-overloaded-virtual)
endif()

set(QOVA_PCH_HEADERS
  <QString> <QStringList> <QVariant> <QVariantMap> <QVariantList> <QByteArray>
  <QDateTime> <QList> <QHash> <QMap>
  <functional> <memory> <optional> <string> <vector>)

# qova_add_pch(NAME HEADERS... DEPENDS targets...)
# A small library that only precompiles the headers, for other targets to
# reuse (target_precompile_headers REUSE_FROM): the header is made once for
# all of them instead of once per target, each time over a hundred megabytes.
# A target that reuses it compiles with the same options; its definitions may
# add to the ones the dependencies give here (the further Qt modules it
# links), which leaves the header valid. -Winvalid-pch says when it is not.
function(qova_add_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPENDS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only here to carry the precompiled header.\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  target_compile_options(${name} PRIVATE ${QOVA_WARNINGS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# The Qt modules of the platform layer, the first library: every library of
# the app links them.
set(QOVA_PLATFORM_QT Qt6::Core Qt6::Gui Qt6::Network Qt6::DBus)

# The precompiled header of the app's libraries and of the header check:
# Qt's basic value types and the standard library's, with the definitions of
# the platform layer's Qt modules (the libraries above it add their own).
qova_add_pch(qova_pch HEADERS ${QOVA_PCH_HEADERS} DEPENDS ${QOVA_PLATFORM_QT})

# qova_add_library(NAME SOURCES... DEPENDS targets...)
# One static library per folder of the layout; include paths start at the
# project root ("platform/base/run_loop.h", "core/ZNExtended.h").
function(qova_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_precompile_headers(${name} REUSE_FROM qova_pch)
  target_compile_options(${name} PRIVATE ${QOVA_WARNINGS})
endfunction()

# qova_add_test(NAME [WEB] [SHARDS N] SOURCES... DEPENDS targets...)
# One GoogleTest executable per folder. ctest runs it as one test, or with
# SHARDS as N tests ("NAME/0" ... "NAME/N-1"), each running every Nth case
# (GoogleTest's own sharding), so that a long executable spreads over the
# processors and each part stays well inside its time limit on a busy
# machine. Every case makes its own folders and ports, so the parts run side
# by side. WEB: the executable shows web pages (its main sets up the web
# engine).
function(qova_add_test name)
  cmake_parse_arguments(ARG "WEB" "SHARDS" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WEB)
    target_link_libraries(${name} PRIVATE qova_test_support_web ${ARG_DEPENDS})
  else()
    target_link_libraries(${name} PRIVATE qova_test_support ${ARG_DEPENDS})
  endif()
  target_precompile_headers(${name} REUSE_FROM qova_test_pch)
  # Screens are tested with the bundle pictures drawn: a test program built
  # alone draws them too.
  add_dependencies(${name} qova_pictures)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set(tests ${name})
  else()
    set(tests)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}/${index} COMMAND ${name})
      set_property(TEST ${name}/${index} PROPERTY ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${name}/${index})
    endforeach()
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT 900)
  set_property(TARGET ${name} PROPERTY QOVA_CTESTS ${tests})
endfunction()

# qova_test_environment(NAME VAR=VALUE...)
# Adds environment variables to every ctest test of the test executable NAME.
function(qova_test_environment name)
  get_target_property(tests ${name} QOVA_CTESTS)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${ARGN})
  endforeach()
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
# is the check; nothing links it. It reuses the libraries' precompiled header:
# only the standard and Qt basics.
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
  target_precompile_headers(${name} REUSE_FROM qova_pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()
