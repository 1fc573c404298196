# Runs clang-format in check mode over every C++ source of the project.
file(GLOB_RECURSE qd_files
     ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
     ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
     ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp
     ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
list(LENGTH qd_files qd_count)
if(qd_count EQUAL 0)
  return()
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${qd_files}
                RESULT_VARIABLE qd_result)
if(NOT qd_result EQUAL 0)
  message(FATAL_ERROR "clang-format found unformatted sources (run scripts/format)")
endif()
