# What a user installs: the man pages, an installed tree, the Debian package.
set(install_test ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh)

list(TRANSFORM font_tools_programs PREPEND ${PROJECT_SOURCE_DIR}/man/ OUTPUT_VARIABLE man_pages)
list(TRANSFORM man_pages APPEND .1)

add_test(NAME install.man_pages_lint
         COMMAND sh ${install_test} lint ${man_pages})
string(REPLACE ";" " " programs "${font_tools_programs}")
add_test(NAME install.tree
         COMMAND sh ${install_test} install ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} "${programs}")
add_test(NAME install.debian_package
         COMMAND sh ${install_test} package ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} "${programs}")
add_test(NAME install.debian_package_lintian
         COMMAND sh ${install_test} lintian ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})

set_tests_properties(install.man_pages_lint install.tree install.debian_package install.debian_package_lintian
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
# Each writes the build tree's install manifest.
set_tests_properties(install.tree install.debian_package install.debian_package_lintian PROPERTIES
                     RESOURCE_LOCK build_tree_install)
