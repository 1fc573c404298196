# The "capabilities" command on a fresh machine root: the document is valid
# against the project's grammar, holds the sample printer's groups, and the
# plain form holds the same document without layout.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
if(NOT XMLLINT)
  message(FATAL_ERROR "xmllint is not installed")
endif()

foreach(sForm pretty plain)
  set(sArguments "")
  if(sForm STREQUAL "plain")
    set(sArguments "--plain")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}
                          ${QDHOST} capabilities ${sArguments}
                  RESULT_VARIABLE iExit OUTPUT_FILE ${ROOT}/${sForm}.xml ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "capabilities ${sForm}: exit ${iExit}: ${sErr}")
  endif()
  execute_process(COMMAND ${XMLLINT} --nonet --noout --relaxng ${RNG} ${ROOT}/${sForm}.xml
                  RESULT_VARIABLE iLint ERROR_VARIABLE sLint)
  if(NOT iLint EQUAL 0)
    message(FATAL_ERROR "capabilities ${sForm}: not valid: ${sLint}")
  endif()
  file(READ ${ROOT}/${sForm}.xml sDocument)
  foreach(sExpected "<capabilities-attributes>" "<printer-defaults>"
                    "<value syntax=\"keyword\">two-sided-short-edge</value>")
    string(FIND "${sDocument}" "${sExpected}" iAt)
    if(iAt LESS 0)
      message(FATAL_ERROR "capabilities ${sForm}: ${sExpected} missing:\n${sDocument}")
    endif()
  endforeach()
endforeach()

# The pretty form without its layout is the plain form.
execute_process(COMMAND ${XMLLINT} --nonet --noblanks ${ROOT}/pretty.xml OUTPUT_VARIABLE sPretty)
execute_process(COMMAND ${XMLLINT} --nonet --noblanks ${ROOT}/plain.xml OUTPUT_VARIABLE sPlain)
if(NOT sPretty STREQUAL sPlain)
  message(FATAL_ERROR "the two forms differ:\n${sPretty}\n${sPlain}")
endif()
