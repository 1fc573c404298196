# A printer whose installation stopped part way (a "printer add" that was
# ended in one of its phases): every command that opens it says that its
# installation is incomplete, and "printer add" of it again completes it
# instead of answering that it exists already.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
set(sPrinter "Velkor Sample Printer")
set(sDriver "Velkor Universal Printer Driver")

# run_host(EXPECTED OUT ERR ARGS...): qdhost ARGS on ${ROOT}.
function(run_host expected out err)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL expected)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}, not ${expected}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}" PARENT_SCOPE)
  set(${err} "${sErr}" PARENT_SCOPE)
endfunction()

foreach(sState Phase1Started Phase1Done Phase2ADone)
  seed_printer_in_state(${ROOT} ${sState})

  set(sWarning "the installation of the printer \"${sPrinter}\" is incomplete (it stopped at ${sState})")
  run_host(0 sOut sErr caps ${sPrinter} 6)
  expect_in("${sErr}" "qdhost: caps: ${sWarning}")
  run_host(0 sOut sErr --non-interactive settings ${sPrinter} get copies)
  expect_in("${sErr}" "qdhost: settings: ${sWarning}")

  run_host(0 sOut sErr printer add ${sPrinter} --driver ${sDriver} --port IP_127.0.0.1)
  expect_in("${sErr}" "stopped at ${sState}; it is completed")
  expect_in("${sOut}" "initialise event succeeded")
  if(NOT sOut MATCHES "installation states:[0-9 ]* 32\n")
    message(FATAL_ERROR "printer add of a printer left at ${sState} did not complete it:\n${sOut}")
  endif()
  run_host(0 sOut sErr caps ${sPrinter} 6)
  expect_not_in("${sErr}" "incomplete")
  # A printer that is installed exists already.
  run_host(4 sOut sErr printer add ${sPrinter} --driver ${sDriver} --port IP_127.0.0.1)
  expect_in("${sErr}" "a printer of that name exists already")
endforeach()
