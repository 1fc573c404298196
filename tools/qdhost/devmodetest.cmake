# Runs "qdhost --json devmode merge" on a fresh machine root with the sample
# printer: in one process the default DEVMODE merged three times (the data
# model, the second level, then the first level without a workflow-library
# load), then once more in a
# process of its own (the second level), and the result decoded by
# "devmode show".
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})

# Call `i` was answered by `by` with `loads` workflow-library loads.
function(expect_call json i by loads)
  string(JSON sCall GET "${json}" calls ${i} call)
  string(JSON sResult GET "${json}" calls ${i} result)
  string(JSON sBy GET "${json}" calls ${i} answeredBy)
  string(JSON sLoads GET "${json}" calls ${i} workflowLibraryLoads)
  if(NOT sResult STREQUAL "1" OR NOT sBy STREQUAL by)
    message(FATAL_ERROR "call ${i} (${sCall}): ${sResult}, answered by ${sBy}, not ${by}")
  endif()
  if(NOT loads STREQUAL "" AND NOT sLoads STREQUAL loads)
    message(FATAL_ERROR "call ${i} (${sCall}) loaded ${sLoads} workflow libraries, not ${loads}")
  endif()
endfunction()

set(sPrinter "Velkor Sample Printer")
# The first merge of a fresh printer also stores its device settings (the
# stapling capability among them), which ends the first level's entries made
# before: the second merge is answered by the second level, written under the
# settings as they are after the first, and the third by the first level.
run_host_json(sTwice devmode merge ${sPrinter} --times 3 --out ${ROOT}/merged.dm)
expect_call("${sTwice}" 0 "none" "0")
expect_call("${sTwice}" 1 "data model" "")
expect_call("${sTwice}" 2 "level 2" "")
expect_call("${sTwice}" 3 "level 1" "0")

run_host_json(sThird devmode merge ${sPrinter})
expect_call("${sThird}" 1 "level 2" "")

run_host_json(sShow devmode show ${ROOT}/merged.dm)
string(JSON cLines LENGTH "${sShow}" devmode)
math(EXPR iLast "${cLines} - 1")
set(sNames "")
foreach(i RANGE ${iLast})
  string(JSON sName GET "${sShow}" devmode ${i} name)
  string(JSON sValue GET "${sShow}" devmode ${i} value)
  list(APPEND sNames "${sName}")
  if(sName STREQUAL "dmDeviceName" AND NOT sValue STREQUAL sPrinter)
    message(FATAL_ERROR "dmDeviceName ${sValue}")
  endif()
endforeach()
foreach(sExpected dmSize "private block" "entry 1" "entry 2")
  if(NOT sExpected IN_LIST sNames)
    message(FATAL_ERROR "devmode show gave no ${sExpected}: ${sShow}")
  endif()
endforeach()
