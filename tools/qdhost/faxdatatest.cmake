# The "faxdata" command on a fresh machine root with the sample printer: a
# fixture of two recipients (the second without a number, so dropped by the
# reader) and a note is written and shown decoded; before it the printer has
# none. A fixture that cannot be read (a directory, a file whose reading
# fails, a missing file) changes nothing, and a printer that does not exist
# gets no fax data file.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")

# run_faxdata(EXPECTED OUT ARGS...): "qdhost faxdata ARGS" on ${ROOT}; fails
# unless it exits with EXPECTED; OUT gets standard output and error.
function(run_faxdata expected out)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} faxdata ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL expected)
    message(FATAL_ERROR "faxdata ${ARGN}: exit ${iExit}, not ${expected}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}${sErr}" PARENT_SCOPE)
endfunction()

run_faxdata(0 sOut ${sPrinter} --show)
expect_in("${sOut}" "no readable fax data file")

file(WRITE ${ROOT}/fixture.txt "# two recipients\nnote=Please call back\nemail=a@b.example\n"
                               "recipient=Ada|555-1|Org|+1 2|ada@b.example|7|10645\n"
                               "recipient=Bob|\n")
set(lsExpected "note: Please call back" "confirmation e-mail: a@b.example" "recipients: 1"
               "1: id 1, Ada, 555-1, organisation Org, voice \\+1 2, e-mail ada@b.example, mailbox 7, type 10645")
run_faxdata(0 sOut ${sPrinter} --set ${ROOT}/fixture.txt)
foreach(sExpected ${lsExpected} "vfd[0-9]+\\.fax")
  if(NOT sOut MATCHES "${sExpected}")
    message(FATAL_ERROR "faxdata --set: \"${sExpected}\" missing:\n${sOut}")
  endif()
endforeach()

# Sources that cannot be read: the saved note, e-mail and recipients stay,
# and so do the keep preferences given beside them.
file(MAKE_DIRECTORY ${ROOT}/folder)
foreach(sCase "6;${ROOT}/folder;is a directory" "6;/proc/self/mem;cannot be read"
              "3;${ROOT}/missing.txt;no such file")
  list(GET sCase 0 iExpected)
  list(GET sCase 1 sFile)
  list(GET sCase 2 sReason)
  run_faxdata(${iExpected} sOut ${sPrinter} --set ${sFile} --keep note)
  expect_in("${sOut}" "${sReason}")
  expect_in("${sOut}" "qdhost: faxdata: --set ${sFile}: ")
  run_faxdata(0 sOut ${sPrinter} --show)
  foreach(sExpected ${lsExpected} "kept after a fax job: recipients no, note no")
    if(NOT sOut MATCHES "${sExpected}")
      message(FATAL_ERROR "faxdata --set ${sFile} changed the saved data: \"${sExpected}\" missing:\n${sOut}")
    endif()
  endforeach()
endforeach()

# A note with control characters is shown with them escaped.
string(ASCII 7 sBell)
string(ASCII 27 sEscape)
file(WRITE ${ROOT}/escape.txt "note=bell${sBell} and escape${sEscape}[2J\nrecipient=Eve|555-2\n")
run_faxdata(0 sOut ${sPrinter} --set ${ROOT}/escape.txt)
expect_in("${sOut}" "note: bell\\x07 and escape\\x1b[2J")
expect_not_in("${sOut}" "${sEscape}")

# No fax data for a printer the print system does not know.
file(GLOB_RECURSE lsBefore ${ROOT}/*.fax)
run_faxdata(3 sOut "No Such Printer" --set ${ROOT}/fixture.txt)
expect_in("${sOut}" "no printer \"No Such Printer\"")
file(GLOB_RECURSE lsAfter ${ROOT}/*.fax)
if(NOT lsBefore STREQUAL lsAfter)
  message(FATAL_ERROR "faxdata of no printer wrote a fax data file: ${lsAfter}")
endif()

# The JSON document names its command, as every other command's does.
execute_process(COMMAND ${QDHOST} --root ${ROOT} --json faxdata ${sPrinter} --show
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sJson)
string(JSON sCommand ERROR_VARIABLE sJsonError GET "${sJson}" command)
if(NOT iExit EQUAL 0 OR NOT sCommand STREQUAL "faxdata")
  message(FATAL_ERROR "faxdata --json: exit ${iExit}, command \"${sCommand}\" ${sJsonError}:\n${sJson}")
endif()

run_faxdata(2 sOut)
