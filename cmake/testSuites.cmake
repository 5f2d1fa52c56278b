cmake_policy(VERSION 3.25)

# Writes one CTest entry per test suite of a GoogleTest executable, which
# runs the suite's cases in one process or each in its own (see
# tests/testMain.cpp). Run after every link of the executable, with
#   EXECUTABLE   the test executable
#   OUTPUT       the CTest file to write
#   WORKING_DIR  the folder the tests run in
#   ENVIRONMENT  what the tests' ENVIRONMENT property holds
#   USER_ROOT    the preference and support folder the tests use
#   CASE_SECONDS the time a single case may take
#   SLOW_SUITES  the suites that take longest, '|'-separated: they start first

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} could not list its tests (${result}):\n${listing}")
endif()

# The listing names a suite on a line of its own ("Suite." with an optional
# "  # TypeParam = ..." comment) followed by its cases, each indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "|" ";" slow_suites "${SLOW_SUITES}")
set(content "")
set(suite "")
set(cases 0)
macro(write_suite)
  if(NOT suite STREQUAL "")
    math(EXPR timeout "${cases} * ${CASE_SECONDS}")
    set(cost "")
    if(suite IN_LIST slow_suites)
      set(cost " COST 1000")
    endif()
    string(APPEND content
      "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
      " TIMEOUT ${timeout}${cost} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]"
      " ENVIRONMENT [==[${ENVIRONMENT}]==]"
      " ENVIRONMENT_MODIFICATION [==[KESTOVAR_USER_ROOT=set:${USER_ROOT}]==])\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    write_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(cases 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR cases "${cases} + 1")
  endif()
endforeach()
write_suite()
file(WRITE "${OUTPUT}" "${content}")
