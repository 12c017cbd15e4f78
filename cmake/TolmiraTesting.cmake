# tolmira_test(NAME SOURCES file... [LIBS lib...] [ENV VAR=value] LABELS tier
#              [UNIT|DB|PEER|SLOW gtest-pattern...])
# Builds one GoogleTest program and registers each of its tests with CTest,
# each in its own process. Every test carries one tier label, which also sets
# its timeout (tolmira_test_timeout_<tier>):
#   unit  no peer, no network namespace, no database engine; seconds
#   db    needs the database engines (SQLite, the PostgreSQL peer)
#   peer  needs snmpd, FTP, network namespaces or other processes
#   slow  takes over 5 s
# LABELS names the tier of the program's tests; the tests that match the
# patterns given under another tier's name belong to that tier instead (a
# test matching patterns of two tiers takes the later one of unit, db, peer,
# slow).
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

set(tolmira_test_tiers unit db peer slow)
set(tolmira_test_timeout_unit 20)
set(tolmira_test_timeout_db 60)
set(tolmira_test_timeout_peer 60)
set(tolmira_test_timeout_slow 180)

function(tolmira_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS;UNIT;DB;PEER;SLOW" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(TARGET ${name} PROPERTY TOLMIRA_ROLE test)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(TARGET tolmira_testing)
    target_link_libraries(${name} PRIVATE tolmira_testing)
  endif()
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:tolmira_test_defaults>)
  # Qt's programs need -fPIC; every test program takes it, as the precompiled
  # headers they share were made with it (cmake/TolmiraPrecompiled.cmake).
  target_compile_options(${name} PRIVATE -fPIC)
  # gtest_discover_tests passes a list-valued ENVIRONMENT on wrongly, so a
  # test program takes at most one extra variable here.
  list(LENGTH T_ENV env_count)
  if(env_count GREATER 1)
    message(FATAL_ERROR "tolmira_test(${name}): ENV takes one VAR=value")
  endif()
  set(properties)
  if(T_ENV)
    list(APPEND properties ENVIRONMENT "${T_ENV}")
  endif()
  list(LENGTH T_LABELS label_count)
  if(NOT label_count EQUAL 1 OR NOT T_LABELS IN_LIST tolmira_test_tiers)
    message(FATAL_ERROR "tolmira_test(${name}): LABELS takes one of ${tolmira_test_tiers}")
  endif()

  # Each tier with patterns is registered with a filter of its own; the
  # program's tier takes what no pattern claims. A tier's filter leaves out
  # the patterns of every later tier, so that no test is registered twice.
  set(claimed)
  set(later_patterns)
  set(tiers ${tolmira_test_tiers})
  list(REVERSE tiers)
  foreach(tier ${tiers})
    string(TOUPPER ${tier} key)
    if(NOT T_${key})
      continue()
    endif()
    if(tier STREQUAL T_LABELS)
      message(FATAL_ERROR "tolmira_test(${name}): ${key} repeats the program's own tier")
    endif()
    list(JOIN T_${key} ":" positive)
    set(filter "${positive}")
    if(later_patterns)
      list(JOIN later_patterns ":" negative)
      string(APPEND filter "-${negative}")
    endif()
    _tolmira_test_register(${name} ${tier} "${filter}" ${properties})
    list(APPEND later_patterns ${T_${key}})
  endforeach()
  set(filter "")
  if(later_patterns)
    list(JOIN later_patterns ":" negative)
    set(filter "-${negative}")
  endif()
  _tolmira_test_register(${name} ${T_LABELS} "${filter}" ${properties})
endfunction()

# Registers the tests of program `name` that `filter` selects (all when
# empty) with the label and timeout of `tier` and the further properties.
function(_tolmira_test_register name tier filter)
  set(filter_argument)
  if(filter)
    set(filter_argument TEST_FILTER "${filter}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${filter_argument}
    PROPERTIES ${ARGN} LABELS ${tier} TIMEOUT ${tolmira_test_timeout_${tier}})
endfunction()
