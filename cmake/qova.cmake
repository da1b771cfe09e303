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

# qova_add_test(NAME SOURCES... DEPENDS targets...)
# One GoogleTest executable per folder, registered with ctest as one test.
function(qova_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qova_test_support ${ARG_DEPENDS})
  target_precompile_headers(${name} PRIVATE ${QOVA_PCH_HEADERS} <gtest/gtest.h>)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
