# Runs "qdhost print --fax" on a fresh machine root with the sample printer
# made a LAN fax printer: its product data announce "LANFAX", its
# capabilities take a fax job and its driver writes PostScript. The user's fax
# data file holds two recipients and confirmation addresses; the job, printed
# by an interactive user, sends the four fax escapes in order with the job
# paused around its cover sheet and resumed, and the fax data file is
# deleted as the preferences say (none kept); with the preferences keeping
# the recipients and the note a second job leaves the file, read-only to its
# owner alone, with the addresses emptied. The cover sheet, cut from the renderer's
# PostScript, is run by Ghostscript: its bounding box lies inside the Letter
# page, and rendered with png16m the sender block stands in the upper left as
# the layout puts it. The sender's name, holding ")" and "%", reaches the
# PostScript only as path operators; the sheet is printed on the Letter paper
# that its size is. A process that cannot ask the user has
# its fax job refused, and a printer without a LAN fax takes no fax job.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
include(${CMAKE_CURRENT_LIST_DIR}/productcabinet.cmake)
seed_fax_printer(${ROOT} ${SEED} "00,02,00,00,00,00,00,00")

set(sPrinter "Velkor Sample Printer")
file(WRITE ${ROOT}/fax.txt "note=Call (back) 100%\nemail=a@b.example;c@d.example\n"
                           "recipient=Ada|0123,456|Org|+1 2|ada@b.example|7\n"
                           "recipient=Bob|999\n")
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine faxdata ${sPrinter} --set ${ROOT}/fax.txt
                RESULT_VARIABLE iFaxData OUTPUT_VARIABLE sFaxData ERROR_VARIABLE sFaxDataErr)
if(NOT iFaxData EQUAL 0)
  message(FATAL_ERROR "faxdata --set exited with ${iFaxData}:\n${sFaxData}\n${sFaxDataErr}")
endif()

# An interactive user: the answers file (which asks nothing here).
file(WRITE ${ROOT}/answers "")
file(CHMOD ${ROOT}/answers PERMISSIONS OWNER_READ OWNER_WRITE)
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --answers ${ROOT}/answers print
                        ${sPrinter} --fax --fax-sender "Eve (x) 100%" --title "fax report"
                        --out ${ROOT}/out
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 0)
  message(FATAL_ERROR "qdhost print --fax exited with ${iExit}:\n${sOut}\n${sErr}")
endif()

# The four escapes in their order, then the job paused and resumed.
set(iLast -1)
foreach(sExpected "job 1: printed, 1 pages"
                  "  19 LAN fax state = 0xB8B4ACDE"
                  "  fax recipient numbers, 312 bytes, 2 recipients"
                  "    1: number \"0123,456\", mailbox 7"
                  "    2: number \"999\", mailbox 0"
                  "  fax settings, 88 bytes"
                  "  fax confirmation addresses, 23 bytes: \"a@b.example;c@d.example\""
                  "  fax cover sheet, "
                  "job controls at the document's start:\n  job 1 paused\n  job 1 resumed\n"
                  "cover sheet: ${ROOT}/out/00001-coversheet.prn")
  string(FIND "${sOut}" "${sExpected}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "\"${sExpected}\" is missing from:\n${sOut}")
  endif()
  if(NOT sExpected MATCHES "^job 1: " AND NOT sExpected MATCHES "LAN fax state" AND iAt LESS iLast)
    message(FATAL_ERROR "\"${sExpected}\" comes out of order in:\n${sOut}")
  endif()
  if(NOT sExpected MATCHES "^job 1: " AND NOT sExpected MATCHES "LAN fax state")
    set(iLast ${iAt})
  endif()
endforeach()

# The fax data file is deleted after the job (the preferences keep none).
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine faxdata ${sPrinter} --show
                OUTPUT_VARIABLE sShow)
string(FIND "${sShow}" "no readable fax data file" iAt)
if(iAt LESS 0)
  message(FATAL_ERROR "the fax data file was kept:\n${sShow}")
endif()

# The sender's text is drawn, never written as PostScript text.
set(sCoverSheet ${ROOT}/out/00001-coversheet.prn)
file(READ ${sCoverSheet} sCoverText)
foreach(sUserText "Eve" "(x)" "100%" "Velkor Sample Sender")
  string(FIND "${sCoverText}" "${sUserText}" iAt)
  if(NOT iAt LESS 0)
    message(FATAL_ERROR "the cover sheet carries \"${sUserText}\" as text")
  endif()
endforeach()

# The cover sheet went to the printer on the Letter paper that its size is,
# not as a custom size.
string(FIND "${sCoverText}" "%%BeginFeature: *PageSize Letter\n" iAt)
if(iAt LESS 0)
  message(FATAL_ERROR "the cover sheet is not printed on Letter paper:\n${sCoverText}")
