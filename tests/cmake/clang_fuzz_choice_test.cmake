# Run by CTest with cmake -P: configures a small project that makes the clang fuzz checks, once with a
# stand-in clang that cannot link -fsanitize=fuzzer (as a clang without libclang-rt-<version>-dev) and
# once with one that can, and checks which tests each run gets and what it is told.
#   -DSOURCE=<repository> -DWORK=<scratch folder> -DGENERATOR=<CMake generator>
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/project)
file(WRITE ${WORK}/project/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(choice NONE)\n"
  "enable_testing()\ninclude(${SOURCE}/cmake/clang_fuzz.cmake)\nbrivane_clang_fuzz_checks()\n")

# A compiler that writes the file after -o, or, for the bare one, refuses any -fsanitize=fuzzer link the
# way clang 14 does without its runtimes.
function(stand_in folder bare)
  file(MAKE_DIRECTORY ${WORK}/${folder})
  set(refuse "")
  if(bare)
    set(refuse [[for a in "$@"; do case "$a" in -fsanitize=*fuzzer*)
  echo "/usr/bin/ld: cannot find /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a: No such file or directory" >&2
  echo "clang: error: linker command failed with exit code 1 (use -v to see invocation)" >&2
  exit 1;; esac; done
]])
  endif()
  foreach(name clang clang++)
    file(WRITE ${WORK}/${folder}/${name} "#!/bin/sh\n${refuse}"
      [[out=; while [ $# -gt 0 ]; do if [ "$1" = -o ]; then out="$2"; fi; shift; done
[ -n "$out" ] && : > "$out"
]])
    file(CHMOD ${WORK}/${folder}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
endfunction()

# Configures with the stand-in of `folder`; its standard error and the tests it lists.
function(configure_with folder errors tests)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/build-${folder} -G ${GENERATOR}
      -DBRIVANE_CLANG_CXX=${WORK}/${folder}/clang++ -DBRIVANE_CLANG_C=${WORK}/${folder}/clang
    RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE stderr)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "configuring with the ${folder} clang failed:\n${stderr}")
  endif()
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${WORK}/build-${folder} OUTPUT_VARIABLE listed)
  set(${errors} "${stderr}" PARENT_SCOPE)
  set(${tests} "${listed}" PARENT_SCOPE)
endfunction()

# Stops with the text unless the condition (a text in if() syntax) holds.
function(expect condition text)
  cmake_language(EVAL CODE "if(NOT (${condition}))\n message(FATAL_ERROR [==[${text}]==])\nendif()")
endfunction()

stand_in(bare TRUE)
configure_with(bare errors tests)
string(FIND "${errors}" "The clang fuzz build is left out (fuzz_clang.* not run): ${WORK}/bare/clang++ cannot link a libFuzzer program with the sanitizers (/usr/bin/ld: cannot find" said)
expect("said GREATER -1" "a bare clang: configuring does not say that the fuzz build is left out and why:\n${errors}")
string(FIND "${tests}" "fuzz_clang.left_out" listed)
string(FIND "${tests}" "fuzz_clang.build" building)
expect("listed GREATER -1 AND building EQUAL -1" "a bare clang: the tests are not the left-out one alone:\n${tests}")
# The slow tests of that build pass, the left-out one skipped with its reason.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -L slow WORKING_DIRECTORY ${WORK}/build-bare
  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(FIND "${output}" "fuzz_clang.left_out (Skipped)" skipped)
expect("code EQUAL 0 AND skipped GREATER -1" "a bare clang: the slow tests do not pass with the fuzz build skipped:\n${output}")

stand_in(full FALSE)
configure_with(full errors tests)
string(FIND "${errors}" "left out" said)
expect("said EQUAL -1" "a clang with its runtimes: configuring says the fuzz build is left out:\n${errors}")
string(FIND "${tests}" "fuzz_clang.configure" configuring)
string(FIND "${tests}" "fuzz_clang.build" building)
string(FIND "${tests}" "fuzz_clang.left_out" listed)
expect("configuring GREATER -1 AND building GREATER -1 AND listed EQUAL -1"
  "a clang with its runtimes: the fuzz build's tests are not all there:\n${tests}")
file(REMOVE_RECURSE ${WORK})
