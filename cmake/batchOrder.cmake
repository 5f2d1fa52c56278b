# A batch includes its sources one after another, so whatever a source
# leaves behind (a using-directive or -declaration, a macro, a declaration)
# reaches every source after it, and a source may compile only because of a
# neighbour: what it means would depend on its batch. Every batch is
# therefore also compiled with its sources in the opposite order (syntax
# only, through the compiler cache), and a source that takes a name, a using
# or a macro from a batch mate, or that a mate's using or macro breaks, fails
# that compile. A source keeps its usings in a function, a class or a
# namespace no batch mate opens, and names what it uses itself.
set(KESTOVAR_BATCH_ORDER_DIR ${CMAKE_CURRENT_LIST_DIR})

# The compile of a reversed batch: the target's own flags and usage
# requirements, syntax only. Its step leaves an empty object behind
# (batchOrderCheck.sh), so it runs again only when a source or header of the
# batch changes.
function(kestovar_check_batch_order target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  kestovar_group_batches(${source_dir} batches ${ARGN})
  set(reversed)
  foreach(key ${batches})
    set(files ${batches_${key}})
    list(REVERSE files)
    set(folder ${CMAKE_BINARY_DIR}/batchOrder/${target})
    set(text "/* The sources of batch ${key} of ${target}, in the opposite order. */\n")
    foreach(file ${files})
      # Named from this file's folder, so that the text is the same in every
      # checkout and the compiler cache finds it without preprocessing it.
      file(RELATIVE_PATH file ${folder} ${file})
      string(APPEND text "#include \"${file}\"\n")
    endforeach()
    set(output ${folder}/${key})
    file(CONFIGURE OUTPUT ${output} CONTENT "${text}")
    list(APPEND reversed ${output})
  endforeach()
  if(NOT reversed)
    return()
  endif()
  set(check ${target}_batch_order)
  add_library(${check} OBJECT ${reversed})
  set(c_launcher sh ${KESTOVAR_BATCH_ORDER_DIR}/batchOrderCheck.sh ${CMAKE_C_COMPILER_LAUNCHER})
  set(cxx_launcher sh ${KESTOVAR_BATCH_ORDER_DIR}/batchOrderCheck.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
  set_target_properties(${check} PROPERTIES UNITY_BUILD OFF
                        C_COMPILER_LAUNCHER "${c_launcher}" CXX_COMPILER_LAUNCHER "${cxx_launcher}")
  target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  # Warnings are the batch's own compile's to give.
  target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fsyntax-only -w)
  # Headers the target's build generates exist before its batches are read.
  add_dependencies(${check} ${target})
endfunction()
