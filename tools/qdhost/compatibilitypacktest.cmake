# Content that a compatibility pack may bring into the product folder never
# stalls or breaks an installation: a map file with a value a counted string
# cannot hold, a map file of 1,000 models and 2,000 "ALL_MODELS" groups, and
# folders named only of dots and spaces (which Windows reads as the folder
# itself), beside the sample's own map. "qdhost printer add" and the driver's
# upgrade at level 2 finish with every installation state.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT} ${SEED})

set(sDriverFolder ${ROOT}/drive-c/Windows/System32/spool/DRIVERS/x64/3)
set(sProductFolder "${sDriverFolder}/Velkor/Product Data/Public/DCPs/qdVKSPTZ/V5.0/VKSP")
file(MAKE_DIRECTORY "${sProductFolder}")

string(REPEAT "x" 33000 sLong)
file(WRITE "${sProductFolder}/long.map" "Model: Big\nK: ${sLong}\n")

set(sMap "")
foreach(i RANGE 1 1000)
  string(APPEND sMap "Model: Velkor Bulk ${i},1.3.6.1.4.1.99.${i}\nFAMPATH: BULK\n")
endforeach()
foreach(i RANGE 1 2000)
  string(APPEND sMap "Model: ALL_MODELS\nSHARED${i}: value-${i}-of-the-group\n")
endforeach()
file(WRITE "${sProductFolder}/bulk.map" "${sMap}")

# Nested folders " ." and ". ." as deep as the walks go.
set(sDots "${sProductFolder}")
foreach(i RANGE 1 8)
  string(APPEND sDots "/ ./. .")
endforeach()
file(MAKE_DIRECTORY "${sDots}")

set(sPrinter "Bounded Printer")
run_host_json(sAdd printer add ${sPrinter} --driver "Velkor Universal Printer Driver"
              --port IP_127.0.0.1)
function(expect_all_states sJson sWhat)
  string(JSON cStates LENGTH "${sJson}" states)
  set(sStates "")
  math(EXPR iLast "${cStates} - 1")
  foreach(i RANGE ${iLast})
    string(JSON s GET "${sJson}" states ${i})
    list(APPEND sStates ${s})
  endforeach()
  if(NOT sStates STREQUAL "2;4;8;16;32")
    message(FATAL_ERROR "${sWhat}: states ${sStates}, not 2;4;8;16;32\n${sJson}")
  endif()
endfunction()
expect_all_states("${sAdd}" "printer add")

run_host_json(sUpgrade upgrade ${sPrinter} --level 2)
string(JSON fUpgraded GET "${sUpgrade}" event)
if(NOT fUpgraded)
  message(FATAL_ERROR "upgrade at level 2: ${sUpgrade}")
endif()
expect_all_states("${sUpgrade}" "upgrade at level 2")
