# Runs "qdhost settings" and "qdhost devmode merge" on a fresh machine root
# with the sample printer: the data model the plug-in builds holds the
# features, supported values and defaults of the printer's capabilities
# document (read from its product data through the device interface), the
# product's identity and the restrictions of its constraints file, and the
# merged DEVMODE carries them; then the demo's settings step.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")

function(run_host out)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}${sErr}" PARENT_SCOPE)
endfunction()

# The document's defaults and the product's identity.
run_host(sGet settings ${sPrinter} get sides get output-bin get copies
         get vdrv-printer-model-id get vdrv-printer-product-uid)
expect_in("${sGet}" "sides = one-sided (specified)")
expect_in("${sGet}" "output-bin = stacker (specified)")
expect_in("${sGet}" "copies = 1 (specified)")
expect_in("${sGet}" "vdrv-printer-model-id = Velkor Sample 4500")
expect_in("${sGet}" "vdrv-printer-product-uid = VKSP")

# A supported value is taken; long-edge duplex cannot go to the stacker, so
# the constraints file's restriction moves the bin.
run_host(sSet settings ${sPrinter} set sides=two-sided-long-edge get sides get output-bin)
expect_in("${sSet}" "sides = two-sided-long-edge (specified)")
expect_in("${sSet}" "output-bin = stacker1 (specified)")

# The merged default DEVMODE carries the printer's features.
run_host(sMerge devmode merge ${sPrinter} --out ${ROOT}/merged.dm)
run_host(sShow devmode show ${ROOT}/merged.dm)
expect_in("${sShow}" "setting sides                                  one-sided")
expect_in("${sShow}" "setting output-bin                             stacker")
expect_in("${sShow}" "Value='Velkor Sample 4500'")

# The demo, the main job: a printer of the package's XPS driver installed;
# its preferences set by keyword, the bin set last to the stacker that
# long-edge duplex forbids, so the constraint engine gives way on sides, with
# a watermark preset; the DEVMODE merged twice, the second from the cache; a
# document printed through the XPS pipeline, the preset's description in its
# client job data and its text on the first page; the demo printer removed.
# The user's own scale and watermark of the sample printer, which the demo
# changes for its own steps, are the user's again after it.
run_host(sOwn settings ${sPrinter} set vdrv-ms-scale=80 set vdrv-watermark=3 apply)
expect_in("${sOwn}" "apply: ok")
run_host(sDemo --non-interactive demo)
run_host(sKept settings ${sPrinter} get vdrv-ms-scale get vdrv-watermark)
expect_in("${sKept}" "vdrv-ms-scale = 80 (specified)")
expect_in("${sKept}" "vdrv-watermark = COPY (specified)")
expect_in("${sDemo}" "printer add Velkor Demo Printer: initialise event succeeded")
string(REGEX MATCH "settings by keyword[^\n]*\n([^\n]*\n)*apply: [^\n]*" sStep "${sDemo}")
expect_in("${sStep}" "session prefs on Velkor Demo Printer: 0x00000000")
expect_in("${sStep}" "sides = one-sided (specified)")
expect_in("${sStep}" "output-bin = stacker (specified)")
expect_in("${sStep}" "copies = 2 (specified)")
expect_in("${sStep}" "vdrv-watermark-type = wm-type-text (specified)")
expect_in("${sStep}" "apply: ok")
expect_in("${sDemo}" "1          answered by level 1, 0 workflow-library loads")
# The copies the settings step set are the public DEVMODE's copies too.
string(REGEX MATCH "merge the demo printer's DEVMODE[^\n]*\n([^\n]*\n)*  private block" sMergeStep
       "${sDemo}")
expect_in("${sMergeStep}" "dmCopies                                       2")
string(REGEX MATCH "through the XPS path:\n([^\n]*\n)*output: [^\n]*" sXps "${sDemo}")
expect_in("${sXps}" "job 1: printed, 3 pages")
expect_in("${sXps}" "<IniDataType>37</IniDataType><Type>")
expect_in("${sXps}" "UnicodeString=\"CONFIDENTIAL\"")
# The GDI job of the sample printer with the same preset: the plug-in hands
# the watermark's printer macro to the core driver.
string(REGEX MATCH "a GDI print job of the sample document:\n([^\n]*\n)*output: [^\n]*" sGdi
       "${sDemo}")
expect_in("${sGdi}" "printed, 2 pages")
expect_in("${sGdi}" "0xF4357504, ")
expect_in("${sDemo}" "printer delete Velkor Demo Printer: delete event succeeded")

# Copies set by keyword in the user's preferences reach the public DEVMODE:
# the driver's default DEVMODE (a merge without input) carries them.
run_host(sCopies settings ${sPrinter} --session prefs set copies=3 apply)
expect_in("${sCopies}" "apply: ok")
run_host(sDefault devmode default ${sPrinter})
expect_in("${sDefault}" "dmCopies                                       3")
run_host(sAgain settings ${sPrinter} --session prefs get copies)
expect_in("${sAgain}" "copies = 3 (specified)")
