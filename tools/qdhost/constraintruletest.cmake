# Restrictions of a constraint file act whichever of their two sides comes
# first in the engine's feature order: "qdhost model --constraints" with one
# relationship a case, and "qdhost settings" on the sample printer whose own
# constraint file holds the rule of ${RULE}. While the trigger holds, the
# target's value is disabled; choosing it makes the trigger give way.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})

set(sInteger7 "<value syntax=\"integer\">7</value>")
set(sRange77 "<value syntax=\"rangeOfInteger\"><lower-bound>7</lower-bound><upper-bound>7</upper-bound></value>")
set(sRange51 "<value syntax=\"rangeOfInteger\"><lower-bound>51</lower-bound><upper-bound>999</upper-bound></value>")
set(sStacker1 "<value syntax=\"keyword\">stacker1</value>")
set(sLongEdge "<value syntax=\"keyword\">two-sided-long-edge</value>")
set(sFinishing7 "<value syntax=\"keyword\">7</value>")
set(sSecret "<value syntax=\"text\">secret</value>")

# name | trigger feature | trigger value | target feature | target test | target
# value | the two changes | what the second change must show
set(lsCases
  "range-7-7|copies|${sRange77}|output-bin|not-equal-to|${sStacker1}|copies=7 output-bin=stacker1|  copies +7 -> 1 \\(by constraints\\)\n  output-bin +stacker -> stacker1\n"
  "range-51-999|copies|${sRange51}|output-bin|not-equal-to|${sStacker1}|copies=60 output-bin=stacker1|  copies +60 -> 1 \\(by constraints\\)\n  output-bin +stacker -> stacker1\n"
  "sides-target|copies|${sInteger7}|sides|not-equal-to|${sLongEdge}|copies=7 sides=two-sided-long-edge|  copies +7 -> 1 \\(by constraints\\)\n"
  "job-name-target|copies|${sInteger7}|job-name|not-equal-to|${sSecret}|copies=7 job-name=secret|  copies +7 -> 1 \\(by constraints\\)\n  job-name +untitled -> secret\n"
  "reversed|output-bin|${sStacker1}|copies|not-equal-to|${sInteger7}|output-bin=stacker1 copies=7|  copies +1 -> 7\n  output-bin +stacker1 -> stacker \\(by constraints\\)\n"
  "list-target|copies|${sInteger7}|finishings|does-not-contain|${sFinishing7}|copies=7 finishings=3,7|  finishings +3 -> 3,7\n  copies +7 -> 1 \\(by constraints\\)\n"
  "sides-trigger-list-target|sides|${sLongEdge}|finishings|does-not-contain|${sFinishing7}|sides=two-sided-long-edge finishings=3,7|  finishings +3 -> 3,7\n.*  sides +two-sided-long-edge -> one-sided \\(by constraints\\)\n")

# run_model(OUT FILE CHANGES...): "qdhost model --constraints FILE CHANGES",
# which must exit with 0.
function(run_model out sFile)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}/model ${QDHOST} model
                          --constraints ${sFile} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "model --constraints ${sFile} ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}${sErr}" PARENT_SCOPE)
endfunction()

# The repro as it is: stacker1 is disabled while copies is 7.
run_model(sRule ${RULE} copies=7 output-bin=stacker1)
if(NOT sRule MATCHES "set copies=7\n  copies +1 -> 7\n  disabled output-bin +stacker1[^\n]*\nset output-bin=stacker1\n" OR
   NOT sRule MATCHES "set output-bin=stacker1\n([^s][^\n]*\n)*  copies +7 -> 1 \\(by constraints\\)\n" OR
   NOT sRule MATCHES "set output-bin=stacker1\n([^s][^\n]*\n)*  output-bin +stacker -> stacker1\n")
  message(FATAL_ERROR "copies 7 does not keep output-bin off stacker1:\n${sRule}")
endif()

foreach(sCase IN LISTS lsCases)
  string(REPLACE "|" ";" lsFields "${sCase}")
  list(GET lsFields 0 sName)
  list(GET lsFields 1 sIf)
  list(GET lsFields 2 sIfValue)
  list(GET lsFields 3 sThen)
  list(GET lsFields 4 sTest)
  list(GET lsFields 5 sThenValue)
  list(GET lsFields 6 sChanges)
  list(GET lsFields 7 sExpected)
  file(WRITE ${ROOT}/${sName}.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<inter-attribute-relationships version=\"1.0\">
  <inter-attribute-relationship relationship-type=\"restriction\" id=\"${sName}\">
    <if><attribute attribute-name=\"${sIf}\"/><operation test-value=\"equal-to\">${sIfValue}</operation></if>
    <then><attribute attribute-name=\"${sThen}\"/><operation test-value=\"${sTest}\">${sThenValue}</operation></then>
  </inter-attribute-relationship>
</inter-attribute-relationships>
")
  separate_arguments(lsChanges UNIX_COMMAND "${sChanges}")
  run_model(sOut ${ROOT}/${sName}.xml ${lsChanges})
  list(GET lsChanges 1 sSecond)
  string(FIND "${sOut}" "set ${sSecond}\n" iSecond)
  if(iSecond LESS 0)
    message(FATAL_ERROR "${sName}: the second change is not listed:\n${sOut}")
  endif()
  string(SUBSTRING "${sOut}" ${iSecond} -1 sAfter)
  # The change's own lines, up to the next change; each expected line among
  # them, in whatever order the model reports its changes.
  string(LENGTH "set ${sSecond}\n" iHead)
  string(SUBSTRING "${sAfter}" ${iHead} -1 sSection)
  string(FIND "${sSection}" "\nset " iNext)
  if(NOT iNext LESS 0)
    string(SUBSTRING "${sSection}" 0 ${iNext} sSection)
  endif()
  string(REPLACE "\n" ";" lsExpectedLines "${sExpected}")
  foreach(sLine IN LISTS lsExpectedLines)
    string(REGEX REPLACE "^\\.\\*" "" sLine "${sLine}")
    if(NOT sLine STREQUAL "" AND NOT "${sSection}\n" MATCHES "(^|\n)${sLine}\n")
      message(FATAL_ERROR "${sName}: the restriction did not act on ${sSecond}:\n${sAfter}")
    endif()
  endforeach()
endforeach()

# The rule in the sample printer's own constraint file, through the settings
# API's session: choosing stacker1 moves copies off 7.
set(sPrinter "Velkor Sample Printer")
set(ROOT ${ROOT}/machine)
seed_sample_printer(${ROOT})
file(GLOB_RECURSE lsConstraints ${ROOT}/*/sampleprinter-constraints.xml)
list(LENGTH lsConstraints nConstraints)
if(NOT nConstraints EQUAL 1)
  message(FATAL_ERROR "the seeded printer has ${nConstraints} constraint files")
endif()
file(READ ${RULE} sRuleFile)
string(REGEX MATCH "<inter-attribute-relationship .*</inter-attribute-relationship>" sRelationship
       "${sRuleFile}")
file(READ ${lsConstraints} sPrinterFile)
string(REPLACE "</inter-attribute-relationships>" "${sRelationship}\n</inter-attribute-relationships>"
       sPrinterFile "${sPrinterFile}")
file(WRITE ${lsConstraints} "${sPrinterFile}")
run_settings(0 sSettings set copies=7 set output-bin=stacker1 get copies get output-bin)
expect_in("${sSettings}" "set copies: ok\ncopies: moved from 7 to 1 by the constraints\nset output-bin: ok")
expect_in("${sSettings}" "copies = 1 (specified)\noutput-bin = stacker1 (specified)")
