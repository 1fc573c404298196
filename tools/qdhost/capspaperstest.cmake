# The paper list of the sample printer through the print system's
# DeviceCapabilities ("qdhost caps"): while the printer's installation has not
# finished the plug-in leaves the list to the core driver, which answers the
# print system's forms that it knows by their paper numbers (numbers, names and
# sizes in the same order); once installed, the plug-in's list of the model.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
set(sPrinter "Velkor Sample Printer")

function(seed sState)
  seed_printer_in_state(${ROOT} ${sState})
endfunction()

function(caps out iIndex)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} caps ${sPrinter} ${iIndex}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost caps ${iIndex} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}" PARENT_SCOPE)
endfunction()

# Not installed yet: the core driver's own list of the ten built-in forms.
seed("No")
caps(sNumbers 2)
caps(sNames 16)
caps(sSizes 3)
foreach(sLine "filled 10\n" "\n  1 +9\n" "\n  8 +1\n" "\n  9 +3\n")
  if(NOT sNumbers MATCHES "${sLine}")
    message(FATAL_ERROR "core driver's paper numbers lack \"${sLine}\":\n${sNumbers}")
  endif()
endforeach()
foreach(sLine "filled 10\n" "\n  1 +A4\n" "\n  8 +Letter\n" "\n  9 +Tabloid\n")
  if(NOT sNames MATCHES "${sLine}")
    message(FATAL_ERROR "core driver's paper names lack \"${sLine}\":\n${sNames}")
  endif()
endforeach()
foreach(sLine "filled 10\n" "\n  1 +2100 x 2970\n" "\n  8 +2159 x 2794\n" "\n  9 +2794 x 4318\n")
  if(NOT sSizes MATCHES "${sLine}")
    message(FATAL_ERROR "core driver's paper sizes lack \"${sLine}\":\n${sSizes}")
  endif()
endforeach()

# Installed: the plug-in answers for the model.
seed("yes")
caps(sModel 16)
expect_in("${sModel}" "Letter")
expect_in("${sModel}" "A4")
