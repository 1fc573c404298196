# The "printticket" command on a fresh machine root with the sample printer:
# the print system's ticket services, over the printer's core driver and the
# provider the plug-in's class factory makes, convert the printer's default
# DEVMODE and a DEVMODE file into tickets that xmllint reads, merge a delta
# over one (keeping the delta's settings that the driver does not hold), and
# write the resulting DEVMODE, whose ticket carries the delta's settings
# (the core driver's scale among them);
# unreadable files, an unknown printer and argument forms that are not the
# command's answer their exit status.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
if(NOT XMLLINT)
  message(FATAL_ERROR "xmllint is not installed")
endif()
set(sPrinter "Velkor Sample Printer")

# Runs qdhost printticket with the arguments, standard output into `file`;
# checks the exit status and answers standard error.
function(run_printticket file iExpected err)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} printticket ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_FILE ${file} ERROR_VARIABLE sErr)
  if(NOT iExit STREQUAL "${iExpected}")
    message(FATAL_ERROR "printticket ${ARGN} exited with ${iExit}, expected ${iExpected}:\n${sErr}")
  endif()
  set(${err} "${sErr}" PARENT_SCOPE)
endfunction()

function(lint file)
  execute_process(COMMAND ${XMLLINT} --nonet --noout ${file}
                  RESULT_VARIABLE iExit ERROR_VARIABLE sErr)
  if(NOT iExit STREQUAL "0")
    message(FATAL_ERROR "xmllint ${file} exited with ${iExit}:\n${sErr}")
  endif()
endfunction()

