# Constraint files that break or carry numbers the engine cannot hold, read
# by "qdhost model --constraints" (the printer's streaming reader) and by
# "qdhost constraints check" (both readers): a file broken after its last
# complete relationship keeps every one of them; a number past the 32-bit
# range costs its relationship alone, with a line naming it; an info-msg that
# is no id breaks the format; the files the readers read apart do so for the
# divergences the readers' notes list.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})

# run_host(EXPECTED OUT ARGS...): "qdhost ARGS" on the test's machine root,
# which must exit with EXPECTED; OUT gets what it printed.
function(run_host expected out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}/machine ${QDHOST} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL expected)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}, not ${expected}:\n${sOut}\n${sErr}")
  endif()
  set(${out} "${sOut}${sErr}" PARENT_SCOPE)
endfunction()

# Two relationships and a second root: both are kept, and the model is
# constrained by the second (long-edge binding leaves stacker2).
run_host(0 sSecondRoot model --constraints ${CORPUS}/two-then-second-root.xml
         sides=two-sided-long-edge output-bin=stacker2)
expect_in("${sSecondRoot}" "two-then-second-root.xml, line 12: reading stops: the document does not load; the 2 definitions before it are kept")
# The change's lines come in whatever order the model reports them.
if(NOT sSecondRoot MATCHES "set output-bin=stacker2\n([^s][^\n]*\n)*  output-bin +stacker1 -> stacker2\n" OR
   NOT sSecondRoot MATCHES "set output-bin=stacker2\n([^s][^\n]*\n)*  sides +two-sided-long-edge -> [a-z-]+ \\(by constraints\\)")
  message(FATAL_ERROR "the second relationship does not constrain the model:\n${sSecondRoot}")
endif()
# The sample printer's five relationships followed by another element.
file(READ ${SAMPLE} sSample)
file(WRITE ${ROOT}/sample-trailing.xml "${sSample}<trailing/>\n")
run_host(0 sTrailing model --constraints ${ROOT}/sample-trailing.xml)
expect_in("${sTrailing}" "reading stops: the document does not load; the 5 definitions before it are kept")

# Numbers past the 32-bit range: each relationship that gives one is skipped
# with a line naming it, and the sound one after them is kept.
file(WRITE ${ROOT}/numbers.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<inter-attribute-relationships version=\"1.0\">
  <inter-attribute-relationship relationship-type=\"restriction\" id=\"huge\">
    <if><attribute attribute-name=\"copies\"/><operation test-value=\"equal-to\"><value syntax=\"integer\">99999999999999999999</value></operation></if>
    <then><attribute attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value syntax=\"keyword\">stacker</value></operation></then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type=\"restriction\" id=\"below\">
    <if><attribute attribute-name=\"copies\"/><operation test-value=\"equal-to\"><value syntax=\"rangeOfInteger\"><lower-bound>-5</lower-bound><upper-bound>-2147483649</upper-bound></value></operation></if>
    <then><attribute attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value syntax=\"keyword\">stacker</value></operation></then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type=\"restriction\" id=\"sound\">
    <if><attribute attribute-name=\"copies\"/><operation test-value=\"equal-to\"><value syntax=\"integer\">2147483647</value></operation></if>
    <then><attribute attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value syntax=\"keyword\">stacker</value></operation></then>
  </inter-attribute-relationship>
</inter-attribute-relationships>
")
run_host(0 sNumbers model --constraints ${ROOT}/numbers.xml)
expect_in("${sNumbers}" "numbers.xml, line 3: relationship \"huge\" skipped: the number \"99999999999999999999\" lies outside the 32-bit range")
expect_in("${sNumbers}" "numbers.xml, line 7: relationship \"below\" skipped: the number \"-2147483649\" lies outside the 32-bit range")
run_host(0 sChecked constraints check ${ROOT}/numbers.xml)
expect_in("${sChecked}" "constraint file buffer, relationship 1: relationship \"huge\" skipped: the number")
expect_in("${sChecked}" "values=2147483647 ")
expect_not_in("${sChecked}" "values=-2147483648")
expect_not_in("${sChecked}" "values=-5")

# An info-msg that is no id breaks the format in the printer's reader too.
file(WRITE ${ROOT}/info-msg.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<inter-attribute-relationships version=\"1.0\">
  <inter-attribute-relationship relationship-type=\"restriction\" id=\"m\">
    <if><attribute attribute-name=\"sides\"/><operation test-value=\"equal-to\"><value syntax=\"keyword\">one-sided</value></operation></if>
    <then><attribute attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value syntax=\"keyword\">stacker</value></operation></then>
    <relationship-options info-msg=\"abc\"/>
  </inter-attribute-relationship>
</inter-attribute-relationships>
")
run_host(6 sInfo model --constraints ${ROOT}/info-msg.xml)
expect_in("${sInfo}" "info-msg.xml, line 6: not read: an info-msg that is not an unsigned 32-bit number")
run_host(6 sInfoChecked constraints check ${ROOT}/info-msg.xml)
expect_in("${sInfoChecked}" "neither reader reads the whole file")

# The files the readers read apart: text beside a relationship's children
# and text between relationships (here in a UTF-16 document) are the listed
# divergences; the same UTF-16 document without its stray text reads alike.
foreach(sFile readers-apart-text-beside-element readers-apart-number readers-apart-utf16)
  run_host(6 sApart constraints check ${CORPUS}/${sFile}.xml)
  expect_in("${sApart}" "only the streaming reader reads the file")
endforeach()
file(READ ${CORPUS}/readers-apart-utf16.xml sUtf16 HEX)
# " ^<" in UTF-16LE: the stray text before the first relationship.
string(REPLACE "20005e003c00" "20003c00" sClean "${sUtf16}")
if(sClean STREQUAL sUtf16)
  message(FATAL_ERROR "the UTF-16 document holds no stray text")
endif()
string(REGEX REPLACE "(..)" "\\\\x\\1" sClean "${sClean}")
execute_process(COMMAND printf "%b" "${sClean}" OUTPUT_FILE ${ROOT}/utf16-clean.xml)
run_host(0 sUtf16Clean constraints check ${ROOT}/utf16-clean.xml)
expect_in("${sUtf16Clean}" "ADD xml | if class=10 feature=sides ")
