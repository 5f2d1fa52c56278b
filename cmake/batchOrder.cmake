# A batch includes its sources one after another, so whatever a source
# leaves behind (a using-directive or -declaration, a macro, a #pragma pack,
# a declaration) reaches every source after it, and a source may compile, or
# mean what it means, only because of a neighbour. Every batch is therefore
# also compiled with its sources in the opposite order (syntax only, through
# the compiler cache), which a source fails when it takes a name, a using or
# a macro from a batch mate, or when a mate's using or macro breaks it. That
# compile also refuses a source that leaves behind what could change a
# mate's meaning without breaking it:
# - a macro it defines or undefines (NDEBUG included) and does not put back
#   as it found it, checked by the preprocessor after each source for every
#   name the source's own #define and #undef lines give;
# - with clang, a using-directive at global scope (-Wheader-hygiene) and a
#   #pragma pack it does not pop (-Wpragma-pack): the batch includes its
#   sources, so clang judges each as it judges a header.
# A source therefore keeps its usings in a function, a class or a namespace
# no batch mate opens, undefines its own macros and pops its own packing.
# What the check cannot see is in docs/building.md.
set(KESTOVAR_BATCH_ORDER_DIR ${CMAKE_CURRENT_LIST_DIR})

# The names a source's own #define and #undef lines give, whether or not
# the preprocessor takes those lines: it decides, in the reversed batch.
function(kestovar_macros_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*(define|undef)[ \t]+[A-Za-z_]")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "#[ \t]*(define|undef)[ \t]+([A-Za-z_][A-Za-z0-9_]*)" match "${line}")
    list(APPEND names ${CMAKE_MATCH_2})
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The lines of a reversed batch that include a source and then fail when it
# left one of its macros otherwise than it found it. The source is named
# from the batch's folder, so that the text is the same in every checkout
# and the compiler cache finds it without preprocessing it.
function(kestovar_batch_order_include folder file out)
  file(RELATIVE_PATH name ${folder} ${file})
  kestovar_macros_of(${file} macros)
  set(before)
  set(after)
  foreach(macro ${macros})
    set(had KESTOVAR_BATCH_HAD_${macro})
    string(APPEND before "#ifdef ${macro}\n#define ${had}\n#endif\n")
    string(APPEND after "#if defined(${macro}) != defined(${had})\n"
                        "#error \"${name} changes whether ${macro} is defined for the sources after it\"\n"
                        "#endif\n#undef ${had}\n")
  endforeach()
  set(${out} "${before}#include \"${name}\"\n${after}" PARENT_SCOPE)
endfunction()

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
      kestovar_batch_order_include(${folder} ${file} include)
      string(APPEND text "${include}")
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
  # Warnings are the batch's own compile's to give, but for those that show
  # a source leaving a using-directive or a packing behind.
  set(clang $<OR:$<COMPILE_LANG_AND_ID:C,Clang>,$<COMPILE_LANG_AND_ID:CXX,Clang>>)
  set(leftovers -Wno-everything -Werror=header-hygiene -Werror=pragma-pack -Werror=pragma-pack-suspicious-include)
  target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fsyntax-only
                         "$<IF:${clang},${leftovers},-w>")
  # Headers the target's build generates exist before its batches are read.
  add_dependencies(${check} ${target})
endfunction()
