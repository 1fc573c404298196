# Runs "qdhost --json load" on a fresh machine root with the sample printer,
# then "qdhost --json unload-check", and checks the calls and their answers.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
seed_sample_printer(${ROOT})

# The answer of a call, which must succeed.
function(answer_of json call out)
  string(JSON cSteps LENGTH "${json}" steps)
  math(EXPR iLast "${cSteps} - 1")
  foreach(i RANGE ${iLast})
    string(JSON sCall GET "${json}" steps ${i} call)
    if(sCall STREQUAL call)
      string(JSON sHr GET "${json}" steps ${i} hr)
      string(JSON sAnswer GET "${json}" steps ${i} answer)
      set(${out} "${sHr} ${sAnswer}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no call ${call} in ${json}")
endfunction()

run_host_json(sLoad load "Velkor Sample Printer")
set(vsExpected
  "OpenPrinter"
  "GetPrinterDriver(3)"
  "LoadLibrary(plug-in)"
  "DllGetClassObject(CLSID_OEMUI, IClassFactory)"
  "CreateInstance(IPrintOemUI2)"
  "GetInfo(OEMGI_GETSIGNATURE)"
  "GetInfo(OEMGI_GETVERSION)"
  "GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES)"
  "PublishDriverInterface(IPrintOemDriverUI)"
  "PublishDriverInterface(IPrintCoreHelper)"
  "DevMode(OEMDM_SIZE)"
  "HideStandardUI(OEMCUIP_DOCPROP)"
  "Release(plug-in)"
  "Release(factory)"
  "DllCanUnloadNow"
  "owner thread"
  "FreeLibrary(plug-in)")
set(vsCalls "")
string(JSON cSteps LENGTH "${sLoad}" steps)
math(EXPR iLast "${cSteps} - 1")
foreach(i RANGE ${iLast})
  string(JSON sCall GET "${sLoad}" steps ${i} call)
  list(APPEND vsCalls "${sCall}")
endforeach()
# The host's own load of the core driver comes first.
list(REMOVE_ITEM vsCalls "LoadLibrary(core driver)")
if(NOT vsCalls STREQUAL vsExpected)
  message(FATAL_ERROR "calls:\n${vsCalls}\nexpected:\n${vsExpected}")
endif()

foreach(check
    "GetInfo(OEMGI_GETSIGNATURE)|0x00000000 0x564C4E31"
    "GetInfo(OEMGI_GETVERSION)|0x00000000 0x00000001"
    "GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES)|0x00000000 0x00000001"
    "PublishDriverInterface(IPrintOemDriverUI)|0x00000000 publication state 1"
    "PublishDriverInterface(IPrintCoreHelper)|0x00000000 publication state 2"
    "HideStandardUI(OEMCUIP_DOCPROP)|0x00000000 "
    "Release(plug-in)|0x00000000 0 references left; driver UI helper held 0, core helper held 0"
    "DllCanUnloadNow|0x00000000 "
    "owner thread|0x00000000 ended")
  string(REPLACE "|" ";" lCheck "${check}")
  list(GET lCheck 0 sCall)
  list(GET lCheck 1 sPrefix)
  answer_of("${sLoad}" "${sCall}" sAnswer)
  string(FIND "${sAnswer}" "${sPrefix}" iAt)
  if(NOT iAt EQUAL 0)
    message(FATAL_ERROR "${sCall}: '${sAnswer}', expected it to start with '${sPrefix}'")
  endif()
endforeach()
string(JSON sResult GET "${sLoad}" result)
if(NOT sResult STREQUAL "0x00000000")
  message(FATAL_ERROR "load result ${sResult}")
endif()

run_host_json(sCheck unload-check)
answer_of("${sCheck}" "DllCanUnloadNow" sAnswer)
if(NOT sAnswer MATCHES "^0x00000000 ")
  message(FATAL_ERROR "unload-check: ${sAnswer}")
endif()
string(JSON sResult GET "${sCheck}" result)
if(NOT sResult STREQUAL "0x00000000")
  message(FATAL_ERROR "unload-check result ${sResult}")
endif()
