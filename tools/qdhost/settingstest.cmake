# Runs "qdhost settings" on a fresh machine root with the sample printer: a
# batch file of operations (comments and blank lines skipped), a secret given
# on standard input that appears neither on the command line nor in the
# output, protected values never printed, a printer-properties Apply that the
# next session reads, the stop at the first failure and --keep-going,
# operations that are not the command's, and the core driver's own settings
# applied into the DEVMODE, and the seeded job features with their
# constraints.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")
set(sSecret "s3cr3t-passcode-4711")

file(WRITE ${ROOT}/secret.txt "${sSecret}\n")
file(WRITE ${ROOT}/ops.txt "# the version record, then a secret read from standard input
version

set job-password=@-   # never on the command line
get job-password
get vdrv-priv-ui-lanfax-passcode
mass-begin
mass-end
")
# The sample printer takes no passcode: the set fails, and the batch goes on.
run_settings(4 sBatch --keep-going --batch ${ROOT}/ops.txt)
expect_in("${sBatch}" "session prefs on ${sPrinter}: 0x00000000")
expect_in("${sBatch}" "version: interface 3.4, driver 5.433.8.0 of 2015-06-10")
expect_in("${sBatch}" "job-password = (protected)")
expect_in("${sBatch}" "vdrv-priv-ui-lanfax-passcode = (protected)")
expect_not_in("${sBatch}" "${sSecret}")
expect_in("${sBatch}" "mass-end: ok")

# Without --keep-going the first failure ends the batch.
file(WRITE ${ROOT}/stop.txt "get no-such-keyword\nversion\n")
run_settings(3 sStop --batch ${ROOT}/stop.txt)
expect_in("${sStop}" "get no-such-keyword: 0x80580008")
expect_not_in("${sStop}" "version:")

# A secret given on the command line is refused and never echoed.
run_settings(4 sLiteral set job-password=${sSecret})
expect_not_in("${sLiteral}" "${sSecret}")
expect_in("${sLiteral}" "give it as job-password=@-")

# A refused value says why, with the code by its name.
run_settings(4 sRange set copies=100000)
expect_in("${sRange}" "copies: out of range: the range is 1 to 999\nset copies: 0x8058000C OutOfRange (an integer lies outside the feature's range)")
run_settings(4 sSides set sides=sideways)
expect_in("${sSides}" "sides: not supported: the supported values are one-sided, two-sided-long-edge, two-sided-short-edge")
foreach(sValue 1-2 5- - "" 99999999999)
  run_settings(4 sNumber set copies=${sValue} get copies)
  expect_in("${sNumber}" "copies: \"${sValue}\" is ")
  expect_not_in("${sNumber}" "set copies: ok")
endforeach()

# A printer-properties session's Apply keeps its change: the next properties
# session reads it, and the printing preferences are left as they were.
run_settings(0 sPrefsBefore get sides)
run_settings(0 sPropsSet --session props set sides=two-sided-long-edge apply)
expect_in("${sPropsSet}" "apply: ok")
run_settings(0 sPropsNext --session props get sides)
expect_in("${sPropsNext}" "sides = two-sided-long-edge")
run_settings(0 sPropsBack --session props set sides=one-sided apply)
run_settings(0 sPropsLast --session props get sides)
expect_in("${sPropsLast}" "sides = one-sided")
run_settings(0 sPrefsAfter get sides)
string(REGEX MATCH "sides = [a-z-]+" sBefore "${sPrefsBefore}")
expect_in("${sPrefsAfter}" "${sBefore}")

# Apply stores the defaults a session edits: a printing-defaults session the
# printer's ("AdminDocDefaults", which a preferences session's restoring of
# the defaults then gives), a preferences session the user's ("UserDefaults").
function(count_stored_values sName out)
  execute_process(
    COMMAND ${PYTHON} -c "
import glob, sqlite3, sys
n = 0
for f in glob.glob(sys.argv[1] + '/registry/**/*.db', recursive=True):
    n += sqlite3.connect(f).execute('SELECT count(*) FROM vals WHERE name = ?', (sys.argv[2],)).fetchone()[0]
print(n)
" ${ROOT} ${sName}
    RESULT_VARIABLE iPython OUTPUT_VARIABLE sCount ERROR_VARIABLE sPython)
  if(NOT iPython EQUAL 0)
    message(FATAL_ERROR "the registry could not be read: ${sPython}")
  endif()
  string(STRIP "${sCount}" sCount)
  set(${out} ${sCount} PARENT_SCOPE)
endfunction()
foreach(sValue AdminDocDefaults UserDefaults)
  count_stored_values(${sValue} cStored)
  if(NOT cStored EQUAL 0)
    message(FATAL_ERROR "${sValue} stored before any session applied")
  endif()
endforeach()
run_settings(0 sAdminApply --session defaults set copies=3 apply)
expect_in("${sAdminApply}" "apply: ok")
count_stored_values(AdminDocDefaults cStored)
if(NOT cStored EQUAL 1)
  message(FATAL_ERROR "a printing-defaults session's Apply stored ${cStored} AdminDocDefaults")
endif()
run_settings(0 sRestored set copies=7 restore-defaults get copies)
expect_in("${sRestored}" "copies = 3")
run_settings(0 sUserApply set copies=2 apply)
expect_in("${sUserApply}" "apply: ok")
count_stored_values(UserDefaults cStored)
if(NOT cStored EQUAL 1)
  message(FATAL_ERROR "a preferences session's Apply stored ${cStored} UserDefaults")
endif()
run_settings(0 sUserBack set copies=1 apply)

# Read-only sessions answer writes with their own code.
run_settings(4 sReadOnly --read-only apply)
expect_in("${sReadOnly}" "apply: 0x80580006")

# Not the command's: an unknown operation, a missing argument, a bad session.
foreach(sCase "frobnicate" "get" "--session;nowhere;version")
  execute_process(COMMAND ${QDHOST} --root ${ROOT} settings ${sPrinter} ${sCase}
                  RESULT_VARIABLE iExit OUTPUT_QUIET ERROR_QUIET)
  if(NOT iExit EQUAL 2)
    message(FATAL_ERROR "settings ${sCase} exited with ${iExit}, not 2")
  endif()
endforeach()

# The core driver's own settings: the sample printer's language is PostScript
# on the PScript5 core driver, so the data model carries its settings with
# the PostScript core driver's options, and Apply writes them into the public
# DEVMODE through the core driver.
run_settings(0 sCore values vdrv-ms-orientation values vdrv-ms-resolution
             values vdrv-ms-ps-language-level)
expect_in("${sCore}" "vdrv-ms-orientation values: ms-portrait, ms-landscape, ms-rotated-landscape")
expect_in("${sCore}" "1200 x 1200 x 3")
expect_in("${sCore}" "vdrv-ms-ps-language-level values: ")
run_settings(0 sApplied set vdrv-ms-orientation=ms-landscape
             set "vdrv-ms-resolution=1200 x 1200 x 3" apply)
expect_in("${sApplied}" "apply: ok")
execute_process(COMMAND ${QDHOST} --root ${ROOT} devmode default ${sPrinter}
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sDevmode ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 0)
  message(FATAL_ERROR "devmode default exited with ${iExit}:\n${sDevmode}\n${sErr}")
endif()
foreach(sField "dmOrientation +2\n" "dmPrintQuality +1200\n" "dmYResolution +1200\n")
  if(NOT sDevmode MATCHES "${sField}")
    message(FATAL_ERROR "the core driver's settings did not reach the DEVMODE (${sField}):\n"
                        "${sDevmode}")
  endif()
endforeach()
run_settings(0 sKept get vdrv-ms-orientation)
expect_in("${sKept}" "vdrv-ms-orientation = ms-landscape (specified)")

# The job features and media of the seeded capabilities document, with the
# constraints of its constraint file as the printer's streaming reader reads
# them: a job named "proof" prints one copy, and the media types and weights
# are the document's.
run_settings(0 sSeeded get job-name get media-col/media-type get media-col/media-weight-metric
             set copies=5 set job-name=proof get copies)
expect_in("${sSeeded}" "job-name = untitled (specified)")
expect_in("${sSeeded}" "media-col/media-type = stationery (specified)")
expect_in("${sSeeded}" "media-col/media-weight-metric = 80 (default)")
expect_in("${sSeeded}" "set job-name: ok\ncopies = 1 (specified)")
run_settings(0 sTypes values media-col/media-type)
expect_in("${sTypes}" "stationery, stationery-heavyweight, cardstock-lightweight, cardstock")
# A set of finishings is no text, number or flag: the read says so, no
# exception.
run_settings(4 sKinds get finishings)
expect_in("${sKinds}" "get finishings: 0x8058000E TypeMismatch")
expect_not_in("${sKinds}" "Exception")
