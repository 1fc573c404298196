# Runs "qdhost --json printer add" on a fresh machine root seeded with the
# sample package and a driver with an INI file: the printer data the
# installation writes, with their types (the INI's [Defs] and model
# identifier among them), the product files unpacked from the driver's cabinets,
# the installation states in the order the store saw them, the
# printer's global default DEVMODE (entries 19 and 25 in its private block)
# and the user's "Hive"; then the driver's upgrade in place at both levels, a
# driver event and the printer's deletion.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT} ${ROOT}-seed)
# The sample package's driver once more, with the driver INI file among its
# dependent files: its [Defs] and the model names and identifiers.
set(sDriver "Velkor Install Test Driver")
set(sSeed "[driver \"${sDriver}\"]
\"Driver\"=\"qdrender.dll\"
\"Data File\"=\"qdsupport.dll\"
\"Configuration File\"=\"qdcoredrv.dll\"
\"Dependent Files\"=\"qdui.dll;qdsupport.dll;qdengine.dll;qdticket.dll;qdrender.dll;qdstepa.dll;qdschema.dll;qdinstall.ini\"
")
file(WRITE ${ROOT}-seed/install.seed "${sSeed}")
file(WRITE ${ROOT}/drive-c/Windows/System32/spool/DRIVERS/x64/3/qdinstall.ini "[Defs]
vProdUID=VKSP
vDefaultTray=tray-2
vPrintProc=yes
[ModelNames]
vModelName1=Velkor Other Model
vModelName2=${sDriver}
[ModelIds]
vModelId1=Velkor Other 100
vModelId2=Velkor Sample 4500
vModelVersion2=1
")
seed_sample_printer(${ROOT} ${SEED} ${ROOT}-seed/install.seed)

# The sample's product files are unpacked again by the installation, from the
# product and DTD cabinets the seed put into the driver folder.
set(sDriverFolder ${ROOT}/drive-c/Windows/System32/spool/DRIVERS/x64/3)
set(sProductFolder "${sDriverFolder}/Velkor/Product Data/Public/DCPs/qdVKSPTZ/V5.0/VKSP")
file(REMOVE_RECURSE "${sDriverFolder}/Velkor/Product Data" ${sDriverFolder}/Velkor/DTDs)

set(sPrinter "Installed Printer")
run_host_json(sAdd printer add ${sPrinter} --driver ${sDriver} --port IP_127.0.0.1)

foreach(sFile "${sProductFolder}/models.map" "${sProductFolder}/sampleprinter.vcap"
              "${sProductFolder}/sampleprinter-constraints.xml"
              ${sDriverFolder}/Velkor/DTDs/vpif-v02082.dtd)
  if(NOT EXISTS "${sFile}")
    message(FATAL_ERROR "the installation did not unpack ${sFile}")
  endif()
endforeach()

# The states, in order.
string(JSON cStates LENGTH "${sAdd}" states)
set(sStates "")
math(EXPR iLast "${cStates} - 1")
foreach(i RANGE ${iLast})
  string(JSON s GET "${sAdd}" states ${i})
  list(APPEND sStates ${s})
endforeach()
if(NOT sStates STREQUAL "2;4;8;16;32")
  message(FATAL_ERROR "installation states ${sStates}, not 2;4;8;16;32")
endif()

# The printer data with their types: the last write of each value counts.
# "VPrinterProperties" is what phase 2 wrote from the data model: the
# printer's settings that its printer-properties sessions read; beside it
# "VlkDeviceSettings", the device settings that the plug-in's readers of
# installed options, address and language read.
string(JSON cData LENGTH "${sAdd}" printerData)
math(EXPR iLast "${cData} - 1")
foreach(i RANGE ${iLast})
  string(JSON sKey GET "${sAdd}" printerData ${i} key)
  string(JSON sValue GET "${sAdd}" printerData ${i} value)
  string(JSON sType GET "${sAdd}" printerData ${i} type)
  string(JSON sData GET "${sAdd}" printerData ${i} data)
  set(aType_${sValue} "${sKey}/${sType}")
  set(aData_${sValue} "${sData}")
endforeach()
foreach(sExpected "txInstallTimeHi=PrinterDriverData/REG_DWORD"
                  "txInstallTimeLo=PrinterDriverData/REG_DWORD"
                  "vBaseDriverCaps=PrinterDriverData/REG_BINARY"
                  "SinglePageKeepCollate=PrinterDriverData/REG_DWORD"
                  "vServerOsVersion=PrinterDriverData/REG_DWORD"
                  "VWorkflowDLL=PrinterDriverData/REG_DWORD"
                  "vInstallCompleted=PrinterDriverData/REG_SZ"
                  "vDefaultTray=PrinterDriverData/REG_SZ"
                  "Defs=PrinterDriverData/REG_MULTI_SZ"
                  "vModelId=PrinterDriverData/REG_SZ"
                  "vModelVersion=PrinterDriverData/REG_SZ"
                  "VPrinterProperties=PrinterDriverData/REG_BINARY"
                  "VlkDeviceSettings=PrinterDriverData/REG_BINARY")
  string(REPLACE "=" ";" lPair "${sExpected}")
  list(GET lPair 0 sName)
  list(GET lPair 1 sWant)
  if(NOT "${aType_${sName}}" STREQUAL "${sWant}")
    message(FATAL_ERROR "${sName}: '${aType_${sName}}', not ${sWant}")
  endif()
endforeach()
string(LENGTH "${aData_vBaseDriverCaps}" cHex)
if(NOT cHex EQUAL 16)
  message(FATAL_ERROR "vBaseDriverCaps holds ${cHex} hex digits, not 8 bytes")
endif()
if(NOT aData_SinglePageKeepCollate STREQUAL "1" OR NOT aData_vServerOsVersion STREQUAL "655360"
   OR NOT aData_vInstallCompleted STREQUAL "yes" OR NOT aData_Defs STREQUAL "vProdUID;vDefaultTray;vPrintProc"
   OR NOT aData_vModelId STREQUAL "Velkor Sample 4500" OR NOT aData_vModelVersion STREQUAL "1")
  message(FATAL_ERROR "printer data: ${sAdd}")
endif()
if(DEFINED aType_ForceClientSideRendering)
  message(FATAL_ERROR "ForceClientSideRendering written for a PCL XL driver")
endif()

# The global default DEVMODE.
string(JSON cLines LENGTH "${sAdd}" devmode)
math(EXPR iLast "${cLines} - 1")
foreach(i RANGE ${iLast})
  string(JSON sName GET "${sAdd}" devmode ${i} name)
  string(JSON sValue GET "${sAdd}" devmode ${i} value)
  string(REPLACE " " "_" sName "${sName}")
  set(aDm_${sName} "${sValue}")
endforeach()
if(NOT aDm_dmDeviceName STREQUAL sPrinter)
  message(FATAL_ERROR "default DEVMODE of '${aDm_dmDeviceName}': ${sAdd}")
endif()
if(NOT DEFINED aDm_entry_19 OR NOT aDm_entry_25 STREQUAL "0x00000001")
  message(FATAL_ERROR "default DEVMODE without entries 19 and 25 = 1: ${sAdd}")
endif()

# The spooler's user hive is marked as the default one.
string(JSON sHive GET "${sAdd}" hive)
if(NOT sHive STREQUAL ".default")
  message(FATAL_ERROR "\"Hive\" = '${sHive}', not .default")
endif()

# The driver asks for the package's print processor ("vPrintProc"), which the
# sample package registers: the initialisation sets the printer to it.
string(JSON sProcessor GET "${sAdd}" printProcessor)
if(NOT sProcessor STREQUAL "VelkorV5Print")
  message(FATAL_ERROR "print processor '${sProcessor}', not VelkorV5Print")
endif()

# The installation leaves the capability caches ready for an application:
# the media ready (the sample printer reports no trays, so the locale's
# default paper alone) and the resolutions are answered from the caches,
# without a data model of the caller's.
run_host_json(sReady caps ${sPrinter} 29)
string(JSON sReadyResult GET "${sReady}" result)
string(JSON sReadyName GET "${sReady}" values 0 value)
if(NOT sReadyResult STREQUAL "count 1, filled 1" OR NOT sReadyName MATCHES "^(Letter|A4)$")
  message(FATAL_ERROR "media ready after the installation: ${sReady}")
endif()
run_host_json(sResolutions caps ${sPrinter} 13)
string(JSON sResolutionsResult GET "${sResolutions}" result)
if(NOT sResolutionsResult MATCHES "^count [0-9]+, filled [0-9]+$")
  message(FATAL_ERROR "resolutions after the installation: ${sResolutions}")
endif()

# The papers are the sample document's sizes (Letter 1, A4 9) and the
# user-defined size (256), with their names.
run_host_json(sPapers caps ${sPrinter} 2)
run_host_json(sPaperNames caps ${sPrinter} 16)
set(lPapers "")
string(JSON cPapers LENGTH "${sPapers}" values)
math(EXPR iLast "${cPapers} - 1")
foreach(i RANGE ${iLast})
  string(JSON sNumber GET "${sPapers}" values ${i} value)
  string(JSON sName GET "${sPaperNames}" values ${i} value)
  list(APPEND lPapers "${sNumber}=${sName}")
endforeach()
list(SORT lPapers)
if(NOT lPapers STREQUAL "1=Letter;256=Custom;9=A4")
  message(FATAL_ERROR "papers after the installation: ${lPapers}\n${sPapers}\n${sPaperNames}")
endif()

# A second initialise of the same name is refused by the store.
execute_process(COMMAND ${QDHOST} --root ${ROOT} --json printer add ${sPrinter} --driver
                        ${sDriver} --port IP_127.0.0.1
                RESULT_VARIABLE iAgain OUTPUT_QUIET ERROR_QUIET)
if(NOT iAgain EQUAL 4)
  message(FATAL_ERROR "a second add of ${sPrinter} exited with ${iAgain}, not 4")
endif()

# A driver that is not installed is named, with the drivers that are.
execute_process(COMMAND ${QDHOST} --root ${ROOT} printer add "Another Printer" --driver
                        "No Such Driver" --port IP_127.0.0.1
                RESULT_VARIABLE iNoDriver OUTPUT_QUIET ERROR_VARIABLE sNoDriver)
if(NOT iNoDriver EQUAL 3 OR NOT sNoDriver MATCHES
   "^qdhost: printer: AddPrinter \"Another Printer\" failed: the driver \"No Such Driver\" is not installed \\(installed: [^\n]*\"${sDriver}\"[^\n]*\\): 1797 ERROR_UNKNOWN_PRINTER_DRIVER \\([^\n]*\\)\n$")
  message(FATAL_ERROR "an add with a driver that is not installed: exit ${iNoDriver}:\n${sNoDriver}")
endif()

# An event the driver ignores succeeds and changes nothing.
run_host_json(sEvent printer event ${sPrinter} 7)
string(JSON fEvent GET "${sEvent}" result)
if(NOT fEvent)
  message(FATAL_ERROR "printer event 7: ${sEvent}")
endif()

# The driver upgraded in place runs the installation again, with every state.
foreach(sLevel 1 2)
  run_host_json(sUpgrade upgrade ${sPrinter} --level ${sLevel})
  string(JSON fUpgraded GET "${sUpgrade}" event)
  string(JSON cStates LENGTH "${sUpgrade}" states)
  set(sStates "")
  math(EXPR iLast "${cStates} - 1")
  foreach(i RANGE ${iLast})
    string(JSON s GET "${sUpgrade}" states ${i})
    list(APPEND sStates ${s})
  endforeach()
  if(NOT fUpgraded OR NOT sStates STREQUAL "2;4;8;16;32")
    message(FATAL_ERROR "upgrade at level ${sLevel}: ${sUpgrade}")
  endif()
endforeach()

# A driver event reaches the driver's plug-in; an unknown driver is not
# found, and the error says so.
run_host_json(sDriverEvent driver-event ${sDriver} 1)
string(JSON fDriverEvent GET "${sDriverEvent}" result)
if(NOT fDriverEvent)
  message(FATAL_ERROR "driver-event: ${sDriverEvent}")
endif()
execute_process(COMMAND ${QDHOST} --root ${ROOT} --json driver-event "No Such Driver" 1
                RESULT_VARIABLE iUnknown OUTPUT_QUIET ERROR_VARIABLE sUnknown)
if(NOT iUnknown EQUAL 3 OR NOT sUnknown MATCHES "no driver \\\\\"No Such Driver\\\\\"")
  message(FATAL_ERROR "driver-event of an unknown driver exited with ${iUnknown}, not 3:\n${sUnknown}")
endif()

run_host_json(sDelete printer delete ${sPrinter})
string(JSON fDeleted GET "${sDelete}" deleted)
if(NOT fDeleted)
  message(FATAL_ERROR "printer delete: ${sDelete}")
endif()
