# `cpack -G DEB` in the build tree makes gossamire_VERSION_ARCH.deb of what
# `cmake --install` puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gossamire)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Gossamire maintainers <maintainers@gossamire.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D butterflies screensaver for XScreenSaver")
# CPack puts the summary first; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Animated butterflies fly over a backdrop picture (a grab of the screen, the\n\
desktop wallpaper or a random picture from a folder), settle on it, cast\n\
shadows and take off again. The package holds the display mode for\n\
XScreenSaver and MATE's screensaver, its settings for xscreensaver-settings,\n\
the saver module, a settings dialog, the butterfly species and the bfly\n\
tool that makes new species from pictures of butterflies.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 2)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; the module is
# loaded with dlopen, so its own are found the same way.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mesa's drivers draw; XScreenSaver runs the saver and grabs the desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver, xscreensaver-data")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils, mate-screensaver")
set(CPACK_STRIP_FILES ON)
# What Debian asks of every package: the copyright and a compressed
# changelog. The module sits in a private folder that the dynamic linker
# never reads, so the package needs no ldconfig trigger and CPack writes no
# maintainer scripts. The changelog is Debian's alone: it is its own install
# component, left out of a plain `cmake --install` and packed by CPack only.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.Debian.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog.Debian > ${CMAKE_BINARY_DIR}/changelog.Debian.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog.Debian VERBATIM)
add_custom_target(gossamire_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/gossamire)
install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION share/doc/gossamire
        COMPONENT debian EXCLUDE_FROM_ALL)
# Everything a plain install gives, then the Debian component.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Gossamire;ALL;/"
                                 "${CMAKE_BINARY_DIR};Gossamire;debian;/")
include(CPack)