endif()

# Ghostscript runs the page inside the Letter page's bounds.
execute_process(COMMAND ${GS} -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox ${sCoverSheet}
                RESULT_VARIABLE iBox OUTPUT_VARIABLE sBoxOut ERROR_VARIABLE sBox)
if(NOT iBox EQUAL 0 OR NOT sBox MATCHES "%%BoundingBox: ([0-9-]+) ([0-9-]+) ([0-9-]+) ([0-9-]+)")
  message(FATAL_ERROR "Ghostscript could not run the cover sheet (${iBox}):\n${sBoxOut}\n${sBox}")
endif()
set(iX0 ${CMAKE_MATCH_1})
set(iY0 ${CMAKE_MATCH_2})
set(iX1 ${CMAKE_MATCH_3})
set(iY1 ${CMAKE_MATCH_4})
if(iX0 LESS 0 OR iY0 LESS 0 OR iX1 GREATER 612 OR iY1 GREATER 792 OR NOT iX1 GREATER iX0
   OR NOT iY1 GREATER iY0)
  message(FATAL_ERROR "the cover sheet's bounding box leaves the page: ${sBox}")
endif()

# Rendered on a Letter page at 72 dots an inch (a pixel a point), the sender
# block starts a quarter inch from the left and half an inch below the top.
execute_process(COMMAND ${GS} -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72
                        -sPAPERSIZE=letter -dFIXEDMEDIA
                        -sOutputFile=${ROOT}/coversheet.png ${sCoverSheet}
                RESULT_VARIABLE iPng ERROR_VARIABLE sPngErr)
if(NOT iPng EQUAL 0)
  message(FATAL_ERROR "Ghostscript could not render the cover sheet (${iPng}): ${sPngErr}")
endif()
file(WRITE ${ROOT}/ink.py [=[
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 2, "not 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, rows

width, height, rows = read_png(sys.argv[1])
inked = [(x, y) for y in range(height) for x in range(width)
         if min(rows[y][3 * x:3 * x + 3]) < 128]
if not inked:
    sys.exit("the page is blank")
print(width, height, min(x for x, _ in inked), min(y for _, y in inked))
]=])
execute_process(COMMAND ${PYTHON} ${ROOT}/ink.py ${ROOT}/coversheet.png
                RESULT_VARIABLE iInk OUTPUT_VARIABLE sInk ERROR_VARIABLE sInkErr)
if(NOT iInk EQUAL 0 OR NOT sInk MATCHES "^([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)")
  message(FATAL_ERROR "the rendered cover sheet could not be read (${iInk}): ${sInk}${sInkErr}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL 612 OR NOT CMAKE_MATCH_2 EQUAL 792)
  message(FATAL_ERROR "the cover sheet is not a Letter page: ${sInk}")
endif()
math(EXPR iLeft "${CMAKE_MATCH_3} - 18")
math(EXPR iTop "${CMAKE_MATCH_4} - 36")
if(iLeft LESS -6 OR iLeft GREATER 6 OR iTop LESS -2 OR iTop GREATER 14)
  message(FATAL_ERROR "the sender block is not where the layout puts it: ${sInk}")
endif()

# Preferences that keep the recipients and the note: the file stays after the
# job, mode 0400 (the owner's, read-only between jobs), its addresses emptied.
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine faxdata ${sPrinter} --set ${ROOT}/fax.txt
                        --keep recipients,note
                RESULT_VARIABLE iKeep OUTPUT_VARIABLE sKeep ERROR_VARIABLE sKeepErr)
if(NOT iKeep EQUAL 0 OR NOT sKeep MATCHES "kept after a fax job: recipients yes, note yes, e-mail no")
  message(FATAL_ERROR "faxdata --keep (${iKeep}):\n${sKeep}\n${sKeepErr}")
endif()
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --answers ${ROOT}/answers print
                        ${sPrinter} --fax --title "fax kept" --out ${ROOT}/out-kept
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
if(NOT iExit EQUAL 0 OR NOT sOut MATCHES "fax recipient numbers, 312 bytes, 2 recipients")
  message(FATAL_ERROR "the fax job with kept data (${iExit}):\n${sOut}\n${sErr}")
endif()
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine faxdata ${sPrinter} --show
                OUTPUT_VARIABLE sShow)
foreach(sExpected "note: Call \\(back\\) 100%" "confirmation e-mail: \n" "recipients: 2")
  if(NOT sShow MATCHES "${sExpected}")
    message(FATAL_ERROR "the kept fax data file: \"${sExpected}\" missing:\n${sShow}")
  endif()
