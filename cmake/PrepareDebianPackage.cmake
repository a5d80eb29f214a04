# Run by CPack on the staged tree before it packs the .deb.

# Without dpkg-shlibdeps CPack would quietly make a package with no Depends at
# all, one that installs but cannot start on a machine lacking the libraries.
find_program(QUENMAR_SHLIBDEPS dpkg-shlibdeps)
if(NOT QUENMAR_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to work out the package's Depends")
endif()

# Debian ships manual pages and the changelog compressed with gzip -9n (no
# name or time stamp, so the package is reproducible).
file(GLOB_RECURSE man_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog")
foreach(page IN LISTS man_pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not compress ${page}")
  endif()
endforeach()
