# tolmira_test(NAME SOURCES file... [LIBS lib...] [ENV VAR=value] [LABELS label])
# Builds one GoogleTest program and registers each of its tests with CTest.
include(GoogleTest)

# Sanitizer options, leak suppressions and the tests' environment are built
# into every test program (testing/test_defaults.cpp), so that they hold under
# CTest and when a program is run by hand.
file(READ ${CMAKE_SOURCE_DIR}/testing/lsan.supp LSAN_SUPPRESSIONS)
configure_file(${CMAKE_SOURCE_DIR}/testing/lsan_suppressions.h.in
               ${CMAKE_BINARY_DIR}/testing/lsan_suppressions.h @ONLY)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/testing/lsan.supp)
add_library(tolmira_test_defaults OBJECT ${CMAKE_SOURCE_DIR}/testing/test_defaults.cpp)
target_include_directories(tolmira_test_defaults PRIVATE ${CMAKE_BINARY_DIR})
target_compile_definitions(tolmira_test_defaults PRIVATE
  TOLMIRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TOLMIRA_BINARY_DIR="${CMAKE_BINARY_DIR}")

# The headers that most test programs include, precompiled once (in a
# program of their own, with the flags of a test program) and reused by every
# test program. A precompiled header serves only code compiled with the same
# flags: every test program is compiled with -fPIC, which Qt's programs need.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/testing/test_pch.cpp
     CONTENT "// The program that holds the test programs' precompiled headers.\n")
add_executable(tolmira_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/testing/test_pch.cpp)
target_link_libraries(tolmira_test_pch PRIVATE GTest::gmock GTest::gtest_main)
target_compile_options(tolmira_test_pch PRIVATE -fPIC)
target_precompile_headers(tolmira_test_pch PRIVATE
  <gmock/gmock.h> <gtest/gtest.h>
  <chrono> <filesystem> <fstream> <functional> <memory> <optional> <string> <thread> <vector>)

function(tolmira_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(TARGET ${name} PROPERTY TOLMIRA_ROLE test)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(TARGET tolmira_testing)
    target_link_libraries(${name} PRIVATE tolmira_testing)
  endif()
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:tolmira_test_defaults>)
  target_compile_options(${name} PRIVATE -fPIC)
  target_precompile_headers(${name} REUSE_FROM tolmira_test_pch)
  # gtest_discover_tests passes a list-valued ENVIRONMENT on wrongly, so a
  # test program takes at most one extra variable here.
  list(LENGTH T_ENV env_count)
  if(env_count GREATER 1)
    message(FATAL_ERROR "tolmira_test(${name}): ENV takes one VAR=value")
  endif()
  set(properties TIMEOUT 300)
  if(T_ENV)
    list(APPEND properties ENVIRONMENT "${T_ENV}")
  endif()
  if(T_LABELS)
    list(LENGTH T_LABELS label_count)
    if(label_count GREATER 1)
      message(FATAL_ERROR "tolmira_test(${name}): LABELS takes one label")
    endif()
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
