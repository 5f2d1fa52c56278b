# Sources compile in batches, each batch one translation unit: the standard
# library's, GoogleTest's and the framework's headers are then read once a
# batch rather than once a file, which halves a build from nothing.
# -DCMAKE_UNITY_BUILD=OFF compiles file by file.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
# A source's batch is chosen from its own path (kestovar_batch_sources), not
# from its place in a sorted list: a new file then changes one batch of its
# folder, rather than every batch after it.
set(KESTOVAR_BATCH_SIZE 8)

include(${CMAKE_CURRENT_LIST_DIR}/standaloneSources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/batchOrder.cmake)

# The targets of a folder and of every folder below it.
function(kestovar_all_targets out)
  set(targets)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(here DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${here})
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The batch of a source: its folder, and one of as many buckets as that
# folder needs for batches of about KESTOVAR_BATCH_SIZE, picked by a hash of
# the file's name. The bucket count grows only once a folder outgrows it.
function(kestovar_batch_of file out)
  get_filename_component(folder ${file} DIRECTORY)
  file(GLOB neighbours ${folder}/*.cpp ${folder}/*.c)
  list(LENGTH neighbours count)
  math(EXPR buckets "(${count} + ${KESTOVAR_BATCH_SIZE} - 1) / ${KESTOVAR_BATCH_SIZE}")
  get_filename_component(name ${file} NAME)
  string(MD5 hash ${name})
  string(SUBSTRING ${hash} 0 6 hash)
  math(EXPR bucket "0x${hash} % ${buckets}")
  file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${folder})
  string(MAKE_C_IDENTIFIER "${key}_${bucket}" key)
  set(${out} ${key} PARENT_SCOPE)
endfunction()

# Whether a source has compile settings of its own, which a batch, compiled
# with its target's settings, would not give it.
function(kestovar_has_own_settings file dir out)
  foreach(setting COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value ${file} DIRECTORY ${dir} ${setting})
    if(value)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# The sources of a target that a batch takes: C and C++ files in the tree,
# neither generated, nor marked to compile alone, nor with settings of their
# own.
function(kestovar_batchable_sources target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(batchable)
  foreach(source ${sources})
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx|c)$")
      continue()
    endif()
    get_filename_component(file ${source} ABSOLUTE BASE_DIR ${dir})
    get_source_file_property(generated ${file} DIRECTORY ${dir} GENERATED)
    get_source_file_property(alone ${file} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
    kestovar_has_own_settings(${file} ${dir} own)
    if(NOT generated AND NOT alone AND NOT own)
      list(APPEND batchable ${file})
    endif()
  endforeach()
  set(${out} ${batchable} PARENT_SCOPE)
endfunction()

# The language part of a batch's name: a batch holds the sources of one language.
function(kestovar_batch_language file out)
  if(file MATCHES "\\.c$")
    set(${out} c PARENT_SCOPE)
  else()
    set(${out} cpp PARENT_SCOPE)
  endif()
endfunction()

# The batches of two or more of a target's sources: sets <out> to their keys
# (batch and language) and <out>_<key> to each one's sources in the
# target's order.
function(kestovar_group_batches dir out)
  set(keys)
  foreach(file ${ARGN})
    get_source_file_property(batch ${file} DIRECTORY ${dir} UNITY_GROUP)
    kestovar_batch_language(${file} language)
    set(key ${batch}.${language})
    list(APPEND keys ${key})
    list(APPEND files_${key} ${file})
  endforeach()
  list(REMOVE_DUPLICATES keys)
  set(batches)
  foreach(key ${keys})
    list(LENGTH files_${key} count)
    if(count GREATER 1)
      list(APPEND batches ${key})
      set(${out}_${key} ${files_${key}} PARENT_SCOPE)
    endif()
  endforeach()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# Writes the batches of a target and compiles them in place of their
# sources. CMake's own batch files include their sources by absolute path,
# so a batch's text, and with it the compiler cache's key, would differ from
# one checkout to the next, and every batch would be preprocessed again in a
# new checkout. These name their sources from the top of the tree, which the
# batch's compile searches for them (-iquote); a batch of one source is the
# source itself.
function(kestovar_write_batches target)
  get_target_property(dir ${target} SOURCE_DIR)
  kestovar_group_batches(${dir} keys ${ARGN})
  set(batches)
  set(batched)
  foreach(key ${keys})
    set(text "/* The sources of batch ${key} of ${target}. */\n")
    foreach(file ${keys_${key}})
      file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${file})
      string(APPEND text "#include \"${name}\"\n")
    endforeach()
    set(output ${CMAKE_BINARY_DIR}/batches/${target}/${key})
    file(CONFIGURE OUTPUT ${output} CONTENT "${text}")
    list(APPEND batches ${output})
    list(APPEND batched ${keys_${key}})
  endforeach()
  get_target_property(sources ${target} SOURCES)
  set(kept)
  foreach(source ${sources})
    get_filename_component(file ${source} ABSOLUTE BASE_DIR ${dir})
    if(source MATCHES "\\$<" OR NOT file IN_LIST batched)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set_source_files_properties(${batches} DIRECTORY ${dir} PROPERTIES COMPILE_OPTIONS "-iquote;${CMAKE_SOURCE_DIR}")
  list(APPEND kept ${batches})
  set_target_properties(${target} PROPERTIES SOURCES "${kept}")
endfunction()

# Marks the standalone sources and gives every other source of a batched
# target its batch, in every folder of the build, since a source file's
# properties belong to the folder of the target that compiles it. The
# batches replace CMake's own.
function(kestovar_batch_sources)
  set(alone)
  foreach(file ${KESTOVAR_STANDALONE_SOURCES})
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  kestovar_all_targets(targets)
  foreach(target ${targets})
    get_target_property(batched ${target} UNITY_BUILD)
    get_target_property(type ${target} TYPE)
    if(NOT batched OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    get_target_property(dir ${target} SOURCE_DIR)
    set_source_files_properties(${alone} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    kestovar_batchable_sources(${target} files)
    list(LENGTH files count)
    if(count LESS 2)
      continue()
    endif()
    foreach(file ${files})
      kestovar_batch_of(${file} batch)
      set_source_files_properties(${file} DIRECTORY ${dir} PROPERTIES UNITY_GROUP ${batch})
    endforeach()
    kestovar_write_batches(${target} ${files})
    kestovar_check_batch_order(${target} ${files})
  endforeach()
endfunction()
