# Prints GDI jobs of the sample printer with the watermark of the user's store
# on in the job DEVMODE, on a fresh machine root: the plug-in sends the
# watermark's printer macro (escape 0xF4357504) and the core driver's
# PostScript output carries it, so Ghostscript finds the watermark's ink on
# every page, where a job without the watermark has none.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")

# print_job(NAME OUT ARGS...): a three-page job into ${ROOT}/NAME; OUT gets
# what qdhost printed.
function(print_job sName out)
  file(REMOVE_RECURSE ${ROOT}/${sName})
  execute_process(COMMAND ${QDHOST} --root ${ROOT} --non-interactive print ${sPrinter} --pages 3
                          --out ${ROOT}/${sName} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost print ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  expect_in("${sOut}" "printed, 3 pages")
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

# ink_of_job(NAME OUT): for each page of the job's output, rendered by gs at
# 18 dpi in grey, "M" when the page's middle (a square of about two inches
# around its centre) holds ink and "A" when there is ink above the rule that
# the core driver draws across the foot of every page, as one list entry per
# page ("MA", "A" or "-").
function(ink_of_job sName out)
  file(GLOB lPs ${ROOT}/${sName}/*.ps)
  list(LENGTH lPs cPs)
  if(NOT cPs EQUAL 1)
    message(FATAL_ERROR "expected one output file in ${ROOT}/${sName}, found: ${lPs}")
  endif()
  file(MAKE_DIRECTORY ${ROOT}/${sName}/pages)
  execute_process(COMMAND ${GS} -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r18
                          -sOutputFile=${ROOT}/${sName}/pages/%d.pgm ${lPs}
                  RESULT_VARIABLE iGs OUTPUT_VARIABLE sGsOut ERROR_VARIABLE sGs)
  if(NOT iGs EQUAL 0)
    message(FATAL_ERROR "gs refused ${lPs} (${iGs}):\n${sGsOut}${sGs}")
  endif()
  set(lInk "")
  foreach(iPage 1 2 3)
    set(sPgm ${ROOT}/${sName}/pages/${iPage}.pgm)
    if(NOT EXISTS ${sPgm})
      message(FATAL_ERROR "gs rendered no page ${iPage} of ${lPs}")
    endif()
    # "P5", a comment line, "<width> <height>", "255", then one byte a
    # pixel, 255 white.
    file(READ ${sPgm} sHead LIMIT 128)
    if(NOT sHead MATCHES "^(P5\n(#[^\n]*\n)*([0-9]+) ([0-9]+)\n255\n)")
      message(FATAL_ERROR "not a grey map: ${sPgm}")
    endif()
    string(LENGTH "${CMAKE_MATCH_1}" cbHead)
    set(cx ${CMAKE_MATCH_3})
    set(cy ${CMAKE_MATCH_4})
    set(sInk "")
    # The middle: rows and columns within an inch of the centre.
    math(EXPR iTop "${cy} / 2 - 18")
    math(EXPR iBottom "${iTop} + 36")
    math(EXPR iLeft "${cx} / 2 - 18")
    foreach(iRow RANGE ${iTop} ${iBottom})
      math(EXPR iAt "${cbHead} + ${iRow} * ${cx} + ${iLeft}")
      file(READ ${sPgm} sHex OFFSET ${iAt} LIMIT 36 HEX)
      if(sHex MATCHES "[^f]")
        set(sInk "M")
        break()
      endif()
    endforeach()
    # Above the rule, which lies an inch above the foot of the page.
    math(EXPR cbAbove "(${cy} - 24) * ${cx}")
    file(READ ${sPgm} sHex OFFSET ${cbHead} LIMIT ${cbAbove} HEX)
    if(sHex MATCHES "[^f]")
      string(APPEND sInk "A")
    endif()
    if(sInk STREQUAL "")
      set(sInk "-")
    endif()
    list(APPEND lInk "${sInk}")
  endforeach()
  set(${out} "${lInk}" PARENT_SCOPE)
endfunction()

# Without the watermark: no escape, and no ink but the rule.
print_job(plain sPlain)
expect_not_in("${sPlain}" "0xF4357504")
ink_of_job(plain lPlain)
if(NOT lPlain STREQUAL "-;-;-")
  message(FATAL_ERROR "ink on the pages of a job without the watermark: ${lPlain}")
endif()

# The first session seeds the store; the next one chooses its first preset.
run_settings(0 sFresh get vdrv-watermark)
run_settings(0 sChosen set vdrv-watermark=1 apply)
expect_in("${sChosen}" "apply: ok")

# A job of the application's pages (EMF): the watermark in the middle of
# every page, drawn in the page's own coordinates.
print_job(emf sEmf --datatype emf)
expect_in("${sEmf}" "0xF4357504, ")
ink_of_job(emf lEmf)
if(NOT lEmf STREQUAL "MA;MA;MA")
  message(FATAL_ERROR "the watermark is missing from pages of the EMF job: ${lEmf}")
endif()
file(READ ${ROOT}/emf/00002.ps sPs)
string(REGEX MATCHALL "/DoWatermark_[0-9]+ 30 dict begin" lDefinitions "${sPs}")
list(LENGTH lDefinitions cDefinitions)
if(NOT cDefinitions EQUAL 1)
  message(FATAL_ERROR "the watermark is defined ${cDefinitions} times, not once:\n${sPs}")
endif()

# A job of printer-ready data (RAW): the watermark's placement for the pages
# the print processor lays out, on every page.
# The application's DEVMODE with the watermark on, as the printer gives it
# and with a public part two bytes longer (dmSize 222, its private part
# behind them): both are merged at CREATEDCPRE and the job has the watermark.
execute_process(COMMAND ${QDHOST} --root ${ROOT} --non-interactive devmode default ${sPrinter}
                        --out ${ROOT}/application.dm
                RESULT_VARIABLE iDefault OUTPUT_VARIABLE sDefault ERROR_VARIABLE sDefaultErr)
if(NOT iDefault EQUAL 0)
  message(FATAL_ERROR "devmode default exited with ${iDefault}:\n${sDefault}\n${sDefaultErr}")
endif()
execute_process(
  COMMAND ${PYTHON} -c "
import sys
root = sys.argv[1]
dm = open(root + '/application.dm', 'rb').read()
wide = bytearray(dm[:220] + bytes(2) + dm[220:])
wide[68:70] = (222).to_bytes(2, 'little')
open(root + '/wide.dm', 'wb').write(bytes(wide))
" ${ROOT}
  RESULT_VARIABLE iPython ERROR_VARIABLE sPython)
if(NOT iPython EQUAL 0)
  message(FATAL_ERROR "the wide DEVMODE could not be written: ${sPython}")
endif()
foreach(sFile application wide)
  print_job(${sFile} sApplication --devmode ${ROOT}/${sFile}.dm)
  expect_in("${sApplication}" "0xF4357504, ")
endforeach()

print_job(raw sRaw)
expect_in("${sRaw}" "0xF4357504, ")
ink_of_job(raw lRaw)
foreach(sInk IN LISTS lRaw)
  if(NOT sInk MATCHES "A")
    message(FATAL_ERROR "the watermark is missing from pages of the RAW job: ${lRaw}")
  endif()
endforeach()
