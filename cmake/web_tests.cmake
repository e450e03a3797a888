# The browser build's tests: the tests of what the two standard libraries must do alike, run
# under node with GoogleTest built from Debian's source of it (package googletest).
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_executable(test_web_portable ${CMAKE_SOURCE_DIR}/tests/engine/core/number_text_test.cpp)
target_link_libraries(test_web_portable PRIVATE gloam_core gtest gtest_main)
target_link_options(test_web_portable PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(test_web_portable PROPERTIES SUFFIX ".js")
gtest_discover_tests(test_web_portable PROPERTIES LABELS "unit" DISCOVERY_TIMEOUT 120
                     WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
