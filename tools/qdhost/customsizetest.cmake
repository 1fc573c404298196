# "customsize" on a fresh machine root: sizes added in separate runs are
# listed by the next run, offered among the printer's sizes, with fresh form
# ids from 10000; names that look like registry paths or like the form-id
# counter address only their own size; a delete takes only the named size; a
# size outside the model's range and an empty name are refused.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")

function(run iExpected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}
                          ${QDHOST} customsize ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL iExpected)
    message(FATAL_ERROR "customsize ${ARGN}: exit ${iExit}, not ${iExpected}:\n${sOut}${sErr}")
  endif()
  set(sOut "${sOut}" PARENT_SCOPE)
endfunction()

function(expect_list)
  string(JOIN "" sExpected ${ARGV})
  run(0 "${sPrinter}" list)
  if(NOT sOut STREQUAL "${sExpected}")
    message(FATAL_ERROR "customsize list:\n${sOut}\nexpected:\n${sExpected}")
  endif()
endfunction()

expect_list("custom sizes (0)\n")
run(0 "${sPrinter}" add Postcard 100 148)
run(0 "${sPrinter}" add "x\\y" 4 6 --units in)
run(0 "${sPrinter}" add "../z" 120 200)
run(0 "${sPrinter}" add "Next Custom Form Id" 90 90)
expect_list("custom sizes (4)\n"
            "  ../z: 120.00 x 200.00 mm (millimetres), form 10002, offered\n"
            "  Next Custom Form Id: 90.00 x 90.00 mm (millimetres), form 10003, offered\n"
            "  Postcard: 100.00 x 148.00 mm (millimetres), form 10000, offered\n"
            "  x\\y: 101.60 x 152.40 mm (inches), form 10001, offered\n")

# Deleting the names that look like paths leaves the others.
run(0 "${sPrinter}" delete "x\\y")
run(0 "${sPrinter}" delete "../z")
expect_list("custom sizes (2)\n"
            "  Next Custom Form Id: 90.00 x 90.00 mm (millimetres), form 10003, offered\n"
            "  Postcard: 100.00 x 148.00 mm (millimetres), form 10000, offered\n")
# The counter went on: a new size never takes an id again.
run(0 "${sPrinter}" add Square 150 150)
expect_list("custom sizes (3)\n"
            "  Next Custom Form Id: 90.00 x 90.00 mm (millimetres), form 10003, offered\n"
            "  Postcard: 100.00 x 148.00 mm (millimetres), form 10000, offered\n"
            "  Square: 150.00 x 150.00 mm (millimetres), form 10004, offered\n")

# Refused: outside the range, an empty name, an unknown name; nothing changes.
run(4 "${sPrinter}" add Tiny 0.5 5 --units in)
run(4 "${sPrinter}" add Huge 30000 100)
# Lengths are read whole, as plain decimal numbers.
foreach(sLength 1e2 inf 0x40 5. .5 "10 " 1-2 "")
  run(2 "${sPrinter}" add Odd "${sLength}" 100)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}
                        ${QDHOST} customsize "${sPrinter}" add "" 100 100
                RESULT_VARIABLE iExit OUTPUT_QUIET ERROR_QUIET)
if(NOT iExit EQUAL 4)
  message(FATAL_ERROR "customsize add of an empty name: exit ${iExit}, not 4")
endif()
run(3 "${sPrinter}" delete Nope)
run(2 "${sPrinter}" add Bad 100 100 --units cm)
run(2 "${sPrinter}" add Bad wide 100)
run(3 "No Such Printer" list)
expect_list("custom sizes (3)\n"
            "  Next Custom Form Id: 90.00 x 90.00 mm (millimetres), form 10003, offered\n"
            "  Postcard: 100.00 x 148.00 mm (millimetres), form 10000, offered\n"
            "  Square: 150.00 x 150.00 mm (millimetres), form 10004, offered\n")
