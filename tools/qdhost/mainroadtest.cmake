# Keeps the map of the main roads in src/README.md true: on a fresh machine
# root with the sample printer (its driver one of the XPS pipeline), a
# settings change, an XPS print job with a watermark and a DEVMODE merge run
# with "--trace"; the hops the trace holds must be those of mainroad.golden,
# in its order (other hops may lie between them, none that the golden file
# does not name), and each
# hop of the golden file must be named in src/README.md.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${ROOT})
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
seed_xps_printer(${ROOT} ${SEED})

set(sPrinter "Velkor Sample Printer")
set(sTrace ${ROOT}/trace.txt)
function(run_traced)
  execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --trace ${sTrace} --non-interactive
                          ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
endfunction()
run_traced(settings ${sPrinter} set vdrv-watermark=1 apply)
run_traced(print ${sPrinter} --xps --pages 1 --title "main road" --out ${ROOT}/out)
run_traced(devmode merge ${sPrinter} --times 2)

# The hops of the trace without their time and process: "<command>: hop <name>".
file(STRINGS ${sTrace} lsTrace)
set(lsHops)
foreach(sLine IN LISTS lsTrace)
  if(sLine MATCHES "^[0-9]+ [0-9]+ ([a-z-]+: hop .+)$")
    list(APPEND lsHops "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH lsHops iHops)
if(iHops EQUAL 0)
  message(FATAL_ERROR "the trace names no hop:\n${lsTrace}")
endif()

file(STRINGS ${GOLDEN} lsGoldenLines)
set(lsGolden)
foreach(sLine IN LISTS lsGoldenLines)
  if(NOT sLine STREQUAL "" AND NOT sLine MATCHES "^#")
    list(APPEND lsGolden "${sLine}")
  endif()
endforeach()

# Every hop of the trace is on the map (under whichever command).
set(lsGoldenNames)
foreach(sWanted IN LISTS lsGolden)
  string(REGEX REPLACE "^[a-z-]+: hop " "" sName "${sWanted}")
  list(APPEND lsGoldenNames "${sName}")
endforeach()
foreach(sHop IN LISTS lsHops)
  string(REGEX REPLACE "^[a-z-]+: hop " "" sName "${sHop}")
  list(FIND lsGoldenNames "${sName}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "the trace holds \"${sHop}\", which mainroad.golden does not name")
  endif()
endforeach()

# The golden hops come in their order.
set(iNext 0)
foreach(sWanted IN LISTS lsGolden)
  set(iFound -1)
  while(iNext LESS iHops)
    list(GET lsHops ${iNext} sHop)
    math(EXPR iNext "${iNext} + 1")
    if(sHop STREQUAL sWanted)
      set(iFound ${iNext})
      break()
    endif()
  endwhile()
  if(iFound LESS 0)
    string(REPLACE ";" "\n" sHops "${lsHops}")
    message(FATAL_ERROR "\"${sWanted}\" is missing from the trace, or out of its order:\n${sHops}")
  endif()
endforeach()

# The map names every hop.
file(READ ${README} sReadme)
foreach(sWanted IN LISTS lsGolden)
  string(REGEX REPLACE "^[a-z-]+: hop " "" sName "${sWanted}")
  string(FIND "${sReadme}" "`${sName}`" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "src/README.md does not name the hop `${sName}`")
  endif()
endforeach()
