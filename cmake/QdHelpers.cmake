# Shared CMake functions: each folder adds its sources and tests to the library
# that owns it; the libraries themselves are declared once in src/CMakeLists.txt.

# Compile options of the project's own code.
function(qd_code_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# Test programs also include the shared test support below tests/
# ("support/toolrunner.h").
function(qd_test_options target)
  qd_code_options(${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Tests assign objects to themselves, ask typeid of dereferenced results and
    # wrap long expected texts over several literals on purpose.
    target_compile_options(${target} PRIVATE -Wno-self-assign-overloaded
                           -Wno-potentially-evaluated-expression -Wno-string-concatenation)
  endif()
endfunction()

# qd_no_undefined(target): a shared library whose undeclared dependencies fail
# at link time. Not under clang's sanitizers: clang links the sanitizer
# runtime into executables only, so its sanitized libraries leave those
# symbols to the program; the gcc builds keep the check.
function(qd_no_undefined target)
  if(NOT (QD_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# qd_version_note(target): the library carries the project's version record in
# an ELF note (src/platform/modules/versionnote.h), which the version reader
# finds in the file's bytes without loading the file.
function(qd_version_note target)
  set(major ${PROJECT_VERSION_MAJOR})
  set(minor ${PROJECT_VERSION_MINOR})
  set(build ${PROJECT_VERSION_PATCH})
  set(revision ${PROJECT_VERSION_TWEAK})
  foreach(part major minor build revision)
    if("${${part}}" STREQUAL "")
      set(${part} 0)
    endif()
  endforeach()
  set(source ${PROJECT_BINARY_DIR}/generated/versionnote.c)
  file(CONFIGURE OUTPUT ${source} CONTENT
       "#include \"${PROJECT_SOURCE_DIR}/src/platform/modules/versionnote.h\"\nQD_VERSION_NOTE(${major}, ${minor}, ${build}, ${revision});\n")
  target_sources(${target} PRIVATE ${source})
endfunction()

# qd_library(name DEPS ...): an OBJECT library name_obj, the shared library made
# from it and the test program name_tests that links the object library, so that
# tests reach internals the shared library hides.
function(qd_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  add_library(${name}_obj OBJECT)
  qd_code_options(${name}_obj)
  string(TOUPPER ${name} upper)
  target_compile_definitions(${name}_obj PRIVATE ${upper}_BUILD)
  target_link_libraries(${name}_obj PUBLIC ${ARG_DEPS})

  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE ${name}_obj PUBLIC ${ARG_DEPS})
  qd_no_undefined(${name})
  qd_version_note(${name})

  add_executable(${name}_tests)
  qd_test_options(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE ${name}_obj ${ARG_DEPS} ${ARG_TEST_DEPS}
                        GTest::gmock GTest::gtest Threads::Threads)
  target_sources(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/testmain.cpp)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QD_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# qd_sources(library file...): adds sources to a library.
function(qd_sources name)
  target_sources(${name}_obj PRIVATE ${ARGN})
endfunction()

# qd_tests(library file...): adds test sources to the library's test program.
function(qd_tests name)
  target_sources(${name}_tests PRIVATE ${ARGN})
endfunction()

# qd_process_test(name library file... [LIBS ...]): a test program of its own, for
# facts that hold only in a fresh process (counters, process exit).
function(qd_process_test name library)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/testmain.cpp)
  qd_test_options(${name})
  target_link_libraries(${name} PRIVATE ${library}_obj ${ARG_LIBS}
                        GTest::gmock GTest::gtest Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# qd_fuzz(name library file... [CORPUS dir] [DICT file]): a fuzz target. Under
# libFuzzer it is a real fuzzer; otherwise the standalone driver replays the
# corpus and mutates inputs for QD_FUZZ_SECONDS, and the run is a test. A
# dictionary (libFuzzer's format) gives both the tokens to splice in.
function(qd_fuzz name library)
  cmake_parse_arguments(ARG "" "CORPUS;DICT" "" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  qd_code_options(${name})
  target_link_libraries(${name} PRIVATE ${library}_obj)
  if(QD_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/standalonedriver.cpp)
    set(corpus "")
    if(ARG_CORPUS)
      set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    endif()
    set(dict "")
    if(ARG_DICT)
      set(dict -dict=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT})
    endif()
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${QD_FUZZ_SECONDS} ${dict} ${corpus})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz")
  endif()
endfunction()

# qd_bench(name file... LIBS ...): a Google Benchmark program; a short smoke run
# of it is a test, so that benchmarks keep building and running.
function(qd_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  qd_code_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.001)
  set_tests_properties(${name} PROPERTIES LABELS "bench")
endfunction()

# qd_folder(<library> [<library> ...]): adds every source of the calling folder
# to each library named (code compiled into several libraries, such as the delay
# loader, names them all) and every *_test.cpp to the first library's test
# program. Files that are neither (fuzz targets, benchmarks) live in fuzz/ and
# bench/.
function(qd_folder name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
    qd_tests(${name} ${tests})
  endif()
  if(sources)
    foreach(library IN ITEMS ${name} ${ARGN})
      qd_sources(${library} ${sources})
    endforeach()
  endif()
endfunction()
