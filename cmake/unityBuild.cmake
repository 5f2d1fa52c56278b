# Sources compile in batches of eight, each batch one translation unit: the
# standard library's, GoogleTest's and the framework's headers are then read
# once a batch rather than once a file, which halves a build from nothing.
# -DCMAKE_UNITY_BUILD=OFF compiles file by file.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
if(CMAKE_UNITY_BUILD)
  # A batch includes its sources, so GCC takes a class kept in a source's
  # anonymous namespace for one declared in a header, and warns of it.
  add_compile_options(-Wno-subobject-linkage)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/standaloneSources.cmake)

# Marks the standalone sources in every folder of the build, since a source
# file's properties belong to the folder of the target that compiles it.
function(kestovar_mark_standalone_sources)
  set(files)
  foreach(file ${KESTOVAR_STANDALONE_SOURCES})
    list(APPEND files ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    set_source_files_properties(${files} DIRECTORY ${folder} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
endfunction()
