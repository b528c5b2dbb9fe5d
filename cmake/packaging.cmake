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

# Writes a part of the README (from its "## HEADING" to the next "## ") as a document of its own
# with the title TITLE, its "###" headings raised one level, so that the two never differ.
function(tobrin_readme_part heading title output)
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  string(FIND "${readme}" "\n## ${heading}\n" begin)
  if(begin EQUAL -1)
    message(FATAL_ERROR "README.md has no part \"## ${heading}\"")
  endif()
  string(LENGTH "\n## ${heading}" skip)
  math(EXPR begin "${begin} + ${skip}")
  string(SUBSTRING "${readme}" ${begin} -1 part)
  string(FIND "${part}" "\n## " end)
  string(SUBSTRING "${part}" 0 ${end} part)
  string(REPLACE "\n### " "\n## " part "${part}")
  file(WRITE ${output} "# ${title}${part}\n")
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)

if(WIN32)
  set(vendor_guide ${generated}/vendor-guide.md)
  tobrin_readme_part("For vendors" "tobrin for vendors" ${vendor_guide})

  # The programs link the compiler's runtime in (GCC's C++ runtime, the mingw-w64 C runtime and
  # its threads library): their notices travel with them, taken from the Debian packages that
  # provided the libraries.
  set(notices ${generated}/THIRD-PARTY-NOTICES.txt)
  file(WRITE ${notices} "tobrin.exe and example\\notice_receiver.exe contain parts of the runtime \
libraries of the compiler that built them. Their copyright and licence terms follow, as the \
Debian packages that provided those libraries state them.\n")
  foreach(library libstdc++.a libpthread.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE library_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${library_path}" library_path)
    execute_process(COMMAND dpkg-query -S ${library_path} OUTPUT_VARIABLE owner
                    RESULT_VARIABLE status)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    set(copyright /usr/share/doc/${owner}/copyright)
    if(NOT status EQUAL 0 OR NOT EXISTS ${copyright})
      message(FATAL_ERROR "no copyright file for ${library_path} (package '${owner}')")
    endif()
    file(READ ${copyright} text)
    file(APPEND ${notices} "\n\n==== ${library}: package ${owner} ====\n\n${text}")
  endforeach()

  # The vendor's folder: the program, a sample INI file, the guide, the licences, and the
  # receiving example (source and program).
  install(TARGETS tobrin RUNTIME DESTINATION .)
  install(FILES ${packaging}/windows/tobrin.ini ${vendor_guide} ${notices}
          DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(TARGETS tobrin_notice_receiver RUNTIME DESTINATION example)
  install(FILES ${PROJECT_SOURCE_DIR}/example/notice_receiver_win32.cpp DESTINATION example)
  set(CPACK_GENERATOR ZIP)
  # Signs the staged programs when scripts/package.sh was given a certificate.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/sign-staged-programs.cmake)
  set(CPACK_PACKAGE_FILE_NAME tobrin-${PROJECT_VERSION}-win32)
else()
  include(GNUInstallDirs)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/tobrin)
  install(TARGETS tobrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The box's library, private to the program, which looks for it in this folder only.
  install(TARGETS tobrin_box LIBRARY DESTINATION ${TOBRIN_BOX_INSTALL_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  # Debian wants the man page and the changelog compressed, without a time stamp. The changelog
  # and the copyright name the package's contact.
  # The Debian revision of this packaging of the version, and the changelog's date: the commit's
  # (SOURCE_DATE_EPOCH, which scripts/package.sh sets; CMake's TIMESTAMP takes it).
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  string(TIMESTAMP tobrin_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  # A minus sign in a man page is \-; a hyphen in a path must be one too.
  string(REPLACE "-" "\\-" tobrin_box_man_dir "${TOBRIN_BOX_INSTALL_DIR}")
  configure_file(${PROJECT_SOURCE_DIR}/docs/tobrin.1.in ${generated}/tobrin.1 @ONLY)
  configure_file(${packaging}/copyright.in ${generated}/copyright @ONLY)
  configure_file(${packaging}/changelog.in ${generated}/changelog.Debian @ONLY)
  foreach(file tobrin.1 changelog.Debian)
    add_custom_command(OUTPUT ${generated}/${file}.gz
      COMMAND gzip -9nkf ${generated}/${file}
      DEPENDS ${generated}/${file})
    list(APPEND compressed ${generated}/${file}.gz)
  endforeach()
  add_custom_target(tobrin_compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${generated}/tobrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME tobrin)
  # The user's README: the README's part about the Linux program.
  set(linux_readme ${generated}/README.md)
  tobrin_readme_part("tobrin on Linux desktops" "tobrin on Linux desktops" ${linux_readme})
  install(FILES ${generated}/changelog.Debian.gz ${generated}/copyright ${linux_readme}
          DESTINATION ${doc})
  install(FILES ${packaging}/linux/tobrin.ini ${PROJECT_SOURCE_DIR}/example/notice_receiver_x11.cpp
          DESTINATION ${doc}/examples)

  set(CPACK_GENERATOR DEB)
  # The package installs where the program, built with this prefix, looks for its box library.
  set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/tobrin")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Found by dpkg-shlibdeps: the C library, Xlib, XCB. Loaded with dlopen when a box is shown, so
  # no tool sees them: Xft and a font for it to draw with (without them the box shows in the
  # server's core font), XCB's RandR (without it the box is centred on the whole screen, not on
  # the monitor under the pointer). So they are recommended, not required.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxft2, fonts-dejavu-core, libxcb-randr0")
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip-staged-comments.cmake)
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
