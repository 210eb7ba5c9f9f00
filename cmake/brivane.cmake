# Small helpers that keep the top-level CMakeLists a list of components.

function(brivane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 reports overlapping copies inside std::string's operator+ ("text" + std::string)
  # that cannot happen; GCC 13 no longer does.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# brivane_test(<component> [SLOW Suite.Test ...]): tests/<component>/*_test.cpp become one GoogleTest
# binary, its tests labelled with the component. The tests named after SLOW (a few seconds each) are
# labelled "slow" instead, so that ./test can leave them out (a label list does not survive the
# discovery step's quoting).
function(brivane_test component)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SLOW")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${component}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${component}")
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    BRIVANE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    BRIVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE brivane GTest::gtest GTest::gmock GTest::gtest_main)
  brivane_warnings(${target})
  if(NOT arg_SLOW)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
    return()
  endif()
  list(JOIN arg_SLOW ":" slow)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${slow}" PROPERTIES LABELS ${name})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}" PROPERTIES LABELS slow)
endfunction()

# Fuzz targets: fuzz/<name>_fuzz.cpp. With g++ they link a replay main and CTest runs every
# committed input in fuzz/corpus/<name>/; with BRIVANE_FUZZ and clang they become libFuzzer binaries.
function(brivane_fuzz_replays)
  file(GLOB targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source ${targets})
    get_filename_component(base ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${base})
    add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE brivane)
    brivane_warnings(${name}_replay)
    add_test(NAME fuzz_replay.${name}
      COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz)
  endforeach()
endfunction()

function(brivane_fuzzers)
  if(NOT BRIVANE_FUZZ)
    return()
  endif()
  # The code under test needs coverage instrumentation too, or libFuzzer explores blind; JUCE as
  # well, whose zip and XML readers sit under ours.
  target_compile_options(brivane PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(juce PRIVATE -fsanitize=fuzzer-no-link)
  file(GLOB targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source ${targets})
    get_filename_component(base ${source} NAME_WE)
    add_executable(${base} ${source})
    target_compile_options(${base} PRIVATE -fsanitize=fuzzer)
    target_link_options(${base} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${base} PRIVATE brivane)
  endforeach()
endfunction()

# Benchmarks: bench/<scenario>.cpp each become bench_<scenario>, built by the `benchmarks` target only.
function(brivane_benchmarks)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  if(NOT sources)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_custom_target(benchmarks)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(bench_${name} EXCLUDE_FROM_ALL ${source})
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_compile_definitions(bench_${name} PRIVATE BRIVANE_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}/bench")
    target_link_libraries(bench_${name} PRIVATE brivane benchmark::benchmark_main)
    brivane_warnings(bench_${name})
    add_dependencies(benchmarks bench_${name})
  endforeach()
endfunction()
