# The sanitized build's leak check over the host's ticket path: on a fresh
# machine root with the sample printer, a settings session applies a change
# (so that the user's default DEVMODE is stored), then "printticket" converts
# that DEVMODE into a ticket several times, each run with LeakSanitizer's
# check at exit. Every run exits 0 with nothing from LeakSanitizer: a leak
# (exit 23), or a tracer that dies before it can check (signal 11, exit 1),
# fails the test.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")
# A leak found exits 23; a tracer that cannot check exits 1.
set(sLeakCheck "ASAN_OPTIONS=detect_leaks=1" "LSAN_OPTIONS=exitcode=23")

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${sLeakCheck}
                        ${QDHOST} --root ${ROOT} --non-interactive settings ${sPrinter}
                        set sides=two-sided-long-edge apply
                RESULT_VARIABLE iSet OUTPUT_VARIABLE sSet ERROR_VARIABLE sSetErr)
if(NOT iSet EQUAL 0)
  message(FATAL_ERROR "the settings session exited with ${iSet}:\n${sSet}\n${sSetErr}")
endif()

foreach(iRun RANGE 1 3)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${sLeakCheck}
                          ${QDHOST} --root ${ROOT} --non-interactive printticket ${sPrinter}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "printticket run ${iRun} exited with ${iExit}:\n${sErr}")
  endif()
  string(FIND "${sOut}" "psk:TwoSidedLongEdge" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "printticket run ${iRun} did not convert the applied DEVMODE:\n${sOut}")
  endif()
  string(FIND "${sErr}" "LeakSanitizer" iSanitizer)
  if(iSanitizer GREATER_EQUAL 0)
    message(FATAL_ERROR "printticket run ${iRun}: LeakSanitizer reported:\n${sErr}")
  endif()
endforeach()
