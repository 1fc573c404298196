# Runs "qdhost printer add" of the sample package's driver on a fresh machine
# root whose administrator keeps a common configuration in the repository
# folder ("RepositoryUNCPath"): long-edge two-sided printing as a default, an
# enforced default and an enforced setting, and none. The installed DEVMODE's
# public half, the print ticket made of it and the settings API agree on the
# sides, and a later Apply of another setting keeps them.
# DRIVER names another driver of the package (its INI may name no language,
# as the XPS driver's does); the sample driver without it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
if(NOT DEFINED DRIVER)
  set(DRIVER "Velkor Universal Printer Driver")
endif()
file(REMOVE_RECURSE ${ROOT} ${ROOT}-seed)
file(WRITE ${ROOT}-seed/repository.seed "[machinekey \"Software\\Velkor\\PrinterDriver\\Configuration\"]
\"RepositoryUNCPath\"=\"C:\\\\Repository\"
")
seed_sample_printer(${ROOT} ${SEED} ${ROOT}-seed/repository.seed)

# Behaviour (none: no configuration), dmDuplex, the print ticket's option and
# the setting.
foreach(sCase "none;1;psk:OneSided;one-sided"
              "Default;2;psk:TwoSidedLongEdge;two-sided-long-edge"
              "EnforcedDefault;2;psk:TwoSidedLongEdge;two-sided-long-edge"
              "EnforcedSetting;2;psk:TwoSidedLongEdge;two-sided-long-edge")
  list(GET sCase 0 sBehavior)
  list(GET sCase 1 iDuplex)
  list(GET sCase 2 sTicket)
  list(GET sCase 3 sSides)
  file(REMOVE_RECURSE ${ROOT}/drive-c/Repository)
  if(NOT sBehavior STREQUAL "none")
    file(WRITE ${ROOT}/drive-c/Repository/CommonConfiguration.xml
         "<Configuration><Feature Name=\"2-SidedPrinting\"><Queue Name=\"*\">"
         "<Setting Name=\"TwoSidedLongEdge\" Behavior=\"${sBehavior}\"/></Queue>"
         "</Feature></Configuration>")
  endif()
  set(sPrinter "CC ${sBehavior}")
  run_host_text(sAdd printer add ${sPrinter} --driver "${DRIVER}" --port IP_127.0.0.1)
  if(NOT sAdd MATCHES "\n  dmDuplex +${iDuplex}\n")
    message(FATAL_ERROR "${sBehavior}: the installed DEVMODE's dmDuplex is not ${iDuplex}:\n${sAdd}")
  endif()
  run_host_text(sTicketOut printticket ${sPrinter})
  expect_in("${sTicketOut}"
            "<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"${sTicket}\"/>")
  run_settings(0 sGet get sides)
  expect_in("${sGet}" "sides = ${sSides} ")
  # Apply of another setting keeps the sides in the public half.
  run_settings(0 sApply set copies=2 apply)
  expect_in("${sApply}" "apply: ok")
  run_host_text(sAfter devmode default ${sPrinter})
  if(NOT sAfter MATCHES "\n  dmDuplex +${iDuplex}\n" OR NOT sAfter MATCHES "\n  dmCopies +2\n")
    message(FATAL_ERROR "${sBehavior}: Apply of copies=2 left:\n${sAfter}")
  endif()
endforeach()
