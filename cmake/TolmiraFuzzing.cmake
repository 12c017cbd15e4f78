# tolmira_fuzzer(NAME SOURCE file LIBS lib...)
# Builds the libFuzzer target of one wire decoder. libFuzzer comes with Clang,
# so other compilers build none; every build runs the same entry point over
# its corpus in the decoder's tests.
option(TOLMIRA_FUZZERS "Build the libFuzzer targets" ON)

function(tolmira_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE" "LIBS" ${ARGN})
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND TOLMIRA_FUZZERS))
    return()
  endif()
  add_executable(${name} ${F_SOURCE})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(TARGET ${name} PROPERTY TOLMIRA_ROLE fuzz)
endfunction()
