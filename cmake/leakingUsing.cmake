# A batch includes its sources one after another, so a using-directive or a
# using-declaration at namespace scope would reach every source after it in
# the batch: what a source means would depend on its neighbours. A source
# keeps them inside a namespace of its own, named after the file, or inside
# a function or class:
#   namespace lzss_test {
#   using namespace qSh;
#   ...
#   }  // namespace lzss_test
# leakingUsing.py reads the sources' tokens, so no layout slips past it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(kestovar_refuse_leaking_using files)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/leakingUsing.py ${files}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  RESULT_VARIABLE leaking OUTPUT_VARIABLE places)
  if(leaking)
    message(FATAL_ERROR "${places}")
  endif()
endfunction()
