# The "ticket" command on a fresh machine root with the sample printer, one
# CASE per CTest entry:
#   pjl         the PJL form: CR LF line ends, every line prefixed, no lone CR,
#               LF or ESC, and the prefixes stripped give the document;
#   round-trip  the document read by xmllint, then read back into the model:
#               the settings listed are the model's (beside the effective
#               values the handlers derive from them), and changed values in
#               a ticket come through;
#   values      a value is the whole text of its element: comments and
#               processing instructions before it are passed over, and the
#               pieces of a value split by CDATA sections are joined;
#   repeated    a set's repeated values are all read: finishings 3, 7, 3 are
#               three values, as a DEVMODE gives them;
#   constraints a ticket whose values break one of the printer's constraints
#               is read as a change by hand is made: the constraint moves the
#               output bin, as "model" does for the same pair;
#   damaged     damaged and missing ticket files: exit status 6 and the reason
#               on standard error;
#   usage       argument forms that are not the command's: exit status 2.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})

set(sPrefix "@PJL VCPT ")

# Runs qdhost with the arguments; its exit status, standard output and
# standard error. A crash shows as a text in the exit status.
function(run_host status out err)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  set(${status} "${iExit}" PARENT_SCOPE)
  set(${out} "${sOut}" PARENT_SCOPE)
  set(${err} "${sErr}" PARENT_SCOPE)
endfunction()

# The bytes of a file, each as " hh".
function(bytes_of file out)
  file(READ ${file} sHex HEX)
  string(REGEX REPLACE "(..)" " \\1" sBytes "${sHex}")
  set(${out} "${sBytes}" PARENT_SCOPE)
endfunction()

# The bytes of a text, each as " hh".
function(bytes_of_text text out)
  string(HEX "${text}" sHex)
  string(REGEX REPLACE "(..)" " \\1" sBytes "${sHex}")
  set(${out} "${sBytes}" PARENT_SCOPE)
endfunction()

# A document as text. file(READ) drops the CR of each CR LF; a document of
# the plain form has line ends only in its prolog, all CR LF, which are put
# back.
function(read_document file out)
  file(READ ${file} sText)
  string(REPLACE "\n" "\r\n" sText "${sText}")
  set(${out} "${sText}" PARENT_SCOPE)
endfunction()

# Runs qdhost, which must succeed, with standard output into `file`.
function(export_to file)
  execute_process(COMMAND ${QDHOST} --root ${ROOT} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_FILE ${file} ERROR_VARIABLE sErr)
  if(NOT iExit STREQUAL "0")
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}:\n${sErr}")
  endif()
endfunction()

# The setting lines (after the heading) of a listing.
function(setting_lines listing out)
  string(FIND "${listing}" "\n" iEnd)
  if(iEnd EQUAL -1)
    message(FATAL_ERROR "no heading in:\n${listing}")
  endif()
  math(EXPR iEnd "${iEnd} + 1")
  string(SUBSTRING "${listing}" ${iEnd} -1 sLines)
  if(sLines STREQUAL "")
    message(FATAL_ERROR "no settings in:\n${listing}")
  endif()
  set(${out} "${sLines}" PARENT_SCOPE)
endfunction()

# Imports `file`, which must succeed; its setting lines.
function(import_settings file out)
  run_host(iExit sOut sErr ticket --import ${file})
  if(NOT iExit STREQUAL "0")
    message(FATAL_ERROR "ticket --import ${file} exited with ${iExit}:\n${sErr}")
  endif()
  if(NOT sOut MATCHES "^model of Velkor Sample Printer with the ticket ")
    message(FATAL_ERROR "ticket --import ${file}: unexpected heading:\n${sOut}")
  endif()
  setting_lines("${sOut}" sLines)
  set(${out} "${sLines}" PARENT_SCOPE)
endfunction()

function(lint file)
  if(NOT XMLLINT)
    message(FATAL_ERROR "xmllint is not installed")
  endif()
  execute_process(COMMAND ${XMLLINT} --nonet --noout ${ARGN} ${file}
                  RESULT_VARIABLE iExit ERROR_VARIABLE sErr)
  if(NOT iExit STREQUAL "0")
    message(FATAL_ERROR "xmllint ${ARGN} ${file} exited with ${iExit}:\n${sErr}")
  endif()
endfunction()

