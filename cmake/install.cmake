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

if(WIN32)
  # A Windows user unpacks one folder: the programs with the README beside them.
  install(TARGETS ${font_tools_programs} RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
else()
  install(TARGETS ${font_tools_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(TRANSFORM font_tools_programs PREPEND ${PROJECT_SOURCE_DIR}/man/ OUTPUT_VARIABLE man_pages)
  list(TRANSFORM man_pages APPEND .1)
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME ${font_tools_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the bitmap font tools authors")
set(CPACK_PACKAGE_CONTACT "Bitmap font tools maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "move Japanese bitmap fonts between FONTX2 files and BTRON system fonts")
set(CPACK_PACKAGE_DESCRIPTION
    "Four console programs for Japanese bitmap fonts: cellscope and gridscope print\n\
the headers and glyphs of FONTX2 and BTRON font files, glyphgraft copies the\n\
glyphs of a FONTX2 font into a BTRON system font, and glyphharvest writes\n\
FONTX2 fonts from the BTRON system fonts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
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
# The programs need only the C runtime (the C++ one is linked in);
# dpkg-shlibdeps states its version exactly where it is installed (dpkg-dev).
find_program(FONT_TOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(FONT_TOOLS_DPKG_SHLIBDEPS)
if(FONT_TOOLS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()

include(CPack)
