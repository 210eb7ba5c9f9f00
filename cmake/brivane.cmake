# Small helpers that keep the top-level CMakeLists a list of components, and, at the end, the layers of
# the system library with the graph of what each uses.

function(brivane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 reports overlapping copies inside std::string's operator+ ("text" + std::string)
  # that cannot happen; GCC 13 no longer does.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# brivane_layer(<name> FOLDERS <folder>... DEPENDS <layer or target>...): declares the static library
# brivane_<name> of the sources under src/<folder> (subfolders included, unless another layer names
# them), linking publicly what it depends on: layers declared before it, by name, and outside libraries
# (juce, ZLIB::ZLIB, ...), by target. DEPENDS names what the layer's own files use, so that the calls
# read as a graph; brivane_layers_complete creates the libraries. The program entry, src/cli/main.cpp,
# is the executable's own.
function(brivane_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;DEPENDS")
  get_property(earlier GLOBAL PROPERTY BRIVANE_LAYER_NAMES)
  set(depends)
  foreach(item ${arg_DEPENDS})
    list(FIND earlier ${item} at)
    if(at GREATER -1)
      list(APPEND depends brivane_${item})
    elseif(TARGET ${item})
      list(APPEND depends ${item})
    else()
      # A layer declared further down, or the layer itself, lands here too: the graph has no cycles.
      message(FATAL_ERROR "layer ${name} depends on ${item}, which is neither a layer declared before it nor a target")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BRIVANE_LAYER_NAMES ${name})
  set_property(GLOBAL APPEND PROPERTY BRIVANE_LAYER_FOLDERS ${arg_FOLDERS})
  set_property(GLOBAL PROPERTY BRIVANE_LAYER_${name}_FOLDERS ${arg_FOLDERS})
  set_property(GLOBAL PROPERTY BRIVANE_LAYER_${name}_DEPENDS ${depends})
endfunction()

# Creates the libraries declared by brivane_layer, each source in the library of the deepest layer
# folder that holds it; fails when a source under src/ belongs to none. Writes the graph to
# layers.txt in the build folder, one line a layer: its name, its folders and the layers it depends on,
# the last two joined by "," (what tools/check_layers.sh reads).
function(brivane_layers_complete)
  get_property(names GLOBAL PROPERTY BRIVANE_LAYER_NAMES)
  get_property(all_folders GLOBAL PROPERTY BRIVANE_LAYER_FOLDERS)
  file(GLOB_RECURSE every CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
  list(FILTER every EXCLUDE REGEX "/src/cli/main\\.cpp$")
  set(claimed)
  set(table "")
  foreach(name ${names})
    get_property(folders GLOBAL PROPERTY BRIVANE_LAYER_${name}_FOLDERS)
    get_property(depends GLOBAL PROPERTY BRIVANE_LAYER_${name}_DEPENDS)
    set(sources)
    foreach(source ${every})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${source})
      # The deepest declared folder that holds the source decides its layer.
      set(best "")
      foreach(folder ${all_folders})
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${relative}" 0 ${length} head)
        string(LENGTH "${best}" best_length)
        if(head STREQUAL "${folder}/" AND length GREATER best_length)
          set(best "${folder}/")
        endif()
      endforeach()
      string(LENGTH "${best}" best_length)
      if(best_length GREATER 0)
        string(REGEX REPLACE "/$" "" best "${best}")
        list(FIND folders "${best}" at)
        if(at GREATER -1)
          list(APPEND sources ${source})
        endif()
      endif()
    endforeach()
    list(APPEND claimed ${sources})
    add_library(brivane_${name} STATIC ${sources})
    target_include_directories(brivane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(brivane_${name} PUBLIC ${depends})
    brivane_warnings(brivane_${name})
    set(layers ${depends})
    list(FILTER layers INCLUDE REGEX "^brivane_")
    list(TRANSFORM layers REPLACE "^brivane_" "")
    list(JOIN folders "," folder_text)
    list(JOIN layers "," layer_text)
    string(APPEND table "${name} ${folder_text} ${layer_text}\n")
  endforeach()
  list(REMOVE_ITEM every ${claimed})
  if(every)
    message(FATAL_ERROR "sources in no layer: ${every}")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${table}")
endfunction()

# brivane_link_check(<test> <library>): the test <test> builds an empty program that links the whole of
# the library and, besides, only what the library depends on. A call from any of its files to anything
# else then fails to link, where an ordinary link would resolve it against whatever another library
# had already pulled in.
function(brivane_link_check test library)
  set(main ${CMAKE_BINARY_DIR}/link_check_main.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  add_executable(${library}_link_check EXCLUDE_FROM_ALL ${main})
  target_link_libraries(${library}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  # Only whether it links counts: stripped, the programs take megabytes instead of the hundreds that
  # whole layers with their debug information would.
  target_link_options(${library}_link_check PRIVATE LINKER:--strip-all)
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${library}_link_check)
  # Two builds at once in one build folder would trip over each other.
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK build_folder LABELS layers)
endfunction()

# A link check per layer, layers.link.<name>.
function(brivane_layer_link_checks)
  get_property(names GLOBAL PROPERTY BRIVANE_LAYER_NAMES)
  foreach(name ${names})
    brivane_link_check(layers.link.${name} brivane_${name})
  endforeach()
endfunction()

# brivane_test(<component> [RECURSE] [SLOW Suite.Test ...]): tests/<component>/*_test.cpp (with
# RECURSE, those of its subfolders too) become one GoogleTest binary, its tests labelled with the
# component. The tests named after SLOW (a few seconds each) are
# labelled "slow" instead, so that ./test can leave them out (a label list does not survive the
# discovery step's quoting).
function(brivane_test component)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RECURSE" "" "SLOW")
  if(arg_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${component}/*_test.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${component}/*_test.cpp)
  endif()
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
  if(NOT TARGET brivane_test_main)
    add_library(brivane_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
    target_link_libraries(brivane_test_main PUBLIC brivane GTest::gtest)
    brivane_warnings(brivane_test_main)
  endif()
  target_link_libraries(${target} PRIVATE brivane GTest::gtest GTest::gmock brivane_test_main)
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
    add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp
      ${PROJECT_SOURCE_DIR}/fuzz/fuzz_initialize.cpp)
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
  get_property(layers GLOBAL PROPERTY BRIVANE_LAYER_NAMES)
  foreach(layer ${layers})
    target_compile_options(brivane_${layer} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  target_compile_options(juce PRIVATE -fsanitize=fuzzer-no-link)
  # `fuzzers` builds every target and nothing else.
  add_custom_target(fuzzers)
  file(GLOB targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source ${targets})
    get_filename_component(base ${source} NAME_WE)
    add_executable(${base} ${source} ${PROJECT_SOURCE_DIR}/fuzz/fuzz_initialize.cpp)
    target_compile_options(${base} PRIVATE -fsanitize=fuzzer)
    target_link_options(${base} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${base} PRIVATE brivane)
    add_dependencies(fuzzers ${base})
  endforeach()
endfunction()

# The clang fuzz build that CTest makes (brivane_clang_fuzz_checks), in a file of its own so that its
# test can configure it alone.
include(${CMAKE_CURRENT_LIST_DIR}/clang_fuzz.cmake)

# Benchmarks: bench/<scenario>.cpp each become bench_<scenario>, built by the `benchmarks` target only.
# bench/bench_main.cpp is the main of those that have none of their own (an archive member, as
# benchmark_main is).
function(brivane_benchmarks)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/bench_main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_library(brivane_bench_main STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/bench_main.cpp)
  target_link_libraries(brivane_bench_main PUBLIC brivane benchmark::benchmark)
  brivane_warnings(brivane_bench_main)
  add_custom_target(benchmarks)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(bench_${name} EXCLUDE_FROM_ALL ${source})
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_compile_definitions(bench_${name} PRIVATE BRIVANE_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}/bench")
    target_link_libraries(bench_${name} PRIVATE brivane brivane_bench_main benchmark::benchmark)
    brivane_warnings(bench_${name})
    add_dependencies(benchmarks bench_${name})
  endforeach()
endfunction()

# The dependency graph of the system library: one static library per layer, each naming the layers
# declared before it that its files use, and the outside libraries they use. CTest links each
# layer whole over only what it names (layers.link.*), so that a call up the layers, or sideways between
# rooms, fails to link; tools/check_layers.sh holds the includes to the same graph.
brivane_layer(core FOLDERS core)
brivane_layer(model FOLDERS model DEPENDS core)
brivane_layer(formula FOLDERS formula DEPENDS core model)
brivane_layer(formula_functions FOLDERS formula/functions DEPENDS core model formula)
brivane_layer(edit FOLDERS edit DEPENDS core model formula)
brivane_layer(io_common FOLDERS io/common DEPENDS core model ZLIB::ZLIB)
brivane_layer(io_xml FOLDERS io/xml DEPENDS core io_common)
brivane_layer(io_native FOLDERS io/native DEPENDS core model io_common ZLIB::ZLIB)
brivane_layer(io_csv FOLDERS io/csv DEPENDS core model formula io_common)
brivane_layer(io_xmldata FOLDERS io/xmldata DEPENDS core model io_common io_xml io_csv)
brivane_layer(io_xlsx FOLDERS io/xlsx DEPENDS core formula io_common io_xml)
brivane_layer(io_xlsx_package FOLDERS io/xlsx/package DEPENDS core io_common io_xml io_xlsx ZLIB::ZLIB minizip::minizip)
brivane_layer(io_xlsx_read FOLDERS io/xlsx/read
  DEPENDS core model formula edit io_common io_xml io_xlsx io_xlsx_package)
brivane_layer(io_xlsx_write FOLDERS io/xlsx/write
  DEPENDS core model formula edit io_common io_xml io_xlsx io_xlsx_package)
brivane_layer(io FOLDERS io
  DEPENDS core model edit io_common io_native io_csv io_xmldata io_xlsx_read io_xlsx_write)
brivane_layer(layout FOLDERS layout DEPENDS core model formula edit juce)
brivane_layer(render_cell FOLDERS render/cell DEPENDS core model formula edit layout juce)
brivane_layer(render_pdf FOLDERS render/pdf DEPENDS core io_common juce)
brivane_layer(render_chart FOLDERS render/chart DEPENDS core layout render_cell juce)
brivane_layer(render_screen FOLDERS render/screen
  DEPENDS core model formula edit io_common layout render_cell juce PNG::PNG)
brivane_layer(render_print FOLDERS render/print
  DEPENDS core model formula edit layout render_cell render_chart render_pdf juce)
brivane_layer(templates FOLDERS templates DEPENDS core model io_native)
# The program's entry, in cli, hands the function library to the formula layer.
brivane_layer(cli FOLDERS cli
  DEPENDS core model formula formula_functions edit io layout render_pdf render_print render_screen templates juce)
brivane_layers_complete()
