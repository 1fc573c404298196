# Included by the qdhost test scripts: checks on what a command printed, a
# "settings" run of the sample printer on the test's machine root, and the
# seeding of the test's printers.

# Fails the test unless `what` is in `text`.
function(expect_in text what)
  string(FIND "${text}" "${what}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "missing \"${what}\" in:\n${text}")
  endif()
endfunction()

# Fails the test when `what` is in `text`.
function(expect_not_in text what)
  string(FIND "${text}" "${what}" iAt)
  if(NOT iAt LESS 0)
    message(FATAL_ERROR "unexpected \"${what}\" in:\n${text}")
  endif()
endfunction()

# run_settings(EXPECTED OUT ARGS...): "qdhost settings ${sPrinter} ARGS" on
# ${ROOT}, reading ${ROOT}/secret.txt as standard input when the test wrote
# one; fails unless it exits with EXPECTED; OUT gets what it printed.
function(run_settings expected out)
  set(lsInput)
  if(EXISTS ${ROOT}/secret.txt)
    set(lsInput INPUT_FILE ${ROOT}/secret.txt)
  endif()
  execute_process(COMMAND ${QDHOST} --root ${ROOT} settings ${sPrinter} ${ARGN} ${lsInput}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL expected)
    message(FATAL_ERROR "qdhost settings ${ARGN} exited with ${iExit}, not ${expected}:\n"
                        "${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}${sErr}" PARENT_SCOPE)
endfunction()

# watermark_store(OUT): the path of the user's one watermark store under
# ${ROOT}, which a settings session has seeded; fails the test unless there
# is exactly one.
function(watermark_store out)
  file(GLOB_RECURSE lsStores ${ROOT}/*/VlkWmV5.ini)
  list(LENGTH lsStores iStores)
  if(NOT iStores EQUAL 1)
    message(FATAL_ERROR "expected one watermark store under ${ROOT}, found: ${lsStores}")
  endif()
  set(${out} "${lsStores}" PARENT_SCOPE)
endfunction()

# run_host_text(OUT ARGS...): "qdhost --root ${ROOT} ARGS", which must exit
# with 0; OUT gets what it printed on standard output.
function(run_host_text out)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

# run_host_json(OUT ARGS...): "qdhost --root ${ROOT} --json ARGS", the same.
function(run_host_json out)
  run_host_text(sOut --json ${ARGN})
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

# seed_sample_printer(ROOT [SEEDS...]): the printers of SEEDS (of ${SEED} when
# none is named) on the machine root ROOT; fails the test when seeding fails.
function(seed_sample_printer root)
  set(lsSeeds ${ARGN})
  if(NOT lsSeeds)
    set(lsSeeds ${SEED})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${root} ${QDSEED} ${lsSeeds}
                  RESULT_VARIABLE iSeed OUTPUT_VARIABLE sSeedOut ERROR_VARIABLE sSeedErr)
  if(NOT iSeed EQUAL 0)
    message(FATAL_ERROR "seeding failed: ${iSeed}\n${sSeedOut}\n${sSeedErr}")
  endif()
endfunction()

# seed_printer_in_state(ROOT STATE): the sample printer of ${SEED} on a fresh
# ROOT, its installation state "vInstallCompleted" STATE ("No",
# "Phase1Done", ..., "yes").
function(seed_printer_in_state root sState)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  file(READ ${SEED} sSeed)
  string(REPLACE "\"vInstallCompleted\"=\"yes\"" "\"vInstallCompleted\"=\"${sState}\"" sSeed
                 "${sSeed}")
  get_filename_component(sSeedFolder ${SEED} DIRECTORY)
  file(WRITE ${root}/sample.seed "${sSeed}")
  # The drivers' configuration files, whichever the seed folder holds.
  file(GLOB lsDriverFiles ${sSeedFolder}/sampledriver*.ini)
  file(COPY ${lsDriverFiles} DESTINATION ${root})
  seed_sample_printer(${root} ${root}/sample.seed)
endfunction()

# seed_xps_printer(ROOT SEED): the sample printer of SEED on ROOT/machine, its
# driver marked as one of the XPS pipeline (the seed and the sample files
# beside it copied into ROOT/seed first); fails the test when seeding fails.
function(seed_xps_printer root seed)
  file(MAKE_DIRECTORY ${root}/seed)
  file(READ ${seed} sSeed)
  string(REPLACE "\"vInstallCompleted\"=\"yes\""
                 "\"vInstallCompleted\"=\"yes\"\n\"vBaseDriverCaps\"=hex:28,04,00,00,00,00,00,00"
                 sSeed "${sSeed}")
  file(WRITE ${root}/seed/xpsprinter.seed "${sSeed}")
  get_filename_component(sSeedFolder ${seed} DIRECTORY)
  file(GLOB lsSources ${sSeedFolder}/sample*)
  file(COPY ${lsSources} DESTINATION ${root}/seed)
  seed_sample_printer(${root}/machine ${root}/seed/xpsprinter.seed)
endfunction()
