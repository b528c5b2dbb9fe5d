# What `cmake --install` puts where, and the packages CPack makes of it: a ZIP for vendors from the
# Windows build, a .deb from the Linux build.
set(CPACK_PACKAGE_NAME tobrin)
set(CPACK_PACKAGE_VENDOR "The tobrin developers")
set(CPACK_PACKAGE_CONTACT "tobrin developers <tobrin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher that starts a product's bonus installation program")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${TOBRIN_GENERATED_DIR})

# The vendor's guide is the README's part "For vendors", so that the two never differ.
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
set(heading "\n## For vendors")
string(FIND "${readme}" "${heading}\n" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "README.md has no part \"## For vendors\"")
endif()
string(LENGTH "${heading}" skip)
math(EXPR begin "${begin} + ${skip}")
string(SUBSTRING "${readme}" ${begin} -1 vendors)
string(FIND "${vendors}" "\n## " end)
string(SUBSTRING "${vendors}" 0 ${end} vendors)
string(REPLACE "\n### " "\n## " vendors "${vendors}")
set(vendor_guide ${generated}/vendor-guide.md)
file(WRITE ${vendor_guide} "# tobrin for vendors${vendors}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)

if(WIN32)
  # The vendor's folder: the program, a sample INI file, the guide, and the receiving example
  # (source and program).
  install(TARGETS tobrin RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/example/tobrin.ini ${vendor_guide}
          DESTINATION .)
  install(TARGETS tobrin_notice_receiver RUNTIME DESTINATION example)
  install(FILES ${PROJECT_SOURCE_DIR}/example/notice_receiver_win32.cpp DESTINATION example)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tobrin-${PROJECT_VERSION}-win32)
else()
  include(GNUInstallDirs)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/tobrin)
  install(TARGETS tobrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Debian wants the man page and the changelog compressed, without a time stamp. The changelog
  # and the copyright name the package's contact.
  configure_file(${PROJECT_SOURCE_DIR}/docs/tobrin.1.in ${generated}/tobrin.1 @ONLY)
  configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
  configure_file(${packaging}/copyright.in ${generated}/copyright @ONLY)
  foreach(file tobrin.1 changelog)
    add_custom_command(OUTPUT ${generated}/${file}.gz
      COMMAND gzip -9nkf ${generated}/${file}
      DEPENDS ${generated}/${file})
    list(APPEND compressed ${generated}/${file}.gz)
  endforeach()
  add_custom_target(tobrin_compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${generated}/tobrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/changelog.gz ${generated}/copyright
          ${vendor_guide} DESTINATION ${doc})
  install(FILES ${PROJECT_SOURCE_DIR}/example/tobrin.ini
          ${PROJECT_SOURCE_DIR}/example/notice_receiver_x11.cpp DESTINATION ${doc}/examples)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/tobrin")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Found by dpkg-shlibdeps: the C library, Xlib, XCB. Loaded with dlopen when a box is shown, so
  # no tool sees them: Xft, and a font for it to draw with (without either, the box falls back to
  # the server's core font).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxft2, fonts-dejavu-core")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Lines of at most 80 characters, as Debian's tools show them.
  set(CPACK_PACKAGE_DESCRIPTION [=[
tobrin starts the program that installs a product's Free Bonus: it reads the
command from tobrin.ini in the current folder, starts it without waiting, and
tells the user in a message box when nothing is configured or the start failed.
A second copy brings the first one forward instead. The product's program can
ask, with /M and /D, to be sent a message when tobrin is done.]=])
endif()

include(CPack)
