# Runs DEVMODEs whose copy count, scale or orientation lies outside what the
# driver takes (dmCopies -32768, 0 and 32767 against the range 1 to 999,
# dmScale -32768 and 32767 against 10 to 400, dmOrientation -32768) through
# the settings API's session on the DEVMODE, the driver's merge and the
# print-ticket provider, each on a fresh machine root with the sample
# printer: every path reads such a field as the feature's default (one copy,
# full size, portrait), never as the number the DEVMODE holds. On one machine
# the merges of two such DEVMODEs in turn, the second answered from the
# merge cache, hand back the default both times; a count the sample
# printer's range holds stays, one above it is the default, whether the data
# model or the merge cache answers.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
set(sPrinter "Velkor Sample Printer")

function(run_host out root)
  execute_process(COMMAND ${QDHOST} --root ${root} --non-interactive ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT}/base)
run_host(sDefault ${ROOT}/base devmode default ${sPrinter} --out ${ROOT}/default.dm)

# name, byte offset of the 16-bit field, value, feature, what the session
# reads, the field's default, what the print ticket says.
set(lsCases
    "copies-least|86|-32768|vdrv-ms-copies|1|1|JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1<"
    "copies-zero|86|0|vdrv-ms-copies|1|1|JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1<"
    "copies-most|86|32767|vdrv-ms-copies|1|1|JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1<"
    "scale-least|84|-32768|vdrv-ms-scale|100|100|PageScaling\"><psf:Option name=\"psk:None\""
    "scale-most|84|32767|vdrv-ms-scale|100|100|PageScaling\"><psf:Option name=\"psk:None\""
    "orientation-least|76|-32768|vdrv-ms-orientation|ms-portrait|1|PageOrientation\"><psf:Option name=\"psk:Portrait\"")
foreach(sCase ${lsCases})
  string(REPLACE "|" ";" lsFields "${sCase}")
  list(GET lsFields 0 sName)
  list(GET lsFields 1 iOffset)
  list(GET lsFields 2 iValue)
  list(GET lsFields 3 sFeature)
  list(GET lsFields 4 sSession)
  list(GET lsFields 5 sMerged)
  list(GET lsFields 6 sTicket)
  set(sFile ${ROOT}/${sName}.dm)
  execute_process(
    COMMAND ${PYTHON} -c "
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<h', data, int(sys.argv[3]), int(sys.argv[4]))
open(sys.argv[2], 'wb').write(data)
" ${ROOT}/default.dm ${sFile} ${iOffset} ${iValue}
    RESULT_VARIABLE iPython ERROR_VARIABLE sPython)
  if(NOT iPython EQUAL 0)
    message(FATAL_ERROR "the DEVMODE ${sName} could not be written: ${sPython}")
  endif()
  # A machine of its own: the merge caches answer none of these from
  # another case's DEVMODE.
  set(sRoot ${ROOT}/${sName})
  seed_sample_printer(${sRoot})
  run_host(sGot ${sRoot} settings ${sPrinter} --session devmode=${sFile} get ${sFeature})
  if(NOT sGot MATCHES "${sFeature} = ${sSession} \\(specified\\)")
    message(FATAL_ERROR "the session on ${sName} (${iValue}) does not read the default ${sSession}:\n${sGot}")
  endif()
  run_host(sMerge ${sRoot} devmode merge ${sPrinter} --in ${sFile} --out ${sRoot}/merged.dm)
  execute_process(
    COMMAND ${PYTHON} -c "
import struct, sys
print(struct.unpack_from('<h', open(sys.argv[1], 'rb').read(), int(sys.argv[2]))[0], end='')
" ${sRoot}/merged.dm ${iOffset}
    OUTPUT_VARIABLE sMergedValue RESULT_VARIABLE iRead)
  if(NOT iRead EQUAL 0 OR NOT sMergedValue STREQUAL "${sMerged}")
    message(FATAL_ERROR "the merge of ${sName} (${iValue}) hands back ${sMergedValue}, not ${sMerged}:\n${sMerge}")
  endif()
  run_host(sPrintTicket ${sRoot} printticket ${sPrinter} --devmode ${sFile})
  string(FIND "${sPrintTicket}" "${sTicket}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "the print ticket of ${sName} (${iValue}) does not state the default:\n${sPrintTicket}")
  endif()
endforeach()

# One machine: the first merge builds the data model and fills the caches;
# the others differ only in their copy count, which the settings hash leaves
# out, so the merge cache answers them. The cache answers as the data model
# would: a count within the sample printer's range (1 to 999) stays, one
# above it (though below the widest count any printer takes) is one copy.
# name, copy count, the count the merge hands back.
set(lsShared
    "copies-least|-32768|1" "copies-zero|0|1" "copies-most|32767|1" "copies-top|999|999"
    "copies-above|1000|1" "copies-widest|9999|1" "copies-some|12|12")
set(sShared ${ROOT}/shared)
seed_sample_printer(${sShared})
foreach(sCase ${lsShared})
  string(REPLACE "|" ";" lsFields "${sCase}")
  list(GET lsFields 0 sName)
  list(GET lsFields 1 iValue)
  list(GET lsFields 2 iExpected)
  execute_process(
    COMMAND ${PYTHON} -c "
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<h', data, 86, int(sys.argv[3]))
open(sys.argv[2], 'wb').write(data)
" ${ROOT}/default.dm ${sShared}/${sName}.dm ${iValue}
    RESULT_VARIABLE iPython ERROR_VARIABLE sPython)
  if(NOT iPython EQUAL 0)
    message(FATAL_ERROR "the DEVMODE ${sName} could not be written: ${sPython}")
  endif()
  run_host(sMerge ${sShared} devmode merge ${sPrinter} --in ${sShared}/${sName}.dm
           --out ${sShared}/${sName}-merged.dm)
  execute_process(
    COMMAND ${PYTHON} -c "
import struct, sys
print(struct.unpack_from('<h', open(sys.argv[1], 'rb').read(), 86)[0], end='')
" ${sShared}/${sName}-merged.dm
    OUTPUT_VARIABLE sCopies)
  if(NOT sCopies STREQUAL "${iExpected}")
    message(FATAL_ERROR "the merge of ${sName} (${iValue}) after another hands back ${sCopies} copies, not ${iExpected}:\n${sMerge}")
  endif()
endforeach()
