# libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer (clang only).
# Every fuzzer is also a ctest test that runs for FUZZ_SECONDS from its seed corpus.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BUILD_FUZZERS needs clang (use the 'fuzz' preset)")
endif()
if(NOT PROJECT_SANITIZERS)
  message(FATAL_ERROR "BUILD_FUZZERS needs PROJECT_SANITIZERS (the 'fuzz' preset sets address,undefined)")
endif()
set(FUZZ_SECONDS 30 CACHE STRING "How long each fuzzer runs as a test")
# The project's code is instrumented for coverage; only the fuzzers link libFuzzer's main.
target_compile_options(project_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
enable_testing()

# add_fuzzer(<name> SOURCES <files...> LIBRARIES <targets...> CORPUS <seed folder>)
function(add_fuzzer name)
  cmake_parse_arguments(FUZZ "" "CORPUS" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${FUZZ_SOURCES})
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES} project_options)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work_corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${work_corpus})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${FUZZ_SECONDS} -rss_limit_mb=2048 -print_final_stats=1
            ${work_corpus} ${FUZZ_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
