# Runs "qdhost printer add" of the sample package's XPS driver (whose INI
# names no language) on a fresh machine root whose administrator keeps a
# common configuration with long-edge two-sided printing as a default, and
# without one: the installed DEVMODE's public half, the print ticket made of
# it and the settings API agree on the sides, and a later Apply of another
# setting keeps them and carries the copies into the public half.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT} ${ROOT}-seed)
file(WRITE ${ROOT}-seed/repository.seed "[machinekey \"Software\\Velkor\\PrinterDriver\\Configuration\"]
\"RepositoryUNCPath\"=\"C:\\\\Repository\"
")
seed_sample_printer(${ROOT} ${SEED} ${ROOT}-seed/repository.seed)

# Behaviour (none: no configuration), dmDuplex, the print ticket's option and
# the setting.
foreach(sCase "none;1;psk:OneSided;one-sided"
              "Default;2;psk:TwoSidedLongEdge;two-sided-long-edge")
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
  set(sPrinter "CC X ${sBehavior}")
  run_host_text(sAdd printer add ${sPrinter} --driver "Velkor Universal Printer Driver XPS"
           --port IP_127.0.0.1)
  if(NOT sAdd MATCHES "\n  dmDuplex +${iDuplex}\n")
    message(FATAL_ERROR "${sBehavior}: the installed DEVMODE's dmDuplex is not ${iDuplex}:\n${sAdd}")
  endif()
  run_host_text(sTicketOut printticket ${sPrinter})
  expect_in("${sTicketOut}"
            "<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"${sTicket}\"/>")
  run_settings(0 sGet get sides)
  expect_in("${sGet}" "sides = ${sSides} ")
  run_settings(0 sApply set copies=2 apply)
  expect_in("${sApply}" "apply: ok")
  run_host_text(sAfter devmode default ${sPrinter})
  if(NOT sAfter MATCHES "\n  dmDuplex +${iDuplex}\n" OR NOT sAfter MATCHES "\n  dmCopies +2\n")
    message(FATAL_ERROR "${sBehavior}: Apply of copies=2 left:\n${sAfter}")
  endif()
endforeach()
