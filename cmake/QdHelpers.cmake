# Shared CMake functions: each folder adds its sources and tests to the library
# that owns it; the libraries themselves are declared once in src/CMakeLists.txt.

# Compile options of the project's own code.
function(qd_code_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers
                         $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override -Woverloaded-virtual
                         -Wnon-virtual-dtor>)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src
                             ${PROJECT_BINARY_DIR}/generated)
endfunction()

# Writes the names of the compiled-in feature and value numbers
# (datamodel/vocabulary/featureids.inc and valueids.inc below the build
# folder's generated/) from the vocabulary's row files, and again whenever a row
# file changes.
function(qd_vocabulary_ids)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(rows ${PROJECT_SOURCE_DIR}/src/datamodel/vocabulary)
  set(script ${PROJECT_SOURCE_DIR}/tools/vocabulary/makeenums.py)
  file(GLOB defs CONFIGURE_DEPENDS ${rows}/featurerows*.def ${rows}/valuerows*.def)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${defs} ${script})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${script} ${rows}
                          ${PROJECT_BINARY_DIR}/generated/datamodel/vocabulary
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the names of the vocabulary's numbers could not be written")
  endif()
endfunction()

# Test programs also include the shared test support below tests/
# ("support/toolrunner.h") and link the platform's test support.
function(qd_test_options target)
  qd_code_options(${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
                             QD_FIXTURE_PRINTER_DIR="${PROJECT_SOURCE_DIR}/tests/support/fixtureprinter")
  target_link_libraries(${target} PRIVATE qdplatform_testing)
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

# qd_library(name [PACKAGE] [TESTING] DEPS ... [DELAYLOADS ...] FOLDERS ...): one
# library of the map of the layers in src/CMakeLists.txt. DEPS are what it
# links, DELAYLOADS the package's libraries that it loads by name at run time,
# FOLDERS the folders below src/ whose code it is built from, one a line,
# grouped into tiers by the word TIER (lowest first) where the library orders
# them.
#
# A system library is an OBJECT library name_obj, the shared library made from
# it and the test program name_tests that links the object library, so that
# tests reach internals the shared library hides. A PACKAGE library (the driver
# package's others) is built by its folder's own CMakeLists.txt; a TESTING
# library is test support, a static library that tests and tools link and no
# shipped library may. Every folder named must exist; qd_build_folders() adds
# their sources once every library is declared.
function(qd_library name)
  cmake_parse_arguments(ARG "PACKAGE;TESTING" "" "DEPS;TEST_DEPS;DELAYLOADS;FOLDERS" ${ARGN})
  # FOLDERS may be grouped into tiers, lowest first, each group opened by the
  # word TIER: a folder of a tier includes only the headers of its own folder
  # and of lower tiers of the library (the layering check holds it to that,
  # tests aside). Without TIER the library's folders are not ordered.
  set(folders "")
  set(tiers "")
  set(tier -1)
  foreach(item IN LISTS ARG_FOLDERS)
    if(item STREQUAL "TIER")
      math(EXPR tier "${tier} + 1")
    else()
      list(APPEND folders ${item})
      if(tier GREATER_EQUAL 0)
        list(APPEND tiers "${item}=${tier}")
      elseif(ARG_FOLDERS MATCHES "(^|;)TIER(;|$)")
        message(FATAL_ERROR "qd_library(${name}): ${item} comes before the first TIER")
      endif()
    endif()
  endforeach()
  set(ARG_FOLDERS ${folders})
  if(NOT ARG_FOLDERS)
    message(FATAL_ERROR "qd_library(${name}): no FOLDERS")
  endif()
  foreach(folder IN LISTS ARG_FOLDERS)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      message(FATAL_ERROR "qd_library(${name}): the folder src/${folder} does not exist")
    endif()
    get_property(owner GLOBAL PROPERTY QD_OWNER_${folder})
    if(NOT owner)
      set_property(GLOBAL PROPERTY QD_OWNER_${folder} ${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY QD_LIBRARIES_OF_${folder} ${name})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QD_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY QD_FOLDERS_OF_${name} ${ARG_FOLDERS})
  # The map as the layering check reads it: the libraries that this one may
  # include from, and its folders.
  set(reaches "")
  foreach(dependency IN LISTS ARG_DEPS ARG_DELAYLOADS)
    if(dependency MATCHES "^qd")
      list(APPEND reaches ${dependency})
    endif()
  endforeach()
  set(kind system)
  if(ARG_PACKAGE)
    set(kind package)
  elseif(ARG_TESTING)
    set(kind testing)
  endif()
  string(JOIN " " reaches_text ${reaches})
  string(JOIN " " folders_text ${ARG_FOLDERS})
  string(JOIN " " tiers_text ${tiers})
  set_property(GLOBAL APPEND PROPERTY QD_LAYER_MAP
               "library ${name} ${kind}" "reaches ${name} ${reaches_text}"
               "folders ${name} ${folders_text}" "tiers ${name} ${tiers_text}")
  if(ARG_PACKAGE)
    set_property(GLOBAL PROPERTY QD_PACKAGE_${name} ON)
    return()
  endif()
  if(ARG_TESTING)
    set_property(GLOBAL PROPERTY QD_TESTING_${name} ON)
    add_library(${name} STATIC)
    qd_code_options(${name})
    return()
  endif()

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

# qd_build_folders(): after every qd_library of the map, adds each folder's
# sources to the libraries that list it (its *_test.cpp files to the test
# program of the first), then the folder's own CMakeLists.txt, where it has
# one, for what else it builds (tool tests, process tests, probes). Writes the
# map for the layering check into the build folder.
function(qd_build_folders)
  get_property(libraries GLOBAL PROPERTY QD_LIBRARIES)
  set(done "")
  foreach(library IN LISTS libraries)
    get_property(folders GLOBAL PROPERTY QD_FOLDERS_OF_${library})
    get_property(package GLOBAL PROPERTY QD_PACKAGE_${library})
    get_property(testing GLOBAL PROPERTY QD_TESTING_${library})
    foreach(folder IN LISTS folders)
      set(path ${PROJECT_SOURCE_DIR}/src/${folder})
      if(package)
        if(NOT EXISTS ${path}/CMakeLists.txt)
          message(FATAL_ERROR "${library}: a package library is built by src/${folder}/CMakeLists.txt")
        endif()
      else()
        file(GLOB sources CONFIGURE_DEPENDS ${path}/*.cpp)
        file(GLOB tests CONFIGURE_DEPENDS ${path}/*_test.cpp)
        if(tests)
          list(REMOVE_ITEM sources ${tests})
        endif()
        get_property(owner GLOBAL PROPERTY QD_OWNER_${folder})
        if(testing)
          if(tests)
            message(FATAL_ERROR "${library}: test support holds no tests (src/${folder})")
          endif()
          target_sources(${library} PRIVATE ${sources})
        else()
          if(tests AND owner STREQUAL library)
            qd_tests(${library} ${tests})
          endif()
          if(sources)
            qd_sources(${library} ${sources})
          endif()
        endif()
      endif()
      if(EXISTS ${path}/CMakeLists.txt AND NOT folder IN_LIST done)
        list(APPEND done ${folder})
        add_subdirectory(${path} ${CMAKE_BINARY_DIR}/src/${folder})
      endif()
    endforeach()
  endforeach()
  get_property(map GLOBAL PROPERTY QD_LAYER_MAP)
  string(JOIN "\n" map_text ${map})
  file(WRITE ${CMAKE_BINARY_DIR}/layers.map "${map_text}\n")
endfunction()

# qd_folder(<library> ...): states in a folder's CMakeLists.txt which libraries
# it belongs to; the map in src/CMakeLists.txt must say the same (the sources
# themselves come from the map).
function(qd_folder)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(libraries GLOBAL PROPERTY QD_LIBRARIES_OF_${folder})
  foreach(library IN ITEMS ${ARGN})
    if(NOT library IN_LIST libraries)
      message(FATAL_ERROR "src/${folder} is not in the FOLDERS of ${library} in src/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# qd_sources(library file...): adds sources to a library.
function(qd_sources name)
  target_sources(${name}_obj PRIVATE ${ARGN})
endfunction()

# qd_tests(library file...): adds test sources to the library's test program.
function(qd_tests name)
  target_sources(${name}_tests PRIVATE ${ARGN})
endfunction()

# qd_process_test(name library file... [LIBS ...]): a test program of its own, run
# whole as one CTest entry, for process tests that need a name of their own or
# start copies of themselves.
function(qd_process_test name library)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/testmain.cpp)
  qd_test_options(${name})
  target_link_libraries(${name} PRIVATE ${library}_obj ${ARG_LIBS}
                        GTest::gmock GTest::gtest Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# qd_process_tests(library file...): tests of facts that hold only in a fresh
# process (counters, process exit), in the library's one program
# library_processtests; each test is its own CTest entry and so runs in a
# process of its own. Folders add their files to it.
function(qd_process_tests library)
  set(program ${library}_processtests)
  if(NOT TARGET ${program})
    add_executable(${program} ${PROJECT_SOURCE_DIR}/tests/testmain.cpp)
    qd_test_options(${program})
    target_link_libraries(${program} PRIVATE ${library}_obj GTest::gmock GTest::gtest
                          Threads::Threads)
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60)
  endif()
  foreach(file IN LISTS ARGN)
    target_sources(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
endfunction()

# qd_tool_tests(name library file... [LIBS ...] [ENVIRONMENT ...]): the checks of a
# folder against outside tools, as the test program library_name_tooltests of
# their own; each test is its own CTest entry, labelled "tool".
function(qd_tool_tests name library)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT" ${ARGN})
  set(program ${library}_${name}_tooltests)
  add_executable(${program} ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/testmain.cpp)
  qd_test_options(${program})
  target_link_libraries(${program} PRIVATE ${library}_obj ${ARG_LIBS} GTest::gmock GTest::gtest
                        Threads::Threads)
  if(ARG_ENVIRONMENT)
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS tool ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tool)
  endif()
endfunction()

# qd_fuzz(name library file... [SHARED] [REACH] [CORPUS dir...] [DICT file]): a fuzz target, and
# its CTest entry; a dictionary (libFuzzer's format) gives tokens to splice in. Without libFuzzer the standalone driver replays the corpus, in name
# order and without mutation, so that a failure repeats wherever it ran;
# under the fuzz preset (libFuzzer) the entry mutates for QD_FUZZ_SECONDS,
# keeping what it finds in the build folder, and a second entry
# (<name>_replay, labelled fuzz-replay) replays the corpus once. The target
# fuzz_targets builds every target (fuzz/CMakeLists.txt). REACH: the entry
# that replays the corpus fails unless its inputs reached the branches the
# target names (qdfuzz::Reach, fuzz/fuzzsupport.h).
function(qd_fuzz name library)
  cmake_parse_arguments(ARG "SHARED;REACH" "DICT" "CORPUS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  qd_code_options(${name})
  # The fuzz targets' shared support (fuzz/*.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  # SHARED: the library itself, for a target that reaches the system through
  # the libraries the print system loads (one copy of each in the process).
  if(ARG_SHARED)
    target_link_libraries(${name} PRIVATE ${library})
  else()
    target_link_libraries(${name} PRIVATE ${library}_obj)
  endif()
  set(corpus "")
  foreach(dir IN LISTS ARG_CORPUS)
    list(APPEND corpus ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  set(dict "")
  if(ARG_DICT)
    set(dict -dict=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT})
  endif()
  if(QD_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${name} PRIVATE QD_FUZZ_LIBFUZZER=1)
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
    file(MAKE_DIRECTORY ${found})
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${QD_FUZZ_SECONDS} ${dict} ${found} ${corpus})
    # The corpus once more without mutation (-runs=0 runs each input once and
    # stops), as the continuous integration replays it under libFuzzer.
    add_test(NAME ${name}_replay COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(${name}_replay PROPERTIES LABELS "fuzz-replay")
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/standalonedriver.cpp)
    add_test(NAME ${name} COMMAND ${name} -max_total_time=0 ${dict} ${corpus})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "fuzz")
  if(ARG_REACH)
    if(QD_LIBFUZZER)
      set_tests_properties(${name}_replay PROPERTIES ENVIRONMENT "QD_FUZZ_EXPECT_REACH=1")
    else()
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "QD_FUZZ_EXPECT_REACH=1")
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY QD_FUZZ_TARGET_NAMES ${name})
endfunction()

# qd_bench(name file... LIBS ...): a Google Benchmark program; a short smoke run
# of it is a test, so that benchmarks keep building and running.
function(qd_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  qd_code_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qdplatform_testing benchmark::benchmark
                        benchmark::benchmark_main)
  # The benchmarks' shared fixtures (common/) and the tests' support headers.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.001)
  set_tests_properties(${name} PROPERTIES LABELS "bench")
endfunction()
