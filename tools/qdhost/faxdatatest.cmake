# The "faxdata" command on a fresh machine root: a fixture of two recipients
# (the second without a number, so dropped by the reader) and a note is
# written and shown decoded; a printer without a file shows none.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
file(WRITE ${ROOT}/fixture.txt "# two recipients\nnote=Please call back\nemail=a@b.example\n"
                               "recipient=Ada|555-1|Org|+1 2|ada@b.example|7|10645\n"
                               "recipient=Bob|\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}
                        ${QDHOST} faxdata "Fax Printer" --set ${ROOT}/fixture.txt
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 0)
  message(FATAL_ERROR "faxdata --set: exit ${iExit}: ${sErr}")
endif()
foreach(sExpected "note: Please call back" "confirmation e-mail: a@b.example" "recipients: 1"
                  "1: id 1, Ada, 555-1, organisation Org, voice \\+1 2, e-mail ada@b.example, mailbox 7, type 10645"
                  "vfd[0-9]+\\.fax")
  if(NOT sOut MATCHES "${sExpected}")
    message(FATAL_ERROR "faxdata --set: \"${sExpected}\" missing:\n${sOut}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}
                        ${QDHOST} faxdata "fax printer" --show
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut)
if(NOT iExit EQUAL 0 OR NOT sOut MATCHES "no readable fax data file")
  message(FATAL_ERROR "faxdata of another printer name: exit ${iExit}:\n${sOut}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT} ${QDHOST} faxdata
                RESULT_VARIABLE iExit OUTPUT_QUIET ERROR_QUIET)
if(NOT iExit EQUAL 2)
  message(FATAL_ERROR "faxdata without a printer: exit ${iExit}")
endif()
