# The print ticket of a DEVMODE states no more copies than the printer takes:
# on a fresh machine root with the sample printer (copies 1 to 999), a
# DEVMODE with 1000 copies, one above the printer's range though below the
# widest count a ticket holds, gives one copy in the print ticket, as the
# settings API's session on the same DEVMODE reads it; 999 copies stay.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
set(sPrinter "Velkor Sample Printer")

file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})
run_host_text(sDefault --non-interactive devmode default ${sPrinter} --out ${ROOT}/default.dm)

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
  run_host_text(sSession --non-interactive settings ${sPrinter} --session devmode=${sFile}
                get vdrv-ms-copies)
  if(NOT sSession MATCHES "vdrv-ms-copies = ${iExpected} \\(specified\\)")
    message(FATAL_ERROR "the session on ${iCopies} copies does not read ${iExpected}:\n${sSession}")
  endif()
  run_host_text(sTicket --non-interactive printticket ${sPrinter} --devmode ${sFile})
  string(FIND "${sTicket}"
         "JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">${iExpected}<" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "the print ticket of ${iCopies} copies does not state ${iExpected}:\n${sTicket}")
  endif()
endforeach()
