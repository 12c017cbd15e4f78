# tolmira_fuzzer(NAME SOURCE file [MAX_LEN bytes] LIBS lib...)
# Builds the fuzz program of one parser from its libFuzzer entry point.
#
# With TOLMIRA_FUZZ (the fuzz preset: Clang) every library is compiled with
# libFuzzer's coverage instrumentation and the sanitizers, and the program is
# a libFuzzer program. In every other build the program runs the entry point
# over the files it is given (testing/fuzz_replay_main.cpp). Either way the
# test NAME.corpus runs it over its seed corpus, the folder fuzz/corpus/NAME
# beside the source (no test while there is none). The target `fuzzers`
# builds every fuzz program and the libraries they need, nothing else;
# scripts/fuzz.sh runs them. MAX_LEN is the longest input worth trying
# (libFuzzer's default, 4096, when not given).
option(TOLMIRA_FUZZ "Instrument every library for libFuzzer (Clang only)" OFF)

if(TOLMIRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLMIRA_FUZZ needs Clang (cmake --preset fuzz)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

add_custom_target(fuzzers)
add_library(tolmira_fuzz_replay OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/testing/fuzz_replay_main.cpp)

function(tolmira_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE;MAX_LEN" "LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCE})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(TARGET ${name} PROPERTY TOLMIRA_ROLE fuzz)
  if(TOLMIRA_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:tolmira_fuzz_replay>)
  endif()
  add_dependencies(fuzzers ${name})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  set_property(TARGET ${name} PROPERTY TOLMIRA_FUZZ_CORPUS ${corpus})
  set_property(TARGET ${name} PROPERTY TOLMIRA_FUZZ_MAX_LEN ${F_MAX_LEN})
  set_property(GLOBAL APPEND PROPERTY TOLMIRA_FUZZERS ${name})
  if(BUILD_TESTING AND EXISTS ${corpus})
    # -runs=0: libFuzzer runs the files once; the replay ignores options.
    add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(${name}.corpus PROPERTIES LABELS unit TIMEOUT ${tolmira_test_timeout_unit})
  endif()
endfunction()

# Writes fuzzers.txt into the build folder: one line per fuzz program, its
# path, its corpus folder and its longest input (0: libFuzzer's default).
function(tolmira_write_fuzzer_list)
  get_property(names GLOBAL PROPERTY TOLMIRA_FUZZERS)
  set(lines "")
  foreach(name IN LISTS names)
    get_target_property(corpus ${name} TOLMIRA_FUZZ_CORPUS)
    get_target_property(max_len ${name} TOLMIRA_FUZZ_MAX_LEN)
    if(NOT max_len)
      set(max_len 0)
    endif()
    string(APPEND lines "$<TARGET_FILE:${name}> ${corpus} ${max_len}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${lines}")
endfunction()
