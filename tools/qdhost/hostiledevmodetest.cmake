# DEVMODE files whose size fields claim more than the file holds, through the
# print system on a fresh machine root with the sample printer: a print job
# refused whole, as cut short, with dmDriverExtra or dmSize set to 0xFFFF in a
# merged DEVMODE, and the core driver's merge, conversion,
# job attributes and capabilities with a dmSize of 72 to 75 (a DEVMODE that
# ends inside dmFields). Every call either answers or refuses; none reads
# beyond the file's bytes (the sanitizers' build reports any such read).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")

# Runs qdhost with the arguments: the exit status must be `iExpected` and
# standard error free of sanitizer reports; answers standard output.
function(run_host out iExpected)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} --non-interactive ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit STREQUAL "${iExpected}" OR sErr MATCHES "Sanitizer")
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}, expected ${iExpected}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

run_host(sMerged 0 devmode merge ${sPrinter} --out ${ROOT}/merged.dm)
if(sMerged MATCHES "refused")
  message(FATAL_ERROR "the printer's own DEVMODE was refused:\n${sMerged}")
endif()
# The variants of the merged DEVMODE: bytes 68-69 are dmSize, 70-71
# dmDriverExtra.
execute_process(
  COMMAND ${PYTHON} -c "
import sys
root = sys.argv[1]
merged = open(root + '/merged.dm', 'rb').read()
def write(name, data):
    open(root + '/' + name, 'wb').write(bytes(data))
extra = bytearray(merged); extra[70:72] = b'\\xff\\xff'; write('extra.dm', extra)
size = bytearray(merged); size[68:70] = b'\\xff\\xff'; write('size.dm', size)
# One bit flipped in the plug-in's block: in its signature (the block's
# bytes 4-7), and in its check sum (bytes 56-59).
at = merged.find(bytes.fromhex('314e4c56')) - 4
assert at >= 0
sig = bytearray(merged); sig[at + 4] ^= 0x01; write('signature.dm', sig)
crc = bytearray(merged); crc[at + 56] ^= 0x80; write('checksum.dm', crc)
write('empty.dm', b'')
for n in range(72, 76):
    short = bytearray(merged[:n]); short[68:70] = n.to_bytes(2, 'little'); short[70:72] = b'\\0\\0'
    write('short%d.dm' % n, short)
" ${ROOT}
  RESULT_VARIABLE iPython ERROR_VARIABLE sPython)
if(NOT iPython EQUAL 0)
  message(FATAL_ERROR "the DEVMODE files could not be written: ${sPython}")
endif()

# Such a DEVMODE is cut short: the driver refuses it whole, and no job is
# printed with the bytes it lacks.
foreach(sFile extra.dm size.dm)
  run_host(sOut 6 print ${sPrinter} --pages 1 --devmode ${ROOT}/${sFile} --out ${ROOT}/out-${sFile})
  if(sOut MATCHES "job [0-9]+: printed")
    message(FATAL_ERROR "a job was printed with ${sFile}:\n${sOut}")
  endif()
  run_host(sOut 6 devmode merge ${sPrinter} --in ${ROOT}/${sFile})
  if(NOT sOut MATCHES "refused by the driver: DEVMODE input refused: it is cut short")
    message(FATAL_ERROR "devmode merge of ${sFile} did not say it was cut short:\n${sOut}")
  endif()
endforeach()
foreach(n RANGE 72 75)
  set(sFile ${ROOT}/short${n}.dm)
  # Such a DEVMODE sets no field: the answer says so before the merged
  # default it shows.
  foreach(sVerb merge convert)
    run_host(sOut 0 devmode ${sVerb} ${sPrinter} --in ${sFile})
    if(NOT sOut MATCHES "refused by the driver: DEVMODE input refused: its dmSize ends before dmFields[^\n]*\n  DocumentProperties")
      message(FATAL_ERROR "devmode ${sVerb} of short${n}.dm did not say it was refused:\n${sOut}")
    endif()
  endforeach()
  run_host(sOut 0 job-attributes ${sPrinter} --level 1 --devmode ${sFile})
  run_host(sOut 0 caps ${sPrinter} 6 --devmode ${sFile})
endforeach()

# A private block that is not the driver's, or whose check sum does not match,
# is left out, and the answer says so as it says the other refusals.
foreach(sCase "signature.dm;does not bear this driver's signature"
              "checksum.dm;check sum does not match its entries")
  list(GET sCase 0 sFile)
  list(GET sCase 1 sWhy)
  run_host(sOut 0 devmode merge ${sPrinter} --in ${ROOT}/${sFile})
  if(NOT sOut MATCHES "refused by the driver: DEVMODE input's private part refused: [^\n]*${sWhy}")
    message(FATAL_ERROR "devmode merge of ${sFile} did not say its block was refused:\n${sOut}")
  endif()
endforeach()
# An empty file is no DEVMODE: it is refused as a file that is not what it
# should be (exit 6), not taken for none.
execute_process(COMMAND ${QDHOST} --root ${ROOT} devmode merge ${sPrinter} --in ${ROOT}/empty.dm
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 6 OR NOT sErr MATCHES "empty.dm[^\n]*it holds 0 bytes" OR sOut MATCHES "DocumentProperties")
  message(FATAL_ERROR "an empty --in file was not refused (${iExit}):\n${sOut}\n${sErr}")
endif()
