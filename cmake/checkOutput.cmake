# Runs a program and passes when it did what a person would check: it exited
# with status 0, its standard output matches EXPECT, and no sanitizer
# reported anything anywhere in its output (a report can follow the summary).
#
#   cmake -DEXPECT=<regular expression> [-DFRESH_DIR=<folder>] -P checkOutput.cmake <program> [args...]
#
# FRESH_DIR is removed before the program runs.

# The program and its arguments follow the script's own path, which follows -P.
set(command)
set(first -1)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if("${CMAKE_ARGV${i}}" STREQUAL "-P" AND first EQUAL -1)
    math(EXPR first "${i} + 2")
  elseif(NOT first EQUAL -1 AND i GREATER_EQUAL first)
    list(APPEND command "${CMAKE_ARGV${i}}")
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "checkOutput: no program to run")
endif()

if(FRESH_DIR)
  file(REMOVE_RECURSE "${FRESH_DIR}")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")

if(NOT status STREQUAL "0")
  message(FATAL_ERROR "checkOutput: the program ended with status ${status}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "checkOutput: the output does not match the expected pattern")
endif()
foreach(report "runtime error:" "Sanitizer")
  string(FIND "${output}${errors}" "${report}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "checkOutput: a sanitizer reported a fault")
  endif()
endforeach()
