# Deltas that hide their namespace declarations from a count of ASCII units,
# through "qdhost printticket --merge" on a fresh machine root with the sample
# printer: 1,000 declarations in EBCDIC (code page 037) and in UTF-7 (each
# "xmlns" written in base64) are refused unread for their namespaces, as the
# same delta in UTF-8 is. The same few declarations in UTF-8 with Latin-1
# declared merge.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
set(sPrinter "Velkor Sample Printer")
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})

function(run_printticket iExpected err)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} --non-interactive printticket ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit STREQUAL "${iExpected}")
    message(FATAL_ERROR "printticket ${ARGN} exited with ${iExit}, expected ${iExpected}:\n${sErr}")
  endif()
  set(${err} "${sErr}" PARENT_SCOPE)
endfunction()

# name, declarations, how the text is written.
foreach(sCase "ebcdic|1000|cp037" "utf7|1000|utf-7" "latin1|3|latin-1")
  string(REPLACE "|" ";" lsFields "${sCase}")
  list(GET lsFields 0 sName)
  list(GET lsFields 1 iCount)
  list(GET lsFields 2 sCodec)
  set(sFile ${ROOT}/${sName}.xml)
  execute_process(
    COMMAND ${PYTHON} -c "
import sys
name, count, codec, path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
xmlns = '+AHgAbQBsAG4Acw-' if codec == 'utf-7' else 'xmlns'
declared = {'cp037': 'IBM037', 'utf-7': 'UTF-7', 'latin-1': 'ISO-8859-1'}[codec]
decl = ''.join(' %s:f%d=\"http://f%d.example.org/k\"' % (xmlns, i, i) for i in range(1, count + 1))
body = ''.join('<psf:Feature name=\"f%d:F\"><psf:Option name=\"f%d:O\"/></psf:Feature>' % (i, i)
               for i in range(1, count + 1))
text = ('<?xml version=\"1.0\" encoding=\"%s\"?><psf:PrintTicket version=\"1\" '
        'xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\"'
        '%s>%s</psf:PrintTicket>') % (declared, decl, body)
# UTF-7 keeps the base64 runs as they are written: the rest is ASCII.
data = text.encode('ascii') if codec == 'utf-7' else text.encode(codec)
open(path, 'wb').write(data)
" ${sName} ${iCount} ${sCodec} ${sFile}
    RESULT_VARIABLE iPython ERROR_VARIABLE sPython)
  if(NOT iPython EQUAL 0)
    message(FATAL_ERROR "the delta ${sName} could not be written: ${sPython}")
  endif()
  if(iCount GREATER 100)
    run_printticket(6 sErr "${sPrinter}" --merge ${sFile})
    if(NOT sErr MATCHES "The delta ticket declares more namespaces than a print ticket may")
      message(FATAL_ERROR "the ${sName} delta is not refused for its namespaces: '${sErr}'")
    endif()
  else()
    run_printticket(0 sErr "${sPrinter}" --merge ${sFile})
  endif()
endforeach()
