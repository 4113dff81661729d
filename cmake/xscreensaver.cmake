# Installs Gossamire as an XScreenSaver display mode: the host under the
# name XScreenSaver runs it by (a link in libexec/xscreensaver/ to the one in
# bin/, which finds the module in lib/), its settings description, and the
# manual page. Debian's XScreenSaver looks in /usr/libexec/xscreensaver and
# /usr/share/xscreensaver/config. MATE's screensaver lists the desktop entries
# in share/applications/screensavers/ and runs only programs in its fixed
# folders of display modes, so the entry names the link in
# /usr/libexec/xscreensaver whatever the prefix: under another prefix its
# TryExec hides it rather than offering a mode that would show a black screen.
set(GOSSAMIRE_HACK_DIR ${CMAKE_SOURCE_DIR}/hosts/xscreensaver)

# Debian keeps manual pages compressed; -n leaves no time stamp in the file.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/gossamire.6x.gz
  COMMAND gzip -9n -c ${GOSSAMIRE_HACK_DIR}/gossamire.6x > ${CMAKE_BINARY_DIR}/gossamire.6x.gz
  DEPENDS ${GOSSAMIRE_HACK_DIR}/gossamire.6x VERBATIM)
add_custom_target(gossamire_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/gossamire.6x.gz)

install(FILES ${GOSSAMIRE_HACK_DIR}/gossamire.xml DESTINATION share/xscreensaver/config)
install(FILES ${GOSSAMIRE_HACK_DIR}/gossamire.desktop DESTINATION share/applications/screensavers)
install(FILES ${CMAKE_BINARY_DIR}/gossamire.6x.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/gossamire)
install(CODE [[
  set(hacks "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver")
  file(MAKE_DIRECTORY "${hacks}")
  file(CREATE_LINK ../../bin/gossamire "${hacks}/gossamire" SYMBOLIC)
  message(STATUS "Installing: ${hacks}/gossamire -> ../../bin/gossamire")
]])
