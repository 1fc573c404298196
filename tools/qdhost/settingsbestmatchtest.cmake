# Runs settings API sessions on application DEVMODEs of a custom paper
# ("qdhost settings --session devmode=FILE") on a fresh machine root with the
# sample printer whose model also lists "na-12x18" (304.8 x 457.2 mm) and
# "12x17_99" (304.8 x 456.9 mm): two sizes the driver files under the same
# whole millimetres, in either orientation. An application's custom paper of
# those dimensions, upright, is the first of the two, which fits it. Given
# turned (457.2 x 304.8 mm), both sizes are found by the dimensions and
# neither fits them as given, so the session takes the best match among them,
# which for several candidates is the default paper of the model's units
# (Letter), not the first candidate.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT}/seed)
get_filename_component(sSeedFolder ${SEED} DIRECTORY)
file(GLOB lsSources ${sSeedFolder}/sample*)
file(COPY ${lsSources} DESTINATION ${ROOT}/seed)
file(READ ${ROOT}/seed/sampleprinter.vcap sCaps)
set(sListed "<value syntax=\"keyword\">na-letter</value>\n      </vdrv-media-size-option-supported>")
string(FIND "${sCaps}" "${sListed}" iListed)
if(iListed LESS 0)
  message(FATAL_ERROR "the sample capabilities no longer list their sizes as this test expects")
endif()
string(REPLACE "${sListed}"
               "<value syntax=\"keyword\">na-letter</value>\n        <value syntax=\"keyword\">na-12x18</value>\n        <value syntax=\"keyword\">12x17_99</value>\n      </vdrv-media-size-option-supported>"
               sCaps "${sCaps}")
file(WRITE ${ROOT}/seed/sampleprinter.vcap "${sCaps}")
include(${CMAKE_CURRENT_LIST_DIR}/productcabinet.cmake)
qd_product_cabinet(${ROOT}/seed)
seed_sample_printer(${ROOT}/machine ${ROOT}/seed/sampleprinter.seed)
set(sPrinter "Velkor Sample Printer")

execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine devmode default ${sPrinter}
                        --out ${ROOT}/default.dm
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 0)
  message(FATAL_ERROR "devmode default exited with ${iExit}:\n${sOut}\n${sErr}")
endif()

# An application's DEVMODE of a custom paper: DM_PAPERSIZE (256, the user's
# size), DM_PAPERWIDTH and DM_PAPERLENGTH in tenths of a millimetre, no form.
file(WRITE ${ROOT}/paper.py [=[
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
width, length = int(sys.argv[3]), int(sys.argv[4])
fields = struct.unpack_from("<I", data, 72)[0]
fields = (fields | 0x2 | 0x4 | 0x8) & ~0x10000
struct.pack_into("<I", data, 72, fields)
struct.pack_into("<hhh", data, 78, 256, length, width)
data[102:166] = bytes(64)
open(sys.argv[2], "wb").write(data)
]=])

# The application size that a session on a DEVMODE of these dimensions has.
function(session_paper out name width length)
  execute_process(COMMAND ${PYTHON} ${ROOT}/paper.py ${ROOT}/default.dm ${ROOT}/${name}.dm
                          ${width} ${length} RESULT_VARIABLE iPatch ERROR_VARIABLE sPatchErr)
  if(NOT iPatch EQUAL 0)
    message(FATAL_ERROR "the DEVMODE could not be written (${iPatch}): ${sPatchErr}")
  endif()
  execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine settings ${sPrinter}
                          --session devmode=${ROOT}/${name}.dm
                          get vdrv-application-col/media-col/vdrv-media-size-option
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "the session on the ${name} DEVMODE exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  if(NOT sOut MATCHES "vdrv-application-col/media-col/vdrv-media-size-option = ([^ \n]+)")
    message(FATAL_ERROR "the session on the ${name} DEVMODE has no application size:\n${sOut}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

session_paper(sUpright upright 3048 4572)
if(NOT sUpright STREQUAL "na-12x18")
  message(FATAL_ERROR "the upright custom paper is ${sUpright}, not na-12x18")
endif()
session_paper(sTurned turned 4572 3048)
if(NOT sTurned STREQUAL "na-letter")
  message(FATAL_ERROR "the turned custom paper is ${sTurned}, not the best match na-letter")
endif()
