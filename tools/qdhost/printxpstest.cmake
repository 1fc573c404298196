# Runs "qdhost print --xps" on a fresh machine root with the sample printer,
# its driver marked as one of the XPS pipeline: the job is printed with its
# pages through the document events and the driver's filter; the package
# lists the parts of an XPS document (read by Python's zipfile), each XML part
# and the job ticket are read by xmllint, and the job ticket's DEVMODE carries
# the ticket merged over the printer's. An output folder that is a link is
# refused and nothing is written through it. A secure-print job that cannot
# ask for its passcode is deleted at its start and leaves no package.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_xps_printer(${ROOT} ${SEED})

execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --non-interactive print
                        "Velkor Sample Printer" --xps --pages 3 --title "quarterly report"
                        --ticket ${DELTA} --out ${ROOT}/out
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 0)
  message(FATAL_ERROR "qdhost print --xps exited with ${iExit}:\n${sOut}\n${sErr}")
endif()
foreach(sExpected "job 1: printed, 3 pages, data type XPS_PASS" "job ticket:"
                  "psk:Landscape" "  dmOrientation = 2" "  dmCopies = 3"
                  "output: ${ROOT}/out/00001.xps")
  string(FIND "${sOut}" "${sExpected}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "\"${sExpected}\" is missing from:\n${sOut}")
  endif()
endforeach()

# The package's parts, extracted for xmllint.
file(WRITE ${ROOT}/list.py [=[
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad:
        sys.exit("damaged part " + bad)
    for name in z.namelist():
        print(name)
    z.extractall(sys.argv[2])
]=])
execute_process(COMMAND ${PYTHON} ${ROOT}/list.py ${ROOT}/out/00001.xps ${ROOT}/parts
                RESULT_VARIABLE iList OUTPUT_VARIABLE sParts ERROR_VARIABLE sListErr)
if(NOT iList EQUAL 0)
  message(FATAL_ERROR "zipfile refused the package (${iList}): ${sListErr}")
endif()
foreach(sPart "[Content_Types].xml" "_rels/.rels" "FixedDocumentSequence.fdseq"
              "_rels/FixedDocumentSequence.fdseq.rels" "Documents/1/FixedDocument.fdoc"
              "Documents/1/Pages/1.fpage" "Documents/1/Pages/2.fpage"
              "Documents/1/Pages/3.fpage" "Metadata/Job_PT.xml")
  string(FIND "${sParts}" "${sPart}\n" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "the package lacks ${sPart}:\n${sParts}")
  endif()
endforeach()
string(REPLACE "\n" ";" lsParts "${sParts}")
foreach(sPart IN LISTS lsParts)
  if(sPart MATCHES "\\.(xml|rels|fdseq|fdoc|fpage)$")
    execute_process(COMMAND ${XMLLINT} --noout "${ROOT}/parts/${sPart}"
                    RESULT_VARIABLE iLint ERROR_VARIABLE sLint)
    if(NOT iLint EQUAL 0)
      message(FATAL_ERROR "xmllint refused ${sPart}:\n${sLint}")
    endif()
  endif()
endforeach()
file(READ ${ROOT}/parts/Metadata/Job_PT.xml sJobTicket)
string(FIND "${sJobTicket}" "psk:Landscape" iAt)
if(iAt LESS 0)
  message(FATAL_ERROR "the package's job ticket is not the merged one:\n${sJobTicket}")
endif()

# An output folder that is a link is refused, and its target stays empty.
file(MAKE_DIRECTORY ${ROOT}/elsewhere)
file(CREATE_LINK ${ROOT}/elsewhere ${ROOT}/linked SYMBOLIC)
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --non-interactive print
                        "Velkor Sample Printer" --xps --out ${ROOT}/linked
                RESULT_VARIABLE iLinked OUTPUT_VARIABLE sLinked ERROR_VARIABLE sLinkedErr)
if(iLinked EQUAL 0)
  message(FATAL_ERROR "an output folder that is a link was taken:\n${sLinked}")