endforeach()
file(GLOB_RECURSE lsKept ${ROOT}/machine/*.fax)
list(LENGTH lsKept iKept)
if(NOT iKept EQUAL 1)
  message(FATAL_ERROR "one fax data file expected, found: ${lsKept}")
endif()
execute_process(COMMAND ${PYTHON} -c "import os,stat,sys; print(oct(stat.S_IMODE(os.lstat(sys.argv[1]).st_mode)))"
                        ${lsKept} OUTPUT_VARIABLE sMode OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT sMode STREQUAL "0o400")
  message(FATAL_ERROR "the kept fax data file has mode ${sMode}, not 0400")
endif()
# The same fax job with --json: one document, read by Python's json module,
# with the fax escapes decoded, the job controls and the cover sheet.
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --answers ${ROOT}/answers --json print
                        ${sPrinter} --fax --title "fax json" --out ${ROOT}/out-json
                RESULT_VARIABLE iExit OUTPUT_FILE ${ROOT}/fax.json ERROR_VARIABLE sErr)
file(WRITE ${ROOT}/faxjson.py [=[
import json, os, sys
doc = json.load(open(sys.argv[1]))
fax = [e for e in doc["escapes"] if e["kind"] == "fax"]
assert any(e["decoded"][0] == "fax recipient numbers, 312 bytes, 2 recipients" for e in fax), fax
assert any(e["decoded"][0].startswith("fax cover sheet, ") for e in fax), fax
assert doc["jobControls"], doc
sheet = doc["coverSheet"]
assert sheet["written"] is True and os.path.getsize(sheet["path"]) == sheet["bytes"], sheet
assert doc["job"]["id"] > 0 and doc["job"]["deleted"] is False, doc
]=])
execute_process(COMMAND ${PYTHON} ${ROOT}/faxjson.py ${ROOT}/fax.json
                RESULT_VARIABLE iJson OUTPUT_VARIABLE sJson ERROR_VARIABLE sJsonErr)
if(NOT iExit EQUAL 0 OR NOT iJson EQUAL 0)
  file(READ ${ROOT}/fax.json sFaxJson)
  message(FATAL_ERROR "the fax job with --json (${iExit}, ${iJson}):
${sFaxJson}
${sErr}
${sJsonErr}")
endif()
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine faxdata ${sPrinter} --keep none
                OUTPUT_VARIABLE sKeep)
if(NOT sKeep MATCHES "kept after a fax job: recipients no, note no, e-mail no")
  message(FATAL_ERROR "faxdata --keep none:\n${sKeep}")
endif()

# A process that cannot ask the user sends no fax: the job goes to no port,
# no fax escape is sent and no job is held.
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine faxdata ${sPrinter} --set ${ROOT}/fax.txt
                OUTPUT_QUIET)
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --non-interactive print ${sPrinter} --fax
                        --title "fax report"
                RESULT_VARIABLE iQuiet OUTPUT_VARIABLE sQuiet ERROR_VARIABLE sQuietErr)
foreach(sExpected "  5 output to port = 0x00000001" "  6 output port = \"NUL\"")
  string(FIND "${sQuiet}" "${sExpected}" iAt)
  if(iAt LESS 0)
    message(FATAL_ERROR "the refused fax job: \"${sExpected}\" is missing (${iQuiet}):\n${sQuiet}\n${sQuietErr}")
  endif()
endforeach()
foreach(sUnexpected "fax recipient numbers" "fax cover sheet" "job controls")
  string(FIND "${sQuiet}" "${sUnexpected}" iAt)
  if(NOT iAt LESS 0)
    message(FATAL_ERROR "the refused fax job went on: \"${sUnexpected}\" in:\n${sQuiet}")
  endif()
endforeach()

# The driver decides what a job may be: the sample printer as it is seeded,
# without a LAN fax, refuses the fax job type in the DEVMODE session, and the
# host prints nothing.
file(REMOVE_RECURSE ${ROOT}/plain)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT}/plain/machine ${QDSEED}
                        ${SEED} RESULT_VARIABLE iPlainSeed OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${QDHOST} --root ${ROOT}/plain/machine print ${sPrinter} --fax
                        --out ${ROOT}/plain/out
                RESULT_VARIABLE iPlain OUTPUT_VARIABLE sPlain ERROR_VARIABLE sPlainErr)
if(NOT iPlainSeed EQUAL 0 OR NOT iPlain EQUAL 4 OR
   NOT sPlainErr MATCHES "cannot carry a fax job: 0x8058000B ValueNotSupported" OR
   sPlain MATCHES "job 1: printed")
  message(FATAL_ERROR "a fax job on a printer without a LAN fax (${iPlainSeed}, ${iPlain}):\n"
                      "${sPlain}\n${sPlainErr}")
endif()
