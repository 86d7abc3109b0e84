# Installation and packages.
#
#   cmake --install build/default --prefix /usr/local
#   cpack -G DEB --config build/default/CPackConfig.cmake -B build/package

set(font_tools_package bitmap-font-tools)
# The documents go where the package's name says, as a Debian package expects.
set(CMAKE_INSTALL_DOCDIR "share/doc/${font_tools_package}" CACHE PATH
    "Documentation root (DATAROOTDIR/doc/${font_tools_package})")
include(GNUInstallDirs)
# Installing and packaging take what the build made and never start a build
# themselves, so that cpack run beside the tests does not rebuild under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(FONT_TOOLS_MAINTAINER "Bitmap font tools maintainers <bitmap-font-tools@example.org>" CACHE STRING
    "Maintainer of the Debian package and of its changelog entries: Name <address>")

# Whoever installs has the programs, not the source tree: the README for them,
# and the sample fonts as examples beside it.
set(installed_readme ${PROJECT_SOURCE_DIR}/packaging/README.installed.md)
set(example_fonts
    ${PROJECT_SOURCE_DIR}/samples/shnm8x16r.fnt ${PROJECT_SOURCE_DIR}/samples/shnmk16min.fnt
    ${PROJECT_SOURCE_DIR}/samples/eisu8x16.btron ${PROJECT_SOURCE_DIR}/samples/mincho16.btron)

if(WIN32)
  # A Windows user unpacks one folder: the programs, a README of their own,
  # the manual pages as HTML and the sample fonts.
  install(TARGETS ${font_tools_programs} RUNTIME DESTINATION .)
  # Kept with LF in the repository like every file; CR LF in the zip, as the
  # Windows tools that open a .txt expect, however the tree was checked out.
  configure_file(${PROJECT_SOURCE_DIR}/windows/README.txt ${CMAKE_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  install(FILES ${example_fonts} DESTINATION examples)

  find_program(FONT_TOOLS_MANDOC mandoc REQUIRED)
  mark_as_advanced(FONT_TOOLS_MANDOC)
  set(manual_html)
  foreach(program ${font_tools_programs})
    set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
    set(html ${CMAKE_BINARY_DIR}/manual/${program}.html)
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/manual
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${FONT_TOOLS_MANDOC} -DPAGE=${page} -DHTML=${html}
              -P ${PROJECT_SOURCE_DIR}/cmake/manual_html.cmake
      DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/manual_html.cmake
      COMMENT "Manual page ${program}.1 as HTML" VERBATIM)
    list(APPEND manual_html ${html})
  endforeach()
  add_custom_target(manual_html ALL DEPENDS ${manual_html})
  install(FILES ${manual_html} DESTINATION manual)
else()
  install(TARGETS ${font_tools_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped program also loses the compilers' notes, as Debian strips them.
  if(CMAKE_OBJCOPY)
    foreach(program ${font_tools_programs})
      install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
endif()")
    endforeach()
  endif()

  # Manual pages and the changelog are installed compressed, as Debian has
  # them; gzip -n keeps no name or time, so a rebuild gives the same bytes.
  find_program(FONT_TOOLS_GZIP gzip REQUIRED)
  mark_as_advanced(FONT_TOOLS_GZIP)
  set(doc_build ${PROJECT_BINARY_DIR}/installed-docs)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${doc_build}/changelog.in @ONLY)
  set(compressed "")
  set(man_pages "")
  foreach(program ${font_tools_programs} changelog)
    if(program STREQUAL changelog)
      set(source ${doc_build}/changelog.in)
      set(target ${doc_build}/changelog)
      list(APPEND compressed ${target}.gz)
    else()
      set(source ${PROJECT_SOURCE_DIR}/man/${program}.1)
      set(target ${doc_build}/${program}.1)
      list(APPEND man_pages ${target}.gz)
    endif()
    add_custom_command(OUTPUT ${target}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target}
                       COMMAND ${FONT_TOOLS_GZIP} -9nf ${target}
                       DEPENDS ${source} VERBATIM)
  endforeach()
  add_custom_target(installed_docs ALL DEPENDS ${man_pages} ${compressed})

  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${installed_readme} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
  # copyright carries the licence of every file installed, LICENSE's included.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${compressed} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${example_fonts} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

set(CPACK_PACKAGE_NAME ${font_tools_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the bitmap font tools authors")
set(CPACK_PACKAGE_CONTACT ${FONT_TOOLS_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "move Japanese bitmap fonts between FONTX2 files and BTRON system fonts")
set(CPACK_PACKAGE_DESCRIPTION
    "Console programs for Japanese bitmap fonts: cellscope and gridscope print\n\
the headers and glyphs of FONTX2 and BTRON font files, glyphgraft copies the\n\
glyphs of a FONTX2 font into a BTRON system font, glyphharvest writes\n\
FONTX2 fonts from the BTRON system fonts, and glyphport converts BDF, PCF,\n\
TrueType and other fonts into FONTX2 or BDF, or draws them as PNG sheets.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${installed_readme})
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs need the C runtime (the C++ one is linked in), and glyphport
# FreeType and zlib; dpkg-shlibdeps states them exactly where it is installed
# (dpkg-dev).
find_program(FONT_TOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(FONT_TOOLS_DPKG_SHLIBDEPS)
if(FONT_TOOLS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libfreetype6 (>= 2.10), libpng16-16 (>= 1.6), zlib1g (>= 1:1.2)")
endif()

include(CPack)
