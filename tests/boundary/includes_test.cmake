# The include check on a folder of files that cross the boundary: it fails, and it names every
# include that crosses it by file and line, and none that does not.
#
#   cmake -DCHECK=<includes.cmake> -DFIXTURE=<a src folder> -P includes_test.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -P ${CHECK} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a folder that crosses the boundary:\n${out}")
endif()

set(expected game/haunt/Haunt.cpp:3 game/haunt/Haunt.cpp:4 game/haunt/Haunt.cpp:5 game/haunt/Haunt.cpp:6
             game/haunt/Haunt.cpp:7 game/haunt/Haunt.cpp:11 game/haunt/Haunt.cpp:13 game/haunt/Haunt.h:6
             platform/leak.h:6 platform/leak.h:7 engine/core/knows_the_game.cpp:5)
string(REGEX MATCHALL "${FIXTURE}/[^:\n]+:[0-9]+: error:" found "${out}")
list(TRANSFORM found REPLACE "^${FIXTURE}/(.*): error:$" "\\1")
if(NOT found STREQUAL expected)
  string(REPLACE ";" " " found "${found}")
  string(REPLACE ";" " " expected "${expected}")
  message(FATAL_ERROR "reported: ${found}\nexpected: ${expected}\nthe check said:\n${out}")
endif()
