# Passes when the game client module holds no name that the game server's
# library defines: the client links the machines' rules and nothing else of
# the server. The module is read with its local symbols, since a module
# built with hidden visibility exports only its entry points.
#
#   cmake -DNM=<nm> -DMODULE=<module> -DSERVER_LIBRARY=<static library>
#         -DRULES_NAME=<a name the module must hold> -P moduleHoldsNoServer.cmake
#
# Names are compared mangled: a mangled name is one plain word, safe in a
# CMake list.

cmake_minimum_required(VERSION 3.25)

function(defined_names file options out)
  execute_process(COMMAND ${NM} ${options} ${file} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${file}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] _ZN?[A-Za-z0-9_.$]*reelhostNS[A-Za-z0-9_.$]*" lines "${text}")
  set(names)
  foreach(line ${lines})
    # The strong definitions of the server's own code; the weak copies of
    # inline functions from the rules' headers are shared by design.
    if(NOT "${options}" STREQUAL "" AND NOT line MATCHES "^[0-9a-f]+ [TDBR] ")
      continue()
    endif()
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
    list(APPEND names ${name})
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

defined_names(${SERVER_LIBRARY} "--defined-only;-g" server)
defined_names(${MODULE} "" module)
# A check that reads nothing passes nothing.
if(NOT server MATCHES "reelhostNS6Server")
  message(FATAL_ERROR "no server class found in ${SERVER_LIBRARY}")
endif()
if(NOT RULES_NAME IN_LIST module)
  message(FATAL_ERROR "${MODULE} shows no local symbols: ${RULES_NAME} is not among them")
endif()

set(absent ${server})
list(REMOVE_ITEM absent ${module})
set(present ${server})
list(REMOVE_ITEM present ${absent})
if(present)
  list(LENGTH present count)
  list(JOIN present "\n  " shown)
  message(FATAL_ERROR "${MODULE} holds ${count} names of the server:\n  ${shown}")
endif()
list(LENGTH server count)
message(STATUS "none of the server's ${count} names is in ${MODULE}")
