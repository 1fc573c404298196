# Runs the support and product queries of "qdhost settings" on a fresh
# machine root with the sample printer: helper and alias keywords, value
# lists, the product data's answers (an empty PDL mask included), an
# identifier without a dot, the helpers' secrets only from standard input,
# and compatibility-pack updates refused outside a writable printer-properties
# session.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")
set(sSecret "pin-8642-never-shown")
file(WRITE ${ROOT}/secret.txt "${sSecret}\n")

# Helper and alias keywords on a printer without staple features.
run_settings(4 sHelpers --keep-going get stapling.helper values stapling.helper
         supported stapling.helper set stapling.helper=one-staple get fold.helper
         values accounting-user-id.helper values job-password features)
expect_in("${sHelpers}" "stapling.helper = no-staple (specified)")
expect_in("${sHelpers}" "stapling.helper values: no-staple")
expect_in("${sHelpers}" "supported stapling.helper: 0x80580009")
expect_in("${sHelpers}" "set stapling.helper: 0x80580009")
expect_in("${sHelpers}" "get fold.helper: 0x80580008")
expect_in("${sHelpers}" "values accounting-user-id.helper: 0x80580010")
expect_in("${sHelpers}" "values job-password: 0x80580010")
expect_in("${sHelpers}" "features:")

# The sample product's data: its model by name, its controller family and
# colour mode, the models of that family, and no PDL at all.
run_settings(3 sProduct --keep-going oids "Sample 4500" controller-of "Velkor Sample 4500"
         color-mode-of "Sample 4500" models vdrv-kestane pdls "Sample 4500"
         model-of 1346 model-of 1.3.6.1.4.1.4242.1 controller-of "No Such Model"
         color-mode-of "No Such Model" models no-such-family)
expect_in("${sProduct}" "Sample 4500 identifiers:")
expect_in("${sProduct}" "Velkor Sample 4500 controller: vdrv-kestane")
expect_in("${sProduct}" "Sample 4500 colour mode: monochrome-grayscale")
expect_in("${sProduct}" "vdrv-kestane models: Velkor Sample 4500")
expect_in("${sProduct}" "pdls Sample 4500: 0x80580012")
expect_in("${sProduct}" "model-of 1346: 0x80580012")
expect_in("${sProduct}" "model-of 1.3.6.1.4.1.4242.1: 0x80580013")
expect_in("${sProduct}" "controller-of No Such Model: 0x80580018")
expect_in("${sProduct}" "color-mode-of No Such Model: 0x80580013")
expect_in("${sProduct}" "models no-such-family: 0x80580018")

# The identifier helpers' values are secrets: refused from the command line,
# taken from standard input and never echoed.
run_settings(4 sLiteral set accounting-user-id-passcode.helper=${sSecret})
expect_in("${sLiteral}" "give it as accounting-user-id-passcode.helper=@-")
expect_not_in("${sLiteral}" "${sSecret}")
run_settings(4 sStdin set override-secure-print-pin-and-set-job-type.helper=@-)
expect_not_in("${sStdin}" "${sSecret}")

# Compatibility packs: never from a job session or a read-only one.
run_settings(4 sPrefs update-dcps)
expect_in("${sPrefs}" "update-dcps: 0x80580016")
run_settings(4 sReadOnly --session props --read-only update-dcps)
expect_in("${sReadOnly}" "update-dcps: 0x80580006")
