# With clang, its libFuzzer and its sanitizer runtimes installed, CTest makes the fuzz build the README
# gives (in clang-fuzz/ of the build folder), builds every target there and runs each over its committed
# corpus, so that the fuzz build cannot stop compiling unseen. The build is one of its own, hence
# labelled slow; it is made from the plain test build only, since it is sanitized already.

# brivane_probe_clang_fuzz(<clang++> <folder> <result> <reason>): whether the compiler links a small
# libFuzzer program with AddressSanitizer and UndefinedBehaviorSanitizer, tried in <folder>. Debian's
# clang only recommends its runtimes (libclang-rt-<version>-dev), so a bare clang compiles everything
# and fails at the first fuzz target's link. <result> is set to TRUE or FALSE; <reason>, on failure, to
# the compiler's first error line.
function(brivane_probe_clang_fuzz compiler folder result reason)
  file(MAKE_DIRECTORY ${folder})
  file(REMOVE ${folder}/probe)
  file(WRITE ${folder}/probe.cpp "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(COMMAND ${compiler} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(code EQUAL 0 AND EXISTS ${folder}/probe)
    set(${result} TRUE PARENT_SCOPE)
    set(${reason} "" PARENT_SCOPE)
    return()
  endif()
  set(first "exit status ${code}")
  string(REGEX MATCH "[^\n]*(error|cannot find|not found)[^\n]*" line "${output}")
  if(line)
    string(STRIP "${line}" first)
  endif()
  set(${result} FALSE PARENT_SCOPE)
  set(${reason} "${first}" PARENT_SCOPE)
endfunction()

# When the fuzz build is left out, configuring says why on standard error (which ./test shows), and the
# test fuzz_clang.left_out says it again at every run of the slow tests, as a skipped test.
function(brivane_clang_fuzz_left_out why)
  set(text "The clang fuzz build is left out (fuzz_clang.* not run): ${why}")
  message(NOTICE "${text}")
  add_test(NAME fuzz_clang.left_out COMMAND sh -c "echo \"$0\"; exit 77" "${text}")
  set_tests_properties(fuzz_clang.left_out PROPERTIES SKIP_RETURN_CODE 77 LABELS "slow;fuzz")
endfunction()

function(brivane_clang_fuzz_checks)
  if(BRIVANE_FUZZ OR BRIVANE_SANITIZE)
    return()
  endif()
  find_program(BRIVANE_CLANG_CXX clang++)
  find_program(BRIVANE_CLANG_C clang)
  if(NOT BRIVANE_CLANG_CXX OR NOT BRIVANE_CLANG_C)
    brivane_clang_fuzz_left_out("no clang and clang++ found")
    return()
  endif()
  brivane_probe_clang_fuzz(${BRIVANE_CLANG_CXX} ${CMAKE_BINARY_DIR}/clang-fuzz-probe linked why)
  if(NOT linked)
    string(CONCAT text "${BRIVANE_CLANG_CXX} cannot link a libFuzzer program with the sanitizers (${why}); "
      "on Debian they come in libclang-rt-<version>-dev")
    brivane_clang_fuzz_left_out("${text}")
    return()
  endif()
  set(folder ${CMAKE_BINARY_DIR}/clang-fuzz)
  set(options -DBRIVANE_FUZZ=ON -DBRIVANE_SANITIZE=ON -DBRIVANE_TESTS=OFF)
  foreach(language CXX C)
    if(CMAKE_${language}_COMPILER_LAUNCHER)
      list(APPEND options "-DCMAKE_${language}_COMPILER_LAUNCHER=${CMAKE_${language}_COMPILER_LAUNCHER}")
    endif()
  endforeach()
  add_test(NAME fuzz_clang.configure
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${folder} -G ${CMAKE_GENERATOR}
      -DCMAKE_CXX_COMPILER=${BRIVANE_CLANG_CXX} -DCMAKE_C_COMPILER=${BRIVANE_CLANG_C} ${options})
  # As many jobs as ./test was given.
  add_test(NAME fuzz_clang.build
    COMMAND sh -c "\"$0\" --build \"$1\" --target fuzzers -j \"\${BRIVANE_JOBS:-$(nproc)}\"" ${CMAKE_COMMAND} ${folder})
  set_tests_properties(fuzz_clang.configure PROPERTIES FIXTURES_SETUP clang_fuzz_configured LABELS "slow;fuzz")
  set_tests_properties(fuzz_clang.build PROPERTIES FIXTURES_REQUIRED clang_fuzz_configured
    FIXTURES_SETUP clang_fuzz_built LABELS "slow;fuzz" TIMEOUT 14400)
  file(GLOB targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source ${targets})
    get_filename_component(base ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${base})
    # -runs=0: every input of the corpus once, nothing more; what libFuzzer would add goes to a scratch folder.
    add_test(NAME fuzz_clang.${name}
      COMMAND sh -c "mkdir -p \"$1\" && exec \"$0\" -runs=0 \"$1\" \"$2\"" ${folder}/${base}
        ${folder}/scratch/${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_clang.${name} PROPERTIES FIXTURES_REQUIRED clang_fuzz_built LABELS "slow;fuzz")
  endforeach()
endfunction()