if(CASE STREQUAL "pjl")
  foreach(sForm plain pretty)
    set(vsPretty "")
    if(sForm STREQUAL "pretty")
      set(vsPretty "--pretty")
    endif()
    export_to(${ROOT}/ticket-${sForm}.pjl ticket --pjl ${vsPretty})
    export_to(${ROOT}/ticket-${sForm}.xml ticket ${vsPretty})
    # file(READ) drops CR bytes as text: both files are read as bytes, each
    # written " hh" so that a search can only match whole bytes.
    bytes_of(${ROOT}/ticket-${sForm}.pjl sPjl)
    bytes_of(${ROOT}/ticket-${sForm}.xml sDocument)
    bytes_of_text("${sPrefix}" sPrefixBytes)
    set(sCrLf " 0d 0a")
    # Line by line: each piece up to CR LF is one prefixed line; after the
    # last CR LF nothing is left.
    set(sStripped "")
    set(cLines 0)
    set(sRest "${sPjl}")
    while(NOT sRest STREQUAL "")
      string(FIND "${sRest}" "${sCrLf}" iEnd)
      if(iEnd EQUAL -1)
        message(FATAL_ERROR "${sForm}: bytes after the last CR LF:${sRest}")
      endif()
      string(SUBSTRING "${sRest}" 0 ${iEnd} sLine)
      math(EXPR iNext "${iEnd} + 6")
      string(SUBSTRING "${sRest}" ${iNext} -1 sRest)
      string(FIND "${sLine}" "${sPrefixBytes}" iAt)
      if(NOT iAt EQUAL 0)
        message(FATAL_ERROR "${sForm}: line without the prefix:${sLine}")
      endif()
      foreach(sControl " 0d" " 0a" " 1b")
        string(FIND "${sLine}" "${sControl}" iAt)
        if(NOT iAt EQUAL -1)
          message(FATAL_ERROR "${sForm}: a lone CR, LF or ESC in line${sLine}")
        endif()
      endforeach()
      string(LENGTH "${sPrefixBytes}" cPrefix)
      string(SUBSTRING "${sLine}" ${cPrefix} -1 sLine)
      if(cLines GREATER 0)
        string(APPEND sStripped "${sCrLf}")
      endif()
      string(APPEND sStripped "${sLine}")
      math(EXPR cLines "${cLines} + 1")
    endwhile()
    if(cLines LESS 3)
      message(FATAL_ERROR "${sForm}: ${cLines} lines, expected the prolog and the document")
    endif()
    if(NOT sStripped STREQUAL sDocument)
      message(FATAL_ERROR "${sForm}: the PJL form without its prefixes:${sStripped}\n"
                          "is not the document:${sDocument}")
    endif()
  endforeach()

elseif(CASE STREQUAL "round-trip")
  run_host(iExit sModel sErr model)
  if(NOT iExit STREQUAL "0")
    message(FATAL_ERROR "model exited with ${iExit}:\n${sErr}")
  endif()
  setting_lines("${sModel}" sExpected)
  foreach(sForm plain pretty)
    set(vsPretty "")
    if(sForm STREQUAL "pretty")
      set(vsPretty "--pretty")
    endif()
    set(sFile ${ROOT}/ticket-${sForm}.xml)
    export_to(${sFile} ticket ${vsPretty})
    lint(${sFile})
    lint(${sFile} --relaxng ${RNG})
    import_settings(${sFile} sSettings)
    # The feature handlers hear the import as they hear any change, and
    # write the effective values they derive from the settings read; the
    # settings themselves are the model's.
    string(REGEX REPLACE "  vdrv-effective-col/[^\n]*\n" "" sSettings "${sSettings}")
    if(NOT sSettings STREQUAL sExpected)
      message(FATAL_ERROR "${sForm}: settings read from the ticket:\n${sSettings}\n"
                          "the model's:\n${sExpected}")
    endif()
  endforeach()

  # Values other than the defaults come through the file.
  read_document(${ROOT}/ticket-plain.xml sTicket)
  foreach(sEdit
      "<copies syntax=\"integer\">1</copies>|<copies syntax=\"integer\">7</copies>"
      ">one-sided<|>two-sided-short-edge<"
      ">iso-a4<|>na-letter<")
    string(REPLACE "|" ";" lEdit "${sEdit}")
    list(GET lEdit 0 sFrom)
    list(GET lEdit 1 sTo)
    string(FIND "${sTicket}" "${sFrom}" iAt)
    if(iAt EQUAL -1)
      message(FATAL_ERROR "no ${sFrom} in the ticket:\n${sTicket}")
    endif()
    string(REPLACE "${sFrom}" "${sTo}" sTicket "${sTicket}")
  endforeach()
  file(WRITE ${ROOT}/ticket-changed.xml "${sTicket}")
  lint(${ROOT}/ticket-changed.xml)
  import_settings(${ROOT}/ticket-changed.xml sSettings)
  foreach(sRow
      "copies +7 "
      "sides +two-sided-short-edge "
      "media-col/media-size-name +na-letter "
      "output-bin +stacker ")
    if(NOT sSettings MATCHES "(^|\n)  ${sRow}")
      message(FATAL_ERROR "no row '${sRow}' in the settings read:\n${sSettings}")
    endif()
  endforeach()

