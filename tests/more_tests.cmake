# Checks of the install tree, the desktop files, the manual page and the Debian
# package, run on the finished build by tests/install/check_install.sh.
list(SORT QUENMAR_ICON_SIZES COMPARE NATURAL)
string(REPLACE ";" " " quenmar_icon_size_words "${QUENMAR_ICON_SIZES}")
foreach(check IN ITEMS tree desktop metainfo manpage program deb)
  add_test(NAME install_${check}
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.sh" ${check}
                   "${PROJECT_BINARY_DIR}" "${PROJECT_VERSION}"
                   "${quenmar_icon_size_words}" "${QUENMAR_HAVE_SCALABLE_ICON}")
  # Every install rewrites the build's install_manifest.txt, so they take turns.
  set_tests_properties(install_${check} PROPERTIES
    LABELS install TIMEOUT 180 RESOURCE_LOCK quenmar_install_manifest)
endforeach()
# Building the package takes the longest of them.
set_tests_properties(install_deb PROPERTIES LABELS install-slow)
