# Runs "qdhost print" fax jobs of a LAN fax printer whose driver is one of the
# XPS pipeline (the sample printer made a fax printer, its driver capabilities
# those of the XPS pipeline): on that path the document's start describes the
# job for the device in the client job data, and a fax job's description
# (parameter 39) holds its cover sheet's paper, the sender and the
# recipients as the job's fax collection has them. The first job, from
# "print --fax", shows the sender and the recipients; the second, from the
# user's preferences set through the settings API, hides the sender and has
# custom recipients with their text. Texts are escaped so that none ends its
# tag.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
include(${CMAKE_CURRENT_LIST_DIR}/productcabinet.cmake)
seed_fax_printer(${ROOT} ${SEED} "28,04,00,00,00,00,00,00")

set(sPrinter "Velkor Sample Printer")
file(WRITE ${ROOT}/fax.txt "note=Call back\nrecipient=Ada|0123,456|Org|+1 2|ada@b.example|7\n")
file(WRITE ${ROOT}/answers "")
file(CHMOD ${ROOT}/answers PERMISSIONS OWNER_READ OWNER_WRITE)

# The job description of a fax job's client job data (parameter 39); the
# user's fax data file (which the job deletes) is written first.
function(job_description out)
  execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine faxdata ${sPrinter} --set ${ROOT}/fax.txt
                  RESULT_VARIABLE iFaxData OUTPUT_VARIABLE sFaxData ERROR_VARIABLE sFaxDataErr)
  if(NOT iFaxData EQUAL 0)
    message(FATAL_ERROR "faxdata --set exited with ${iFaxData}:\n${sFaxData}\n${sFaxDataErr}")
  endif()
  execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine --answers ${ROOT}/answers print
                          ${sPrinter} ${ARGN}
                  RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
  if(NOT iExit EQUAL 0)
    message(FATAL_ERROR "qdhost print ${ARGN} exited with ${iExit}:\n${sOut}\n${sErr}")
  endif()
  expect_in("${sOut}" "printed, 1 pages")
  if(NOT sOut MATCHES "\n  39 = \"([^\n]*)\"\n")
    message(FATAL_ERROR "the fax job has no job description (39):\n${sOut}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# 1. Sender and recipients shown, a Letter cover sheet (in tenths of a
# millimetre). The sender's name holds characters of the markup.
job_description(sShown --fax --fax-sender "Eve <x> & co" --fax-organisation "Org"
                --title "fax shown" --out ${ROOT}/out-shown)
foreach(sExpected "<PaperSizeX>2159</PaperSizeX><PaperSizeY>2794</PaperSizeY>"
                  "<SenderInfo>8370</SenderInfo>"
                  "<Name>Eve &lt;x&gt; &amp; co</Name><Email></Email>"
                  "<Organization>Org</Organization><FaxNumber></FaxNumber>"
                  "<VoiceNumber></VoiceNumber><RecipientInfo>8360</RecipientInfo>")
  expect_in("${sShown}" "${sExpected}")
endforeach()
expect_not_in("${sShown}" "CustomRecipientText")
expect_not_in("${sShown}" "Eve <x>")

# 2. The user's preferences: a fax job with the cover sheet on, the sender
# hidden and custom recipients with their text, printed with the printer's
# DEVMODE for the user.
set(sCover "fax-out-col/vdrv-lanfax-coversheet-col")
execute_process(COMMAND ${QDHOST} --root ${ROOT}/machine settings ${sPrinter}
                        set vdrv-job-type=fax
                        set fax-out-col/vdrv-lanfax-coversheet=lanfax-coversheet-on
                        set fax-out-col/vdrv-lanfax-senderinfo=lanfax-senderinfo-hide
                        set fax-out-col/vdrv-lanfax-recipientinfo=lanfax-recipientinfo-custom
                        set "${sCover}/vdrv-lanfax-coversheet-name=Hidden Sender"
                        set "${sCover}/vdrv-lanfax-coversheet-text=To: the <board>"
                        set ${sCover}/vdrv-lanfax-coversheet-media-size-x=2100
                        set ${sCover}/vdrv-lanfax-coversheet-media-size-y=2970
                        apply
                RESULT_VARIABLE iSet OUTPUT_VARIABLE sSet ERROR_VARIABLE sSetErr)
if(NOT iSet EQUAL 0)
  message(FATAL_ERROR "settings set exited with ${iSet}:\n${sSet}\n${sSetErr}")
endif()
job_description(sHidden --title "fax hidden" --out ${ROOT}/out-hidden)
foreach(sExpected "<PaperSizeX>2100</PaperSizeX><PaperSizeY>2970</PaperSizeY>"
                  "<SenderInfo>8371</SenderInfo><RecipientInfo>8362</RecipientInfo>"
                  "<CustomRecipientText>To: the &lt;board&gt;</CustomRecipientText>")
  expect_in("${sHidden}" "${sExpected}")
endforeach()
foreach(sUnexpected "<Name>" "Hidden Sender" "<VoiceNumber>")
  expect_not_in("${sHidden}" "${sUnexpected}")
endforeach()
