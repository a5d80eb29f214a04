# Checks of the install tree, the desktop files, the manual page and the Debian
# package, run on the finished build by tests/install/check_install.sh.
list(SORT QUENMAR_ICON_SIZES COMPARE NATURAL)
string(REPLACE ";" " " quenmar_icon_size_words "${QUENMAR_ICON_SIZES}")
# Each check with its label, side by side: building the package takes the longest.
foreach(check_and_label IN ITEMS tree:install desktop:install metainfo:install manpage:install program:install
                                 deb:install-slow)
  string(REPLACE ":" ";" check_and_label "${check_and_label}")
  list(GET check_and_label 0 check)
  list(GET check_and_label 1 label)
  add_test(NAME install_${check}
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.sh" ${check}
                   "${PROJECT_BINARY_DIR}" "${PROJECT_VERSION}"
                   "${quenmar_icon_size_words}" "${QUENMAR_HAVE_SCALABLE_ICON}")
  # Every install rewrites the build's install_manifest.txt, so they take turns.
  set_tests_properties(install_${check} PROPERTIES
    LABELS ${label} TIMEOUT 180 RESOURCE_LOCK quenmar_install_manifest)
endforeach()
