# The Debian package: `cpack -G DEB` in the build tree gives
# corvanel_<version>_<arch>.deb with what `cmake --install` puts in place,
# plus the copyright and changelog Debian asks every package to carry.
# Dependencies come from dpkg-shlibdeps, so they follow the libraries the
# program links on the machine that builds it.
if(NOT UNIX OR WIN32)
  return()
endif()
include(GNUInstallDirs)

set(corvanel_maintainer "The Corvanel developers <developers@corvanel.example>")
set(corvanel_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/corvanel)

# Debian wants the changelog and manual page compressed with gzip -9n: no name, no time,
# so the same text always gives the same bytes.
file(WRITE ${CMAKE_BINARY_DIR}/package/changelog
  "corvanel (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${corvanel_maintainer}  Tue, 15 Dec 2026 00:00:00 +0000\n")
find_program(CORVANEL_GZIP gzip)
if(CORVANEL_GZIP)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
    COMMAND ${CORVANEL_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/package/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/package/changelog
    COMMENT "Compressing the package's changelog"
    VERBATIM)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/package/corvanel.1.gz
    COMMAND ${CORVANEL_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/cmake/corvanel.1 > ${CMAKE_BINARY_DIR}/package/corvanel.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/corvanel.1
    COMMENT "Compressing the manual page")
  add_custom_target(corvanel_package_docs ALL
    DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_BINARY_DIR}/package/corvanel.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${corvanel_doc_dir})
  install(FILES ${CMAKE_BINARY_DIR}/package/corvanel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${corvanel_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvanel)
set(CPACK_PACKAGE_VENDOR ${CORVANEL_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${corvanel_maintainer})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analogue clock: an open-face pocket watch")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories 0755 and files 0644 (programs 0755), whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${corvanel_maintainer})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORVANEL_SITE_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program loads GIO only when it opens the site, so the library scan
# cannot see it; GLib's package holds it. The watch area's Wayland surface
# comes through the toolkit's native interface, a header private to this Qt
# release; the Wayland plugin makes the clock native on a Wayland session.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libglib2.0-0")
if(CORVANEL_QT)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-base-abi (= ${Qt6Core_VERSION})")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The long description; CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvanel shows a small window with an open-face pocket watch whose hands
keep the computer's local time, redrawn every second: hour and minute
hands on the main dial, a second hand on the sub-dial in place of the 6
and a 24-hour day hand on the sub-dial under the 12.")

include(CPack)
