# What a user installs: the man pages, an installed tree, the Debian package.
set(install_test ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh)

add_test(NAME install.man_pages_lint
         COMMAND sh ${install_test} lint
                 ${PROJECT_SOURCE_DIR}/man/cellscope.1
                 ${PROJECT_SOURCE_DIR}/man/gridscope.1
                 ${PROJECT_SOURCE_DIR}/man/glyphgraft.1
                 ${PROJECT_SOURCE_DIR}/man/glyphharvest.1)
add_test(NAME install.tree
         COMMAND sh ${install_test} install ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
add_test(NAME install.debian_package
         COMMAND sh ${install_test} package ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})

set_tests_properties(install.man_pages_lint install.tree install.debian_package PROPERTIES
                     SKIP_RETURN_CODE 77 TIMEOUT 120)
# Both write the build tree's install manifest.
set_tests_properties(install.tree install.debian_package PROPERTIES
                     RESOURCE_LOCK build_tree_install)
