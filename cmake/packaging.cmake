# What `cmake --install` puts where: the vendor's folder from the Windows build (scripts/package.sh
# makes the ZIP of it), the Linux program's files from the Linux build (debian/ packages them).
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${TOBRIN_GENERATED_DIR})

if(TOBRIN_PLATFORM STREQUAL "win32")
  # The vendor's guide, docs/vendor-guide.md, naming the version block's maker's fields as this
  # build has them.
  set(vendor_guide ${generated}/vendor-guide.md)
  file(READ ${PROJECT_SOURCE_DIR}/docs/vendor-guide.md guide)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/vendor-guide.md)
  set(default_fields "company \"The tobrin authors\", copyright \"Copyright (c) 2026 The tobrin authors\"")
  string(FIND "${guide}" "${default_fields}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the vendor's guide no longer names the maker's fields as: ${default_fields}")
  endif()
  string(REPLACE "${default_fields}"
         "company \"${TOBRIN_COMPANY_NAME}\", copyright \"${TOBRIN_LEGAL_COPYRIGHT}\"" guide "${guide}")
  file(WRITE ${vendor_guide} "${guide}")

  # The programs link the compiler's runtime in (GCC's C++ runtime, the mingw-w64 C runtime and
  # its threads library): their notices travel with them, taken from the Debian packages that
  # provided the libraries.
  set(notices ${generated}/THIRD-PARTY-NOTICES.txt)
  set(notice_parts "")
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
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${owner} OUTPUT_VARIABLE owner_version)
    file(READ ${copyright} text)
    string(APPEND notice_parts "\n\n==== ${library}: package ${owner} ${owner_version} ====\n\n${text}")
    if(library STREQUAL "libstdc++.a")
      # The GCC release: the upstream part of its package's version.
      string(REGEX MATCH "^[0-9.]+" gcc_version "${owner_version}")
    endif()
  endforeach()
  file(WRITE ${notices} "tobrin.exe and example\\notice_receiver.exe contain parts of the runtime \
libraries of the compiler that built them, GCC ${gcc_version} for mingw-w64. Their copyright and \
licence terms follow, as the Debian packages that provided those libraries state them. Debian's \
copyright file for GCC's mingw-w64 packages still names the GCC release it was first written for \
(gcc-9); its terms, the GPL version 3 with the GCC Runtime Library Exception, are those of GCC \
${gcc_version} too.\n${notice_parts}")

  # The vendor's folder, which scripts/package.sh signs and packs: the program, a sample INI file,
  # the guide, the release notes, the licences, and the receiving example (source and program).
  install(TARGETS tobrin RUNTIME DESTINATION .)
  install(FILES ${packaging}/windows/tobrin.ini ${vendor_guide} ${notices}
          DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(TARGETS tobrin_notice_receiver RUNTIME DESTINATION example)
  install(FILES ${PROJECT_SOURCE_DIR}/example/notice_receiver_win32.cpp DESTINATION example)
  # Installers that start tobrin at the end of setup: NSIS and Windows Installer (WiX) demos.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/example/installers DESTINATION example)
  install(FILES ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION . RENAME NEWS.txt)
elseif(TOBRIN_PLATFORM STREQUAL "x11")
  # What the Debian package (debian/, built by debhelper) and `cmake --install` put where. The
  # package's changelog, copyright, stripping, compression and file modes are debhelper's.
  include(GNUInstallDirs)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/tobrin)
  install(TARGETS tobrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The box's library, private to the program, which looks for it in this folder only.
  install(TARGETS tobrin_box LIBRARY DESTINATION ${TOBRIN_BOX_INSTALL_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # The man page is dated by SOURCE_DATE_EPOCH (the build's time without it), as the package is.
  string(TIMESTAMP tobrin_man_date "%Y-%m-%d" UTC)
  # A minus sign in a man page is \-; a hyphen in a path must be one too.
  string(REPLACE "-" "\\-" tobrin_box_man_dir "${TOBRIN_BOX_INSTALL_DIR}")
  configure_file(${PROJECT_SOURCE_DIR}/docs/tobrin.1.in ${generated}/tobrin.1 @ONLY)
  install(FILES ${generated}/tobrin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The user's README: docs/linux.md, with the release notes and the measurements it names beside
  # it.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/linux.md RENAME README.md DESTINATION ${doc})
  install(FILES ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/docs/performance.md
          DESTINATION ${doc})
  install(FILES ${packaging}/linux/tobrin.ini ${PROJECT_SOURCE_DIR}/example/notice_receiver_x11.cpp
          DESTINATION ${doc}/examples)
endif()
