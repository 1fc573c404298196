# "qdhost --answers FILE" reads only a file of the user's own that group and
# others cannot read, never through a link, and never shows its values; the
# three presenter options exclude each other.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
set(sAnswers ${ROOT}/answers)
file(WRITE ${sAnswers} "104.1017 type secret-4711\n")

function(run_host expected out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}/machine ${QDHOST} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL expected)
    message(FATAL_ERROR "qdhost ${ARGN} exited with ${iExit}, not ${expected}:\n${sOut}\n${sErr}")
  endif()
  if(sOut MATCHES "secret-4711" OR sErr MATCHES "secret-4711")
    message(FATAL_ERROR "qdhost ${ARGN} showed a value of the answers file")
  endif()
  set(${out} "${sErr}" PARENT_SCOPE)
endfunction()

file(CHMOD ${sAnswers} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run_host(6 sErr --answers ${sAnswers} libraries)
if(NOT sErr MATCHES "mode 0600")
  message(FATAL_ERROR "a readable answers file was not refused:\n${sErr}")
endif()

file(CREATE_LINK ${sAnswers} ${ROOT}/link SYMBOLIC)
file(CHMOD ${sAnswers} PERMISSIONS OWNER_READ OWNER_WRITE)
run_host(6 sErr --answers ${ROOT}/link libraries)
if(NOT sErr MATCHES "link")
  message(FATAL_ERROR "a link was followed:\n${sErr}")
endif()

run_host(0 sErr --answers ${sAnswers} libraries)
run_host(0 sErr --non-interactive libraries)
run_host(2 sErr --non-interactive --answers ${sAnswers} libraries)
if(NOT sErr MATCHES "exclude each other")
  message(FATAL_ERROR "two presenter options were taken:\n${sErr}")
endif()
