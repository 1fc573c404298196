# Runs "qdhost print" on a fresh machine root with the sample printer: the job
# is printed with its pages, its client job data names the application, the
# renderer's items carry the job, and the output is PostScript that
# Ghostscript reads page by page.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})
execute_process(COMMAND ${QDHOST} --root ${ROOT} --non-interactive print "Velkor Sample Printer"
                        --pages 3 --title "quarterly report" --app winword.exe
                        --app-version 16.0.1 --out ${ROOT}/out
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 0)
  message(FATAL_ERROR "qdhost print exited with ${iExit}:\n${sOut}\n${sErr}")
endif()
foreach(sExpected "job 1: printed, 3 pages, data type RAW" "  33 = \"winword.exe\""
                  "  34 = \"16.0.1\"" "  16 job id = 0x00000001" "  12 watermark state = 0xB8B4ACDE"
                  "output: ${ROOT}/out/00001.ps")
  string(FIND "${sOut}" "${sExpected}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "\"${sExpected}\" is missing from:\n${sOut}")
  endif()
endforeach()
execute_process(COMMAND ${GS} -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox ${ROOT}/out/00001.ps
                RESULT_VARIABLE iGs OUTPUT_VARIABLE sGsOut ERROR_VARIABLE sGs)
if(NOT iGs EQUAL 0)
  message(FATAL_ERROR "gs refused the output (${iGs}):\n${sGs}")
endif()
string(REGEX MATCHALL "%%BoundingBox: 71 71 541 73" lBoxes "${sGs}${sGsOut}")
list(LENGTH lBoxes cBoxes)
if(NOT cBoxes EQUAL 3)
  message(FATAL_ERROR "gs read ${cBoxes} pages, not 3:\n${sGs}${sGsOut}")
endif()
file(READ ${ROOT}/out/00001.ps sPs)
string(FIND "${sPs}" "% page 2 of quarterly report" iAt)
if(iAt LESS 0)
  message(FATAL_ERROR "the pass-through bytes are missing from the output:\n${sPs}")
endif()
