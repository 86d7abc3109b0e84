# What a user installs: the man pages, an installed tree, the Debian package.
set(install_test ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh)

list(TRANSFORM font_tools_programs PREPEND ${PROJECT_SOURCE_DIR}/man/ OUTPUT_VARIABLE man_pages)
list(TRANSFORM man_pages APPEND .1)

add_test(NAME install.man_pages_lint
         COMMAND sh ${install_test} lint ${man_pages})
add_test(NAME install.tree
         COMMAND sh ${install_test} install ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
add_test(NAME install.debian_package
         COMMAND sh ${install_test} package ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})

set_tests_properties(install.man_pages_lint install.tree install.debian_package PROPERTIES
                     SKIP_RETURN_CODE 77 TIMEOUT 120)
# Both write the build tree's install manifest.
set_tests_properties(install.tree install.debian_package PROPERTIES
                     RESOURCE_LOCK build_tree_install)
