# "qdhost model set" of the job's size option on a fresh machine root: the
# change runs through the model's handlers, so the job's dimensions and the
# effective size with its dimensions follow it while the application's size
# stays; a size the printer does not offer is refused.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env QD_MACHINE_ROOT=${ROOT} ${QDHOST} model set
                        media-col/vdrv-media-size-option iso-a4
                        media-col/vdrv-media-size-option=iso-a3
                RESULT_VARIABLE iExit OUTPUT_VARIABLE sOut ERROR_VARIABLE sErr)
# The refused change makes the exit status "refused by the driver" (4).
if(NOT iExit EQUAL 4)
  message(FATAL_ERROR "model set exited with ${iExit}:\n${sOut}\n${sErr}")
endif()

string(FIND "${sOut}" "set media-col/vdrv-media-size-option=iso-a4\n" iA4)
string(FIND "${sOut}" "set media-col/vdrv-media-size-option=iso-a3\n" iA3)
if(iA4 LESS 0 OR iA3 LESS iA4)
  message(FATAL_ERROR "the two changes are not listed in order:\n${sOut}")
endif()
string(SUBSTRING "${sOut}" ${iA3} -1 sRefused)
math(EXPR cA4 "${iA3} - ${iA4}")
string(SUBSTRING "${sOut}" ${iA4} ${cA4} sA4)

foreach(sExpected
        "media-col/vdrv-media-size-option +\\(none\\) -> iso-a4\n"
        "media-col/media-size/x-dimension +\\(none\\) -> 210 mm"
        "media-col/media-size/y-dimension +\\(none\\) -> 297 mm"
        "vdrv-effective-col/media-col/vdrv-media-size-option +na-letter -> iso-a4"
        "vdrv-effective-col/media-col/media-size/x-dimension +216 mm -> 210 mm"
        "vdrv-effective-col/media-col/media-size/y-dimension +279 mm -> 297 mm")
  if(NOT sA4 MATCHES "${sExpected}")
    message(FATAL_ERROR "the change to iso-a4 does not show '${sExpected}':\n${sA4}")
  endif()
endforeach()
# The job's new size collection holds its own members only, never copies of
# the media collection's around it.
if(sA4 MATCHES "media-col/media-size/media-(type|weight-metric|size-name)")
  message(FATAL_ERROR "the size collection took the media collection's members:\n${sA4}")
endif()
# The application's size is the application's: the job's does not move it.
if(sA4 MATCHES "vdrv-application-col")
  message(FATAL_ERROR "the job's size changed the application's:\n${sA4}")
endif()
if(NOT sRefused MATCHES "refused: not a supported value of media-col/vdrv-media-size-option")
  message(FATAL_ERROR "iso-a3, which the printer does not offer, was not refused:\n${sRefused}")
endif()