endif()
file(GLOB lsElsewhere ${ROOT}/elsewhere/*)
if(lsElsewhere)
  message(FATAL_ERROR "files were written through the link: ${lsElsewhere}")
endif()

# A printer whose driver is not of the XPS pipeline is refused.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}/gdi ${QDSEED} ${SEED}
                RESULT_VARIABLE iGdiSeed)
execute_process(COMMAND ${QDHOST} --root ${ROOT}/gdi --non-interactive print
                        "Velkor Sample Printer" --xps --out ${ROOT}/gdi-out
                RESULT_VARIABLE iGdi OUTPUT_VARIABLE sGdi ERROR_VARIABLE sGdiErr)
string(FIND "${sGdiErr}" "does not print through the XPS pipeline" iAt)
if(iGdi EQUAL 0 OR iAt LESS 0)
  message(FATAL_ERROR "a GDI driver's printer took an XPS job (${iGdi}):\n${sGdi}\n${sGdiErr}")
endif()

# A secure-print job without a remembered passcode, in a process that cannot
# ask for one, is refused at the start of the document: the job is deleted
# and no package is written. The printer's capabilities here take a job
# password, so that secure print can be chosen as the job type.
file(COPY ${ROOT}/seed/ DESTINATION ${ROOT}/secure-seed)
file(READ ${ROOT}/secure-seed/sampleprinter.vcap sCaps)
string(REPLACE "<value syntax=\"keyword\">sides</value>\n    </job-creation-attributes-supported>"
               "<value syntax=\"keyword\">sides</value>\n      <value syntax=\"keyword\">job-password</value>\n    </job-creation-attributes-supported>"
               sCaps "${sCaps}")
string(REPLACE "  </capabilities-attributes>"
               "    <job-password-supported syntax=\"integer\">255</job-password-supported>\n  </capabilities-attributes>"
               sCaps "${sCaps}")
file(WRITE ${ROOT}/secure-seed/sampleprinter.vcap "${sCaps}")
include(${CMAKE_CURRENT_LIST_DIR}/productcabinet.cmake)
qd_product_cabinet(${ROOT}/secure-seed)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}/secure ${QDSEED}
                        ${ROOT}/secure-seed/xpsprinter.seed RESULT_VARIABLE iSecureSeed)
execute_process(COMMAND ${QDHOST} --root ${ROOT}/secure --non-interactive settings
                        "Velkor Sample Printer" set vdrv-job-type=secure-print apply
                RESULT_VARIABLE iSet OUTPUT_VARIABLE sSet ERROR_VARIABLE sSetErr)
string(FIND "${sSet}" "set vdrv-job-type: ok" iAt)
if(NOT iSecureSeed EQUAL 0 OR NOT iSet EQUAL 0 OR iAt LESS 0)
  message(FATAL_ERROR "secure print could not be chosen (${iSecureSeed}, ${iSet}):\n${sSet}\n${sSetErr}")
endif()
execute_process(COMMAND ${QDHOST} --root ${ROOT}/secure --non-interactive print
                        "Velkor Sample Printer" --xps --pages 2 --out ${ROOT}/secure-out
                RESULT_VARIABLE iSecure OUTPUT_VARIABLE sSecure ERROR_VARIABLE sSecureErr)
foreach(sExpected "job 1: deleted" "output: none")
  string(FIND "${sSecure}" "${sExpected}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "the refused job: \"${sExpected}\" is missing (${iSecure}):\n${sSecure}\n${sSecureErr}")
  endif()
endforeach()
string(FIND "${sSecure}" "client job data:" iAt)
if(NOT iAt LESS 0)
  message(FATAL_ERROR "a refused job went on past its start:\n${sSecure}")
endif()
file(GLOB lsSecureOut ${ROOT}/secure-out/*)
if(lsSecureOut)
  message(FATAL_ERROR "a refused job left output: ${lsSecureOut}")
endif()
