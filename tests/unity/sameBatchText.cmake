# Configures the batch cases in two copies of the tree at different paths
# and compares the batches they write, which must be the same text: the
# compiler cache then finds a batch's object from one checkout in another
# without preprocessing the batch.
#   cmake -DSOURCE=<tree> -DWORK=<folder> -DGENERATOR=<generator> -DCOMPILER=<c++> -P sameBatchText.cmake
file(REMOVE_RECURSE ${WORK})
foreach(copy first second/deeper)
  set(top ${WORK}/${copy})
  file(COPY ${SOURCE}/cmake DESTINATION ${top})
  file(COPY ${SOURCE}/tests/unity DESTINATION ${top}/tests)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${top}/tests/unity -B ${top}/build -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${COMPILER}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE batches_${copy} RELATIVE ${top}/build/batches ${top}/build/batches/*)
endforeach()
if(NOT batches_first)
  message(FATAL_ERROR "The build wrote no batch of its own")
endif()
if(NOT batches_first STREQUAL batches_second/deeper)
  message(FATAL_ERROR "The two copies wrote different batches:\n${batches_first}\n${batches_second/deeper}")
endif()
foreach(batch ${batches_first})
  file(READ ${WORK}/first/build/batches/${batch} first)
  file(READ ${WORK}/second/deeper/build/batches/${batch} second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "Batch ${batch} differs between the two copies:\n${first}\n${second}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
