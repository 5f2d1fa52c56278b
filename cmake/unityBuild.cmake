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
set(CMAKE_UNITY_BUILD_MODE GROUP)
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

# The sources of a target that a batch takes: C and C++ files in the tree,
# neither generated nor marked to compile alone.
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
    if(NOT generated AND NOT alone)
      list(APPEND batchable ${file})
    endif()
  endforeach()
  set(${out} ${batchable} PARENT_SCOPE)
endfunction()

# Marks the standalone sources and gives every other source of a batched
# target its batch, in every folder of the build, since a source file's
# properties belong to the folder of the target that compiles it.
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
    kestovar_check_batch_order(${target} ${files})
  endforeach()
endfunction()
