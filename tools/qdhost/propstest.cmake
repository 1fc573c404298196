# Runs "qdhost --json props" on a fresh machine root seeded with the sample
# package: the document sheet hides every core driver item but the form, OK
# writes the edits into the DEVMODE with the constraints resolved (long-edge
# binding cannot go to the stacker, the default bin) and keeps the copies of
# the public DEVMODE and of its private block together, Cancel writes
# nothing, the printer sheet hides all of its items only for the hiding item,
# and the built-in named settings are stored once their names can be read
# (never for a printer whose language library is missing, which would keep
# them away for good).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")

# The sheet's answer; exit 4 (INIT failed) is accepted when iAllowedExit says so.
set(iAllowedExit 0)
function(run_props out)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} --json props ${sPrinter} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0 AND NOT iExit EQUAL iAllowedExit)
    message(FATAL_ERROR "qdhost props ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

# The settings of the DEVMODE the sheet ended with, as aSetting_<keyword>. A
# function, not a macro: the text is JSON whose escapes a macro would undo.
function(read_settings sJson)
  string(JSON cLines LENGTH "${sJson}" devmode)
  math(EXPR iLast "${cLines} - 1")
  foreach(i RANGE ${iLast})
    string(JSON sName GET "${sJson}" devmode ${i} name)
    string(JSON sValue GET "${sJson}" devmode ${i} value)
    if(sName MATCHES "^setting (.*)$")
      set(aSetting_${CMAKE_MATCH_1} "${sValue}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The value of the line `sName` of the DEVMODE the sheet ended with.
function(devmode_line out sJson sName)
  set(sFound "")
  string(JSON cLines LENGTH "${sJson}" devmode)
  math(EXPR iLast "${cLines} - 1")
  foreach(i RANGE ${iLast})
    string(JSON sLine GET "${sJson}" devmode ${i} name)
    if(sLine STREQUAL sName)
      string(JSON sFound GET "${sJson}" devmode ${i} value)
    endif()
  endforeach()
  set(${out} "${sFound}" PARENT_SCOPE)
endfunction()

# The hidden flag of each item, in order, as "name=true|false;...".
function(hidden_items out sJson)
  string(JSON cItems LENGTH "${sJson}" items)
  set(l "")
  math(EXPR iLast "${cItems} - 1")
  foreach(i RANGE ${iLast})
    string(JSON sName GET "${sJson}" items ${i} name)
    string(JSON fHidden GET "${sJson}" items ${i} hidden)
    list(APPEND l "${sName}=${fHidden}")
  endforeach()
  set(${out} "${l}" PARENT_SCOPE)
endfunction()

run_props(sOk --document --set sides=two-sided-long-edge --set output-bin=stacker2 --set
          sides=two-sided-long-edge --ok --out ${ROOT}/ok.devmode)
string(JSON fWritten GET "${sOk}" written)
string(JSON sInit GET "${sOk}" init)
hidden_items(lItems "${sOk}")
read_settings("${sOk}")
if(NOT fWritten OR NOT sInit STREQUAL "0x00000000" OR NOT EXISTS ${ROOT}/ok.devmode)
  message(FATAL_ERROR "props --ok: ${sOk}")
endif()
if(NOT lItems STREQUAL "Paper Size=OFF;Orientation=ON;#419=ON")
  message(FATAL_ERROR "document items: ${lItems}")
endif()
if(NOT aSetting_sides STREQUAL "two-sided-long-edge" OR NOT aSetting_output-bin STREQUAL "stacker2")
  message(FATAL_ERROR "OK wrote sides '${aSetting_sides}', output-bin '${aSetting_output-bin}'")
endif()

# A bin that the binding forbids is resolved: the later edit stands, the
# constraint moves the bin off the stacker.
unset(aSetting_output-bin)
run_props(sForbidden --document --set output-bin=stacker --set sides=two-sided-long-edge --ok)
read_settings("${sForbidden}")
if(NOT aSetting_sides STREQUAL "two-sided-long-edge" OR NOT DEFINED aSetting_output-bin
   OR aSetting_output-bin STREQUAL "stacker")
  message(FATAL_ERROR "the forbidden bin stayed: sides '${aSetting_sides}', output-bin "
                      "'${aSetting_output-bin}'")
endif()

# The copies the public DEVMODE carries (dmCopies, the core driver's
# "vdrv-ms-copies") and the data model's own "copies" in the private block
# agree after OK, whichever half the sheet changed.
foreach(sEdited copies vdrv-ms-copies)
  unset(aSetting_copies)
  run_props(sPair --document --set ${sEdited}=2 --ok)
  read_settings("${sPair}")
  devmode_line(sPublic "${sPair}" dmCopies)
  if(NOT aSetting_copies MATCHES "^ABVTE_INTEGER value <specified>: Value=2 " OR
     NOT sPublic STREQUAL "2")
    message(FATAL_ERROR "OK after ${sEdited}=2 wrote copies '${aSetting_copies}' into the block "
                        "and dmCopies '${sPublic}':\n${sPair}")
  endif()
endforeach()

# Cancel writes nothing: the dialog's DEVMODE keeps the default sides.
unset(aSetting_sides)
run_props(sCancel --document --set sides=two-sided-long-edge --cancel --out ${ROOT}/cancel.devmode)
string(JSON fWritten GET "${sCancel}" written)
read_settings("${sCancel}")
if(fWritten OR EXISTS ${ROOT}/cancel.devmode OR aSetting_sides STREQUAL "two-sided-long-edge")
  message(FATAL_ERROR "props --cancel wrote: ${sCancel}")
endif()

# An edit the settings API refuses is refused by the sheet too, and counted:
# an unknown setting, copies outside their range of 1 to 999. The command
# then ends with exit 4, and the DEVMODE keeps the copies it had.
foreach(sEdit no-such-setting=1 copies=5000 copies=0 copies=-3)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} --json props ${sPrinter} --document --set ${sEdit} --ok
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sRefused ERROR_VARIABLE sErr)
  string(JSON cRefused GET "${sRefused}" refused)
  if(NOT iExit EQUAL 4 OR NOT cRefused EQUAL 1)
    message(FATAL_ERROR "props --set ${sEdit}: exit ${iExit}, ${cRefused} refused:\n${sRefused}\n${sErr}")
  endif()
  read_settings("${sRefused}")
  string(REPLACE "copies=" "" sCopies "${sEdit}")
  devmode_line(sDmCopies "${sRefused}" dmCopies)
  if(aSetting_copies STREQUAL sCopies OR sDmCopies STREQUAL sCopies)
    message(FATAL_ERROR "props --set ${sEdit} wrote the refused copies: ${sRefused}")
  endif()