elseif(CASE STREQUAL "values")
  # ticket | the rows its settings must list
  set(sJobName "<job-name syntax=\"name\" xml:space=\"preserve\">")
  foreach(sCase
      "<copies syntax=\"integer\"><!--c-->7</copies><sides syntax=\"keyword\"><?pi x?>one-sided</sides>|${sJobName}ab<![CDATA[cd]]>ef</job-name>|copies +7 ;sides +one-sided ;job-name +abcdef +supported"
      "<copies syntax=\"integer\"><?pi 3?>1<!--x-->2</copies><sides syntax=\"keyword\"><![CDATA[two-sided-]]><!--c-->short-edge</sides>|${sJobName}<![CDATA[a b]]> <?p?>c</job-name>|copies +12 ;sides +two-sided-short-edge ;job-name +a b c +supported")
    string(REPLACE "|" ";" lCase "${sCase}")
    list(GET lCase 0 sTemplate)
    list(GET lCase 1 sOperation)
    list(SUBLIST lCase 2 -1 lRows)
    file(WRITE ${ROOT}/values.xml
         "<vpif version=\"1.0\"><job-template-attributes>${sTemplate}</job-template-attributes>"
         "<vpif-operation-attributes>${sOperation}</vpif-operation-attributes></vpif>")
    lint(${ROOT}/values.xml)
    import_settings(${ROOT}/values.xml sSettings)
    foreach(sRow ${lRows})
      if(NOT sSettings MATCHES "(^|\n)  ${sRow}")
        message(FATAL_ERROR "no row '${sRow}' in the settings read from\n${sTemplate}${sOperation}:\n${sSettings}")
      endif()
    endforeach()
  endforeach()

elseif(CASE STREQUAL "repeated")
  file(WRITE ${ROOT}/repeated.xml
       "<vpif version=\"1.0\"><job-template-attributes><finishings syntax=\"1setOf\">"
       "<value syntax=\"enum\">3</value><value syntax=\"enum\">7</value>"
       "<value syntax=\"enum\">3</value></finishings></job-template-attributes></vpif>")
  lint(${ROOT}/repeated.xml)
  import_settings(${ROOT}/repeated.xml sSettings)
  if(NOT sSettings MATCHES "(^|\n)  finishings +3,7,3 ")
    message(FATAL_ERROR "finishings 3, 7, 3 read as:\n${sSettings}")
  endif()

elseif(CASE STREQUAL "constraints")
  # "short-edge-not-to-stacker2": two-sided-short-edge keeps output-bin off
  # stacker2.
  export_to(${ROOT}/ticket.xml ticket)
  read_document(${ROOT}/ticket.xml sTicket)
  foreach(sEdit
      ">one-sided<|>two-sided-short-edge<"
      "<output-bin syntax=\"keyword\">stacker<|<output-bin syntax=\"keyword\">stacker2<")
    string(REPLACE "|" ";" lEdit "${sEdit}")
    list(GET lEdit 0 sFrom)
    list(GET lEdit 1 sTo)
    string(FIND "${sTicket}" "${sFrom}" iAt)
    if(iAt EQUAL -1)
      message(FATAL_ERROR "no ${sFrom} in the ticket:\n${sTicket}")
    endif()
    string(REPLACE "${sFrom}" "${sTo}" sTicket "${sTicket}")
  endforeach()
  file(WRITE ${ROOT}/ticket-conflict.xml "${sTicket}")
  import_settings(${ROOT}/ticket-conflict.xml sSettings)
  foreach(sRow "sides +two-sided-short-edge " "output-bin +stacker ")
    if(NOT sSettings MATCHES "(^|\n)  ${sRow}")
      message(FATAL_ERROR "no row '${sRow}' in the settings read:\n${sSettings}")
    endif()
  endforeach()
  run_host(iExit sModel sErr model output-bin=stacker2 sides=two-sided-short-edge)
  if(NOT sModel MATCHES "\n  output-bin +stacker2 -> stacker \\(by constraints\\)\n")
    message(FATAL_ERROR "model with the same pair:\n${sModel}\n${sErr}")
  endif()

