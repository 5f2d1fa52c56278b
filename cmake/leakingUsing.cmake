# A batch includes its sources one after another, so a `using namespace` at
# file scope, or in a namespace that other sources open too, would reach
# every source after it in the batch: what a source means would depend on
# its neighbours. A source keeps its using-directives inside a namespace of
# its own, named after the file:
#   namespace lzss_test {
#   using namespace qSh;
#   ...
#   }  // namespace lzss_test
# As a script it checks the sources listed in FILES:
#   cmake -DFILES=<file>[;<file>...] -P leakingUsing.cmake

# Whether every `using namespace` of a source sits in its own namespace.
function(kestovar_using_stays_in_file file out)
  get_filename_component(stem ${file} NAME_WE)
  string(MAKE_C_IDENTIFIER ${stem} own)
  file(STRINGS ${file} lines REGEX "^(using namespace |namespace ${own} {|}  // namespace ${own}$)")
  set(inside OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^namespace ")
      set(inside ON)
    elseif(line MATCHES "^}")
      set(inside OFF)
    elseif(NOT inside)
      set(${out} OFF PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} ON PARENT_SCOPE)
endfunction()

function(kestovar_refuse_leaking_using files)
  set(leaks)
  foreach(file ${files})
    kestovar_using_stays_in_file(${file} kept)
    if(NOT kept)
      file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${file})
      list(APPEND leaks ${name})
    endif()
  endforeach()
  if(leaks)
    list(JOIN leaks "\n  " leaks)
    message(FATAL_ERROR "A `using namespace` would reach the other sources of the batch of:\n  ${leaks}\n"
                        "Keep it in a namespace named after the file, or compile the file alone "
                        "(cmake/standaloneSources.cmake).")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kestovar_refuse_leaking_using("${FILES}")
endif()