endforeach()

# The printer sheet: its items stay unless the hiding item is among them.
# The sample printer's language is PostScript, so its printer sheet shows
# its pages.
run_props(sDevice --device --ok)
string(JSON sInit GET "${sDevice}" init)
if(NOT sInit STREQUAL "0x00000000")
  message(FATAL_ERROR "printer sheet of a PostScript driver: ${sDevice}")
endif()
hidden_items(lItems "${sDevice}")
if(NOT lItems STREQUAL "Installable Options=OFF;Printer Memory=OFF")
  message(FATAL_ERROR "printer items: ${lItems}")
endif()
# The printer sheet was opened with the access it is told it has: what it
# publishes of the device's capabilities for the directory is in the
# printer's data.
find_program(sPython python3 REQUIRED)
execute_process(
  COMMAND ${sPython} -c "
import sqlite3, sys
names = ('printBinNames', 'printMediaReady', 'printStaplingSupported')
db = sqlite3.connect(sys.argv[1] + '/registry/machine.db')
rows = db.execute('SELECT name FROM vals WHERE name IN (?, ?, ?)', names).fetchall()
print(';'.join(sorted(r[0] for r in rows)))
" ${ROOT}
  RESULT_VARIABLE iPython OUTPUT_VARIABLE sPublished ERROR_VARIABLE sPython)
string(STRIP "${sPublished}" sPublished)
if(NOT iPython EQUAL 0 OR NOT sPublished STREQUAL "printBinNames;printMediaReady;printStaplingSupported")
  message(FATAL_ERROR "the printer sheet published \"${sPublished}\" for the directory: ${sPython}")
endif()
run_props(sHidden --device --hide-device-tab --ok)
hidden_items(lItems "${sHidden}")
if(NOT lItems STREQUAL "Installable Options=ON;Printer Memory=ON;#HIDE_DEV_SET_TAB#=ON")
  message(FATAL_ERROR "printer items with the hiding item: ${lItems}")
endif()

# The built-in named settings: the document sheet's OK above stored them, by
# the names of the printer's language library.
run_settings(0 sNamed values vdrv-saved-settings)
foreach(sName "Eco Print" "Two-Sided and Stapled" "Toner Saver" "Booklet" "Normal Print")
  expect_in("${sNamed}" "${sName}")
endforeach()

# A printer without its language library has no names to store: nothing is
# marked as done, so once the library is there the next sheet stores them.
set(ROOT ${ROOT}-nolanguage)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
file(READ ${SEED} sSeed)
string(REPLACE "\"vResDll\"=\"V\"\n" "" sSeed "${sSeed}")
get_filename_component(sSeedFolder ${SEED} DIRECTORY)
file(WRITE ${ROOT}/nolanguage.seed "${sSeed}")
foreach(sFile sampledriver.ini sampledriverxps.ini)
  file(COPY ${sSeedFolder}/${sFile} DESTINATION ${ROOT})
endforeach()
seed_sample_printer(${ROOT} ${ROOT}/nolanguage.seed)
run_props(sNoNames --document --ok)
run_settings(0 sUnnamed values vdrv-saved-settings)
expect_not_in("${sUnnamed}" "Eco Print")
file(WRITE ${ROOT}/language.seed
     "[printerdata \"${sPrinter}\" \"PrinterDriverData\"]\n\"vResDll\"=\"V\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT} ${QDSEED}
                        ${ROOT}/language.seed RESULT_VARIABLE iSeed)
if(NOT iSeed EQUAL 0)
  message(FATAL_ERROR "adding the language library failed: ${iSeed}")
endif()
run_props(sNames --document --ok)
run_settings(0 sLater values vdrv-saved-settings)
expect_in("${sLater}" "Eco Print")
