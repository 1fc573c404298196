# qdseed --if-changed seeds a root again only when the seed files changed: a
# file the seed places and that was removed since stays removed while the
# files are the same, and is back once one of them changed.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(GLOB lSample ${SAMPLE_DIR}/sample*)
file(COPY ${lSample} DESTINATION ${WORK}/package)
set(sIni ${WORK}/root/drive-c/Windows/System32/spool/DRIVERS/x64/3/qdsample.ini)

function(seed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${WORK}/root ${QDSEED}
                          --if-changed ${WORK}/package/sampleprinter.seed
                  RESULT_VARIABLE iExit)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdseed --if-changed exited with ${iExit}")
  endif()
endfunction()

seed()
if(NOT EXISTS ${sIni})
  message(FATAL_ERROR "the first seeding placed no INI file")
endif()
file(REMOVE ${sIni})
seed()
if(EXISTS ${sIni})
  message(FATAL_ERROR "the same files were seeded again")
endif()
file(APPEND ${WORK}/package/sampledriver.ini "; changed\n")
seed()
if(NOT EXISTS ${sIni})
  message(FATAL_ERROR "changed files were not seeded again")
endif()
file(REMOVE_RECURSE ${WORK})
