# The file of the DEVMODE merge cache's second level ("2ndLevelDm/l2c_*.tmp")
# on a fresh machine root with the sample printer: the one a finished apply
# wrote, which the cache's index reaches, stays for the next sessions; one
# that a run killed in the middle of its write left, with no entry of the
# index naming a record in it, is gone once the next session has run.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
set(sPrinter "Velkor Sample Printer")
set(sFinished ${ROOT}/finished)
set(sKilled ${ROOT}/killed)
file(REMOVE_RECURSE ${ROOT})
foreach(sRoot ${sFinished} ${sKilled})
  file(MAKE_DIRECTORY ${sRoot})
  seed_sample_printer(${sRoot})
endforeach()

# After a change of the preferences, an apply of the printer's defaults
# merges a DEVMODE and keeps it in the cache; the next session finds the file
# as it was.
macro(apply_preferences_then_defaults)
  run_settings(0 sPreferences set copies=2 apply set vdrv-ms-scale=50 apply)
  run_settings(0 sApply --session defaults set copies=3 apply)
  expect_in("${sApply}" "apply: ok")
endmacro()
set(ROOT ${sFinished})
apply_preferences_then_defaults()
file(GLOB_RECURSE lsFiles RELATIVE ${sFinished} ${sFinished}/l2c_*.tmp)
list(FILTER lsFiles INCLUDE REGEX "/2ndLevelDm/l2c_[0-9a-f]+\\.tmp$")
list(LENGTH lsFiles iFiles)
if(NOT iFiles EQUAL 1)
  message(FATAL_ERROR "the apply left ${iFiles} files of the cache, not one: ${lsFiles}")
endif()
file(READ ${sFinished}/${lsFiles} sWritten HEX)
run_settings(0 sNext --session defaults get copies)
expect_in("${sNext}" "copies = 3 ")
file(READ ${sFinished}/${lsFiles} sKept HEX)
if(NOT sKept STREQUAL sWritten)
  message(FATAL_ERROR "the cache's file changed in a session that only read")
endif()

# The same file as a run left it that was killed after it wrote its records
# but before the index took their entries: the next sessions that open the
# cache remove it before they write their own record, so nothing of it is
# left (a record is written over one slot alone).
get_filename_component(sFolder ${sKilled}/${lsFiles} DIRECTORY)
file(MAKE_DIRECTORY ${sFolder})
string(REPEAT "a record of a killed run " 8000 sLeftBehind)
file(WRITE ${sKilled}/${lsFiles} "${sLeftBehind}")
set(ROOT ${sKilled})
apply_preferences_then_defaults()
if(EXISTS ${sKilled}/${lsFiles})
  file(STRINGS ${sKilled}/${lsFiles} lsLeft REGEX "killed run" LIMIT_COUNT 1)
  if(lsLeft)
    message(FATAL_ERROR "the killed run's file of the cache is still there")
  endif()
endif()
