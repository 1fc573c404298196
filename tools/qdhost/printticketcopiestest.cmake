# The print ticket of a DEVMODE states no more copies than the printer takes:
# on a fresh machine root with the sample printer (copies 1 to 999), a
# DEVMODE with 1000 copies, one above the printer's range though below the
# widest count a ticket holds, gives one copy in the print ticket, as the
# settings API's session on the same DEVMODE reads it; 999 copies stay.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
set(sPrinter "Velkor Sample Printer")

function(run_host out)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} --non-interactive ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})
run_host(sDefault devmode default ${sPrinter} --out ${ROOT}/default.dm)

# copies in the DEVMODE, what the session and the print ticket say.
foreach(sCase "1000|1" "999|999")
  string(REPLACE "|" ";" lsFields "${sCase}")
  list(GET lsFields 0 iCopies)
  list(GET lsFields 1 iExpected)
  set(sFile ${ROOT}/copies-${iCopies}.dm)
  execute_process(
    COMMAND ${PYTHON} -c "
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<h', data, 86, int(sys.argv[3]))
open(sys.argv[2], 'wb').write(data)
" ${ROOT}/default.dm ${sFile} ${iCopies}
    RESULT_VARIABLE iPython ERROR_VARIABLE sPython)
  if(NOT iPython EQUAL 0)
    message(FATAL_ERROR "the DEVMODE with ${iCopies} copies could not be written: ${sPython}")
  endif()
  run_host(sSession settings ${sPrinter} --session devmode=${sFile} get vdrv-ms-copies)
  if(NOT sSession MATCHES "vdrv-ms-copies = ${iExpected} \\(specified\\)")
    message(FATAL_ERROR "the session on ${iCopies} copies does not read ${iExpected}:\n${sSession}")
  endif()
  run_host(sTicket printticket ${sPrinter} --devmode ${sFile})
  string(FIND "${sTicket}"
         "JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">${iExpected}<" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "the print ticket of ${iCopies} copies does not state ${iExpected}:\n${sTicket}")
  endif()
endforeach()
