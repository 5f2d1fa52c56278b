# Libraries that pkg-config describes, as the imported target
# PkgConfig::<prefix> and the variable <prefix>_INCLUDE_DIRS, the names
# pkg_check_modules gives them:
#   kestovar_pkg_modules(MEDIA libjpeg vorbis ogg speex freetype2)
# pkg_check_modules asks pkg-config some twenty questions a call (whether
# each module exists, its version, prefix and folders, each kind of flag),
# and each answer is a process: a fresh build folder's configure spent
# twenty seconds of a busy machine on them. The flags are all a target
# takes, and two questions give them. A prefix is made once for the whole
# build; a later call with the same prefix names the same modules.
find_program(KESTOVAR_PKG_CONFIG pkg-config REQUIRED)

# The flags pkg-config gives the modules for compiling (cflags) or linking (libs).
function(kestovar_pkg_flags kind out)
  execute_process(COMMAND ${KESTOVAR_PKG_CONFIG} --${kind} ${ARGN}
                  OUTPUT_VARIABLE flags ERROR_VARIABLE errors RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "pkg-config cannot give the ${kind} of ${ARGN}:\n${errors}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# Splits flags into the values of one option (-I or -L) and the other flags.
function(kestovar_pkg_split option values others)
  set(matched)
  set(rest)
  foreach(flag ${ARGN})
    if(flag MATCHES "^${option}(.+)")
      list(APPEND matched ${CMAKE_MATCH_1})
    else()
      list(APPEND rest ${flag})
    endif()
  endforeach()
  set(${values} ${matched} PARENT_SCOPE)
  set(${others} ${rest} PARENT_SCOPE)
endfunction()

function(kestovar_pkg_modules prefix)
  set(target PkgConfig::${prefix})
  if(NOT TARGET ${target})
    kestovar_pkg_flags(cflags cflags ${ARGN})
    kestovar_pkg_flags(libs libs ${ARGN})
    kestovar_pkg_split(-I includes options ${cflags})
    # The -l flags are kept as flags, so that no target of the build takes
    # a library's name; the other link flags pass as they are.
    kestovar_pkg_split(-L folders libraries ${libs})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${includes}" INTERFACE_COMPILE_OPTIONS "${options}"
      INTERFACE_LINK_DIRECTORIES "${folders}" INTERFACE_LINK_LIBRARIES "${libraries}")
  endif()
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT includes)
    set(includes)
  endif()
  set(${prefix}_INCLUDE_DIRS ${includes} PARENT_SCOPE)
endfunction()
