# What `cmake --install` puts where, and the Debian package that CPack builds
# from the same rules: the program, its manual page, the README, the
# copyright file, the changelog, the sample GEDCOM files and the completion
# for bash.
include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/doc/placefix.1.in ${PROJECT_BINARY_DIR}/placefix.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog ${PROJECT_BINARY_DIR}/changelog COPYONLY)
# The manual page and the changelog are installed compressed, as Debian
# keeps them: at the highest level, without the name and time of the file,
# so that the same sources give the same package.
foreach(plain placefix.1 changelog)
  execute_process(COMMAND gzip -9 -n -f -k ${plain} WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(TARGETS placefix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/placefix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright
              ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/samples)
# Where bash-completion looks for the completion of a command: under the
# share folder of each prefix it knows (/usr and /usr/local among them).
install(FILES ${PROJECT_SOURCE_DIR}/doc/placefix.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME placefix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME placefix)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rewrites the place lines of GEDCOM files for PAF")
set(CPACK_PACKAGE_DESCRIPTION
    "PLACEFIX is an interactive text-mode program that adds or removes the
leading commas of the place lines of a GEDCOM file, so that PAF files
each part of a place into the right location level.")
set(CPACK_PACKAGE_CONTACT "${PLACEFIX_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps (package dpkg-dev) names the libraries the program links,
# with their least versions; CPack finds the programs to give it with file
# (package file). Without either they are named here.
find_program(PLACEFIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(PLACEFIX_FILE file)
if(PLACEFIX_DPKG_SHLIBDEPS AND PLACEFIX_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  if(PLACEFIX_RUNTIME_LINKED_IN)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libncursesw6, libtinfo6")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
  endif()
endif()
include(CPack)