elseif(CASE STREQUAL "damaged")
  export_to(${ROOT}/good.xml ticket)
  export_to(${ROOT}/good.pjl ticket --pjl)
  read_document(${ROOT}/good.xml sGood)
  string(LENGTH "${sGood}" cGood)
  math(EXPR cHalf "${cGood} / 2")
  string(SUBSTRING "${sGood}" 0 ${cHalf} sTruncated)
  file(WRITE ${ROOT}/truncated.xml "${sTruncated}")
  file(WRITE ${ROOT}/empty.xml "")
  file(WRITE ${ROOT}/text.xml "copies=7\nsides=one-sided\n")
  string(REPLACE "</copies>" "</copies" sBroken "${sGood}")
  file(WRITE ${ROOT}/broken.xml "${sBroken}")
  string(REPLACE "<vpif " "<vpif><vpif " sNested "${sGood}")
  file(WRITE ${ROOT}/unclosed.xml "${sNested}")
  file(MAKE_DIRECTORY ${ROOT}/folder.xml)
  file(WRITE ${ROOT}/other.xml "<?xml version=\"1.0\"?><!-- no ticket --><r><copies>7</copies></r>")
  # file | what standard error must hold
  foreach(sCase
      "truncated.xml|the job-ticket translator refused the file: code 2 ERROR_REPORTED_DURING_PARSE"
      "empty.xml|the job-ticket translator refused the file: code 25 PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT"
      "text.xml|the job-ticket translator refused the file: code 2 ERROR_REPORTED_DURING_PARSE"
      "broken.xml|the job-ticket translator refused the file: code 2 ERROR_REPORTED_DURING_PARSE"
      "unclosed.xml|the job-ticket translator refused the file: code 2 ERROR_REPORTED_DURING_PARSE"
      "good.pjl|the job-ticket translator refused the file: code 2 ERROR_REPORTED_DURING_PARSE"
      "other.xml|the file is no job ticket: its root element is <r>, not <vpif>"
      "missing.xml|no such file|3"
      "folder.xml|it is a directory, not a file")
    string(REPLACE "|" ";" lCase "${sCase}")
    list(GET lCase 0 sFile)
    list(GET lCase 1 sReason)
    set(iExpected 6)
    list(LENGTH lCase cCase)
    if(cCase GREATER 2)
      list(GET lCase 2 iExpected)
    endif()
    run_host(iExit sOut sErr ticket --import ${ROOT}/${sFile})
    if(NOT iExit STREQUAL "${iExpected}")
      message(FATAL_ERROR "${sFile}: exit status '${iExit}', expected ${iExpected}:\n${sOut}\n${sErr}")
    endif()
    string(FIND "${sErr}" "qdhost: ticket: --import ${ROOT}/${sFile}: ${sReason}" iAt)
    if(iAt EQUAL -1)
      message(FATAL_ERROR "${sFile}: standard error '${sErr}', expected '${sReason}'")
    endif()
    if(NOT sOut STREQUAL "")
      message(FATAL_ERROR "${sFile}: settings listed for a refused file:\n${sOut}")
    endif()
  endforeach()

elseif(CASE STREQUAL "usage")
  foreach(sArguments
      "ticket;--import"
      "ticket;--import;a.xml;--pjl"
      "ticket;--pretty;--import;a.xml"
      "ticket;--import;a.xml;--import;b.xml"
      "ticket;--xml"
      "ticket;pretty")
    run_host(iExit sOut sErr ${sArguments})
    if(NOT iExit STREQUAL "2" OR NOT sErr MATCHES "^qdhost: ticket: [^\n]*expected ticket [^\n]*\n$")
      message(FATAL_ERROR "${sArguments}: exit status '${iExit}', expected 2 and one line of usage:\n${sErr}")
    endif()
  endforeach()

else()
  message(FATAL_ERROR "unknown CASE '${CASE}'")
endif()
