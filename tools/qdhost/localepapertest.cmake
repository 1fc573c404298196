# The paper and the units of the user's country, from the locale's own data:
# for each locale (built by localedef into the test's own folder and reached
# through LOCPATH, so that no locale need be installed), the sample printer's
# default DEVMODE on a fresh machine root ("qdhost devmode default", decoded
# by "devmode show") and the units of the user's preferences ("settings get
# vdrv-units"). Hungary, the Czech Republic and Israel print on A4 and
# measure in millimetres, the United States on Letter in inches.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT}/locales)
set(sPrinter "Velkor Sample Printer")

#  locale  paper  dmPaperSize  units
set(lsCases
    "hu_HU|A4|9|drv-units-millimeters"
    "cs_CZ|A4|9|drv-units-millimeters"
    "he_IL|A4|9|drv-units-millimeters"
    "de_DE|A4|9|drv-units-millimeters"
    "en_US|Letter|1|drv-units-inches")

foreach(sCase ${lsCases})
  string(REPLACE "|" ";" lsFields "${sCase}")
  list(GET lsFields 0 sLocale)
  list(GET lsFields 1 sForm)
  list(GET lsFields 2 sPaper)
  list(GET lsFields 3 sUnits)
  # localedef warns (and exits 1) over details of some sources; what it
  # wrote is what counts.
  execute_process(COMMAND ${LOCALEDEF} -i ${sLocale} -f UTF-8 ${ROOT}/locales/${sLocale}.UTF-8
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS ${ROOT}/locales/${sLocale}.UTF-8/LC_PAPER)
    message(FATAL_ERROR "localedef could not build ${sLocale}.UTF-8")
  endif()
  set(sCaseRoot ${ROOT}/${sLocale})
  seed_sample_printer(${sCaseRoot})
  set(lsEnv ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_PAPER --unset=LC_MEASUREMENT
            --unset=LC_TELEPHONE LOCPATH=${ROOT}/locales LANG=${sLocale}.UTF-8)
  execute_process(COMMAND ${lsEnv} ${QDHOST} --root ${sCaseRoot} devmode default ${sPrinter}
                          --out ${sCaseRoot}/default.dm
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "${sLocale}: devmode default exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  execute_process(COMMAND ${lsEnv} ${QDHOST} --root ${sCaseRoot} --json devmode show
                          ${sCaseRoot}/default.dm
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sShow ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "${sLocale}: devmode show exited with ${iExit}:\n${sShow}\n${sErr}")
  endif()
  string(JSON cLines LENGTH "${sShow}" devmode)
  math(EXPR iLast "${cLines} - 1")
  set(sGotPaper "")
  set(sGotForm "")
  foreach(i RANGE ${iLast})
    string(JSON sName GET "${sShow}" devmode ${i} name)
    string(JSON sValue GET "${sShow}" devmode ${i} value)
    if(sName STREQUAL "dmPaperSize")
      set(sGotPaper "${sValue}")
    elseif(sName STREQUAL "dmFormName")
      set(sGotForm "${sValue}")
    endif()
  endforeach()
  if(NOT sGotPaper STREQUAL sPaper OR NOT sGotForm STREQUAL sForm)
    message(FATAL_ERROR "${sLocale}: dmPaperSize ${sGotPaper} \"${sGotForm}\", "
                        "not ${sPaper} \"${sForm}\"")
  endif()
  execute_process(COMMAND ${lsEnv} ${QDHOST} --root ${sCaseRoot} settings ${sPrinter}
                          get vdrv-units
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "${sLocale}: settings get vdrv-units exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  expect_in("${sOut}" "${sUnits}")
endforeach()