function(expect_in file text)
  file(READ ${file} sText)
  string(FIND "${sText}" "${text}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "${file} lacks '${text}':\n${sText}")
  endif()
endfunction()

# The sample printer keeps no default DEVMODE: the one its driver builds,
# with the driver's whole DEVMODE as the snapshot.
run_printticket(${ROOT}/default.xml 0 sErr "${sPrinter}")
lint(${ROOT}/default.xml)
expect_in(${ROOT}/default.xml "psk:NorthAmericaLetter")
expect_in(${ROOT}/default.xml "PageDevmodeSnapshot")

# A DEVMODE of the public fields alone (220 bytes): version 0x0401, dmSize 220, the fields
# orientation, paper size and copies set, portrait A4, one copy.
set(aiBytes)
foreach(i RANGE 219)
  list(APPEND aiBytes "000")
endforeach()
foreach(sAt "64;001" "65;004" "68;334" "72;003" "73;001" "76;001" "78;011" "86;001")
  list(GET sAt 0 iAt)
  list(GET sAt 1 sOctal)
  list(REMOVE_AT aiBytes ${iAt})
  list(INSERT aiBytes ${iAt} ${sOctal})
endforeach()
list(JOIN aiBytes "\\" sFormat)
execute_process(COMMAND printf "\\${sFormat}" OUTPUT_FILE ${ROOT}/portrait.devmode
                RESULT_VARIABLE iPrintf)
file(SIZE ${ROOT}/portrait.devmode cbDevmode)
if(NOT iPrintf EQUAL 0 OR NOT cbDevmode EQUAL 220)
  message(FATAL_ERROR "the DEVMODE file has ${cbDevmode} bytes")
endif()

# Its ticket.
run_printticket(${ROOT}/portrait.xml 0 sErr "${sPrinter}" --devmode ${ROOT}/portrait.devmode)
lint(${ROOT}/portrait.xml)
expect_in(${ROOT}/portrait.xml "psk:Portrait")
expect_in(${ROOT}/portrait.xml "PageDevmodeSnapshot")

# The delta over it, and the resulting DEVMODE.
run_printticket(${ROOT}/merged.xml 0 sErr "${sPrinter}" --devmode ${ROOT}/portrait.devmode
                --merge ${DELTA} --to-devmode ${ROOT}/merged.devmode)
lint(${ROOT}/merged.xml)
expect_in(${ROOT}/merged.xml "psk:Landscape")
# The delta's settings that the driver does not hold stay in the ticket: the
# stapling and the folding of another owner, with its namespace declared.
expect_in(${ROOT}/merged.xml "name=\"psk:JobStapleAllDocuments\"><psf:Option name=\"psk:StapleTopLeft\"/>")
expect_in(${ROOT}/merged.xml "xmlns:fin=\"http://finishing.example.org/keywords/2026\"")
expect_in(${ROOT}/merged.xml "name=\"fin:Folding\"><psf:Option name=\"fin:SaddleFold\"/>")
file(SIZE ${ROOT}/merged.devmode cbMerged)
if(cbMerged LESS 220)
  message(FATAL_ERROR "the resulting DEVMODE has ${cbMerged} bytes")
endif()
# The resulting DEVMODE alone gives the delta's settings.
run_printticket(${ROOT}/again.xml 0 sErr "${sPrinter}" --devmode ${ROOT}/merged.devmode)
lint(${ROOT}/again.xml)
expect_in(${ROOT}/again.xml "psk:Landscape")
expect_in(${ROOT}/again.xml ">3</")

# A delta the driver cannot hold whole: its copies give way, its orientation
# stands.
file(WRITE ${ROOT}/toomany.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">
<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>
<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">70000</psf:Value></psf:ParameterInit>
</psf:PrintTicket>")
run_printticket(${ROOT}/resolved.xml 0 sErr "${sPrinter}" --merge ${ROOT}/toomany.xml)
lint(${ROOT}/resolved.xml)
expect_in(${ROOT}/resolved.xml "psk:Landscape")
expect_in(${ROOT}/resolved.xml ">1</")
if(NOT sErr MATCHES "gave way")
  message(FATAL_ERROR "the conflict is not reported: '${sErr}'")
endif()

# A delta that declares a namespace for each of its features: 900 merge, the
# last feature arriving; past the bound of a ticket's declarations (1,000, its
# own psf: among them) it is refused unread, with the reason.
function(namespaced_delta file iCount)
  set(sDeclarations "")
  set(sBody "")
  foreach(i RANGE 1 ${iCount})
    string(APPEND sDeclarations " xmlns:f${i}=\"http://f${i}.example.org/k\"")
    string(APPEND sBody "<psf:Feature name=\"f${i}:F\"><psf:Option name=\"f${i}:O\"/></psf:Feature>")
  endforeach()
  file(WRITE ${file} "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\"${sDeclarations}>${sBody}</psf:PrintTicket>")
endfunction()
namespaced_delta(${ROOT}/namespaces900.xml 900)
run_printticket(${ROOT}/namespaces900-merged.xml 0 sErr "${sPrinter}" --merge ${ROOT}/namespaces900.xml)
expect_in(${ROOT}/namespaces900-merged.xml "xmlns:f900=\"http://f900.example.org/k\"")
expect_in(${ROOT}/namespaces900-merged.xml "name=\"f900:F\"><psf:Option name=\"f900:O\"/>")
namespaced_delta(${ROOT}/namespaces1000.xml 1000)
run_printticket(${ROOT}/out.xml 6 sErr "${sPrinter}" --merge ${ROOT}/namespaces1000.xml)
if(NOT sErr MATCHES "The delta ticket declares more namespaces than a print ticket may")
  message(FATAL_ERROR "the delta of too many namespaces is not refused for them: '${sErr}'")
endif()

# The core driver's scale: 100 per cent is psk:None, another per cent
# psk:CustomSquare with psk:PageScalingScale; a delta's scale reaches the
# DEVMODE and comes back from it, and one beyond the driver's range gives way.
expect_in(${ROOT}/default.xml "name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/>")
foreach(sAt "72;023" "84;062")
  list(GET sAt 0 iAt)
  list(GET sAt 1 sOctal)
  list(REMOVE_AT aiBytes ${iAt})
  list(INSERT aiBytes ${iAt} ${sOctal})
endforeach()
list(JOIN aiBytes "\\" sFormat)
execute_process(COMMAND printf "\\${sFormat}" OUTPUT_FILE ${ROOT}/scaled.devmode)
run_printticket(${ROOT}/scaled.xml 0 sErr "${sPrinter}" --devmode ${ROOT}/scaled.devmode)
lint(${ROOT}/scaled.xml)
expect_in(${ROOT}/scaled.xml "name=\"psk:PageScaling\"><psf:Option name=\"psk:CustomSquare\"><psf:ScoredProperty name=\"psk:Scale\"><psf:ParameterRef name=\"psk:PageScalingScale\"/>")
expect_in(${ROOT}/scaled.xml "name=\"psk:PageScalingScale\"><psf:Value xsi:type=\"xsd:integer\">50</psf:Value>")
function(scale_delta file iScale)
  file(WRITE ${file} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">
<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:CustomSquare\"><psf:ScoredProperty name=\"psk:Scale\"><psf:ParameterRef name=\"psk:PageScalingScale\"/></psf:ScoredProperty></psf:Option></psf:Feature>
<psf:ParameterInit name=\"psk:PageScalingScale\"><psf:Value xsi:type=\"xsd:integer\">${iScale}</psf:Value></psf:ParameterInit>
</psf:PrintTicket>")
endfunction()
scale_delta(${ROOT}/scale75.xml 75)
run_printticket(${ROOT}/scale75-merged.xml 0 sErr "${sPrinter}" --devmode ${ROOT}/portrait.devmode
                --merge ${ROOT}/scale75.xml --to-devmode ${ROOT}/scale75.devmode)
run_printticket(${ROOT}/scale75-again.xml 0 sErr "${sPrinter}" --devmode ${ROOT}/scale75.devmode)
expect_in(${ROOT}/scale75-again.xml "name=\"psk:PageScalingScale\"><psf:Value xsi:type=\"xsd:integer\">75</psf:Value>")
scale_delta(${ROOT}/scale5.xml 5)
run_printticket(${ROOT}/scale5-merged.xml 0 sErr "${sPrinter}" --devmode ${ROOT}/scaled.devmode
                --merge ${ROOT}/scale5.xml)
if(NOT sErr MATCHES "gave way")
  message(FATAL_ERROR "the scale beyond the range is not reported: '${sErr}'")
endif()
expect_in(${ROOT}/scale5-merged.xml "name=\"psk:PageScalingScale\"><psf:Value xsi:type=\"xsd:integer\">50</psf:Value>")

# The scale chosen through the settings API is the core driver's: it reaches
# the printer's DEVMODE and so its ticket; put back afterwards.
foreach(iScale 75 100)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} settings ${sPrinter} set vdrv-ms-scale=${iScale}
                          apply
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "settings vdrv-ms-scale=${iScale} exited with ${iExit}:\n${sOut}${sErr}")
  endif()
  run_printticket(${ROOT}/scale-${iScale}-default.xml 0 sErr "${sPrinter}")
endforeach()
expect_in(${ROOT}/scale-75-default.xml "name=\"psk:PageScalingScale\"><psf:Value xsi:type=\"xsd:integer\">75</psf:Value>")
expect_in(${ROOT}/scale-100-default.xml "name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/>")

# A missing file: exit status 3; files that cannot be read and a damaged
# delta: exit status 6.
file(WRITE ${ROOT}/damaged.xml "<psf:PrintTicket")
run_printticket(${ROOT}/out.xml 3 sErr "${sPrinter}" --devmode ${ROOT}/missing.devmode)
# An empty DEVMODE file, one too short to be a DEVMODE and a folder are no
# DEVMODE, not a printer without a default DEVMODE.
file(WRITE ${ROOT}/empty.devmode "")
file(WRITE ${ROOT}/short.devmode "short")
file(MAKE_DIRECTORY ${ROOT}/folder.devmode)
foreach(sFile empty.devmode short.devmode folder.devmode)
  run_printticket(${ROOT}/out.xml 6 sErr "${sPrinter}" --devmode ${ROOT}/${sFile})
  if(NOT sErr MATCHES "printticket: --devmode ${ROOT}/${sFile}: ")
    message(FATAL_ERROR "${sFile} is not reported as no DEVMODE: '${sErr}'")
  endif()
endforeach()
run_printticket(${ROOT}/out.xml 3 sErr "${sPrinter}" --devmode ${ROOT}/portrait.devmode
                --merge ${ROOT}/missing.xml)
run_printticket(${ROOT}/out.xml 6 sErr "${sPrinter}" --devmode ${ROOT}/portrait.devmode
                --merge ${ROOT}/damaged.xml)
# Every code the host prints carries its name.
if(NOT sErr MATCHES "0x80040003 E_PRINTTICKET_FORMAT" OR sErr MATCHES "no name known")
  message(FATAL_ERROR "the damaged delta's code is not named: '${sErr}'")
endif()
file(WRITE ${ROOT}/empty.xml "")
run_printticket(${ROOT}/out.xml 6 sErr "${sPrinter}" --devmode ${ROOT}/portrait.devmode
                --merge ${ROOT}/empty.xml)
# An unknown printer: the print system's call fails.
run_printticket(${ROOT}/out.xml 3 sErr "No Such Printer" --devmode ${ROOT}/portrait.devmode)
# Argument forms that are not the command's.
run_printticket(${ROOT}/out.xml 2 sErr)
run_printticket(${ROOT}/out.xml 2 sErr "${sPrinter}" --devmode)
run_printticket(${ROOT}/out.xml 2 sErr "${sPrinter}" --devmode a --devmode b)
run_printticket(${ROOT}/out.xml 2 sErr "${sPrinter}" "Another Printer")
run_printticket(${ROOT}/out.xml 2 sErr "${sPrinter}" --pretty)
