# Passes when no program or module in the given folders carries a run path
# with an empty entry: the loader takes an empty entry for the working
# folder, so a library planted there would be loaded in place of ours.
#
#   cmake "-DFOLDERS=<folder>;<folder>" -P runPaths.cmake

set(checked 0)
set(faults "")
foreach(folder ${FOLDERS})
  file(GLOB files LIST_DIRECTORIES false ${folder}/*)
  foreach(file ${files})
    unset(not_elf)
    file(READ_ELF ${file} RUNPATH runpath RPATH rpath CAPTURE_ERROR not_elf)
    if(not_elf)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    # CMake gives the entries as a list.
    foreach(path IN ITEMS "${runpath}" "${rpath}")
      if(path MATCHES "^;|;;|;$")
        string(REPLACE ";" ":" path "${path}")
        string(APPEND faults "\n  ${file}: ${path}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no program or module found in ${FOLDERS}")
endif()
if(faults)
  message(FATAL_ERROR "run paths with an empty entry (the working folder):${faults}")
endif()
message(STATUS "${checked} programs and modules, no empty run path entry")
