# What `cmake --install` puts under the prefix: the lobby program and what
# a player's session loads (the framework library, the networking library,
# the server and game modules, the display and media modules) with the
# content the build made, all in one program folder as in build/bin, since
# modules and the data folder are found beside the library and the
# program. The player starts it through a link in the programs folder.
# Tools, tests, their modules and fixtures stay in the build tree.
include(GNUInstallDirs)

set(KESTOVAR_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kestovar)
set(KESTOVAR_PLAYER_TARGETS "")
foreach(target lobby Updater trelvin trelvinsdl trelvinmedia wirlo reelhost reelface hallhost3)
  if(TARGET ${target})
    list(APPEND KESTOVAR_PLAYER_TARGETS ${target})
  else()
    message(WARNING "the installation lacks ${target}, which this configuration does not build")
  endif()
endforeach()
# Everything a player's program or module loads lies beside it in the build
# tree too, so it is linked with the installed run path: installing rewrites
# nothing, and the build tree's copy does not carry the run path CMake would
# pad for that rewrite with an empty entry, which the loader takes for the
# working folder.
set_target_properties(${KESTOVAR_PLAYER_TARGETS} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
# A player's programs and modules go without their debugging information
# (a tenth of their size); the build tree keeps it for whoever debugs.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS ${KESTOVAR_PLAYER_TARGETS}
        RUNTIME DESTINATION ${KESTOVAR_INSTALL_DIR}
        LIBRARY DESTINATION ${KESTOVAR_INSTALL_DIR})
install(FILES ${KESTOVAR_BIN_DIR}/ttFonts2.sui ${KESTOVAR_BIN_DIR}/newlook.sui ${KESTOVAR_BIN_DIR}/theme2.sui
        DESTINATION ${KESTOVAR_INSTALL_DIR})
install(DIRECTORY ${KESTOVAR_BIN_DIR}/reeldata ${KESTOVAR_BIN_DIR}/Lobby DESTINATION ${KESTOVAR_INSTALL_DIR})
# A relative link, so that the tree may move as a whole.
file(RELATIVE_PATH KESTOVAR_LINK_TARGET /${CMAKE_INSTALL_BINDIR} /${KESTOVAR_INSTALL_DIR}/lobby)
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  file(CREATE_LINK \"${KESTOVAR_LINK_TARGET}\" \"\${bindir}/lobby\" SYMBOLIC)
  message(STATUS \"Installing: \${bindir}/lobby -> ${KESTOVAR_LINK_TARGET}\")
")
