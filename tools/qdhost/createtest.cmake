# Runs "qdhost --json create CLASS INTERFACE" on a fresh machine root for
# objects of each kind the class factory hands out: while the host holds the
# object, DllCanUnloadNow answers that objects live; once it is released, that
# none do, and the library is unloaded. The print-ticket provider, made in
# qdschema, counts among the living objects as the plug-in's own do.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})

set(sOemUi "{ABCE80D7-9F46-11D1-882A-00C04FB961EC}")
set(sPtProvider "{91723892-45D2-48E2-9EC9-562379DAF992}")
set(sSettingsApi "{4E144300-5B43-4288-932A-5E4DD6D82BED}")
# CLASS|INTERFACE|what the object is
foreach(sCase
    "${sPtProvider}|{BCF5E011-F60A-49FF-AB2F-E06F4ABDF281}|the print-ticket provider"
    "${sOemUi}|{BCF5E011-F60A-49FF-AB2F-E06F4ABDF281}|the print-ticket provider"
    "${sOemUi}|{292515F9-B54B-489B-9275-BAB56821395E}|the plug-in object"
    "${sSettingsApi}|{BEE17DE8-5059-47CA-AD0C-B9A0372F0ED9}|the settings API object"
    "${sOemUi}|{7349D725-E2C1-4DCA-AFB5-C13E91BC9306}|the XPS imageable-area object")
  string(REPLACE "|" ";" lsCase "${sCase}")
  list(GET lsCase 0 sClass)
  list(GET lsCase 1 sIid)
  list(GET lsCase 2 sWhat)
  run_host_json(sJson create ${sClass} ${sIid})
  set(lsAnswers "")
  string(JSON cSteps LENGTH "${sJson}" steps)
  math(EXPR iLast "${cSteps} - 1")
  foreach(i RANGE ${iLast})
    string(JSON sCall GET "${sJson}" steps ${i} call)
    string(JSON sAnswer GET "${sJson}" steps ${i} answer)
    if(sCall STREQUAL "CreateInstance")
      expect_in("${sAnswer}" ": object")
    elseif(sCall STREQUAL "DllCanUnloadNow")
      list(APPEND lsAnswers "${sAnswer}")
    endif()
  endforeach()
  if(NOT lsAnswers STREQUAL "objects live;no objects live")
    message(FATAL_ERROR "${sWhat} (${sClass} ${sIid}): DllCanUnloadNow answered "
                        "\"${lsAnswers}\" while held and after its release:\n${sJson}")
  endif()
endforeach()
