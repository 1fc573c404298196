# Prints XPS jobs of the sample printer (its driver one of the XPS pipeline)
# through "qdhost print --xps" with a time-stamp watermark and the job
# identification line on, under the user's locale: the filter's time stamp and
# the identification line's submission time are written in the user's short
# date and time formats, the German ones (dd.MM.yyyy, HH:mm) under
# de_DE.UTF-8 and the user default's (M/d/yyyy, h:mm AM) without a locale of
# the user's own. The German locale is built for the test by localedef into a
# folder of its own (LOCPATH).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_xps_printer(${ROOT} ${SEED})
set(sTop ${ROOT})
set(ROOT ${sTop}/machine)
set(sPrinter "Velkor Sample Printer")

find_program(LOCALEDEF localedef)
if(NOT LOCALEDEF)
  message(FATAL_ERROR "localedef (libc-bin) is missing")
endif()
# localedef warns (and exits 1) over details of some sources; what it wrote
# is what counts.
file(MAKE_DIRECTORY ${sTop}/locales)
execute_process(COMMAND ${LOCALEDEF} -i de_DE -f UTF-8 ${sTop}/locales/de_DE.UTF-8
                OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS ${sTop}/locales/de_DE.UTF-8/LC_TIME)
  message(FATAL_ERROR "localedef could not build de_DE.UTF-8 (the locales package)")
endif()

# With LOCPATH set, each newlocale of the C library keeps its own copy of it,
# a few bytes never freed: leak detection passes over that allocation alone.
file(WRITE ${sTop}/lsan.supp "leak:__argz_add_sep\n")

# The first session seeds the user's watermark store; its first preset
# becomes a time stamp of the short date (format 1).
run_settings(0 sFresh get vdrv-watermark)
watermark_store(lsStores)
file(READ ${lsStores} sStore)
string(REPLACE "[1]\r\n" "[1]\r\nWatermark Type=1\r\nTimeStampFormat=1\r\n" sStamped "${sStore}")
string(REPLACE "[1]\n" "[1]\nWatermark Type=1\nTimeStampFormat=1\n" sStamped "${sStamped}")
if(sStamped STREQUAL sStore)
  message(FATAL_ERROR "the store has no section [1]:\n${sStore}")
endif()
file(WRITE ${lsStores} "${sStamped}")
run_settings(0 sChosen set vdrv-watermark=1 set vdrv-job-identification=print-id-first-page
             apply)
expect_in("${sChosen}" "apply: ok")

# LOCALE|the time stamp's pattern|the identification line's date and time
foreach(sCase
    "de_DE.UTF-8|[0-3][0-9]\\.[01][0-9]\\.20[0-9][0-9]|[0-3][0-9]\\.[01][0-9]\\.20[0-9][0-9]  [0-2][0-9]:[0-5][0-9], "
    "C|[01]?[0-9]/[0-3]?[0-9]/20[0-9][0-9]|[01]?[0-9]/[0-3]?[0-9]/20[0-9][0-9]  [01]?[0-9]:[0-5][0-9] [AP]M, ")
  string(REPLACE "|" ";" lsCase "${sCase}")
  list(GET lsCase 0 sLocale)
  list(GET lsCase 1 sStamp)
  list(GET lsCase 2 sSubmitted)
  file(REMOVE_RECURSE ${sTop}/out-${sLocale})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${sLocale} LOCPATH=${sTop}/locales
                          LSAN_OPTIONS=suppressions=${sTop}/lsan.supp
                          ${QDHOST} --root ${ROOT} --non-interactive print ${sPrinter} --xps
                          --pages 1 --title "stamped" --out ${sTop}/out-${sLocale}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost print --xps under ${sLocale} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  if(NOT sOut MATCHES "watermark on page 1: [^\n]*UnicodeString=\"(${sStamp})\"")
    message(FATAL_ERROR "under ${sLocale} the time stamp is not the short date \"${sStamp}\":\n${sOut}")
  endif()
  if(NOT sOut MATCHES "\n  42 = \"[^\n]*, ${sSubmitted}stamped\"")
    message(FATAL_ERROR "under ${sLocale} the identification line's submission time is not "
                        "\"${sSubmitted}\":\n${sOut}")
  endif()
endforeach()
