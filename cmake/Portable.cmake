# The Linux program for any distribution (scripts/build-portable.sh): the
# C++ runtime and libgcc linked in, and linked against an older glibc's
# libraries in QUENMAR_PORTABLE_SYSROOT (compiled with this machine's
# headers), so that every symbol takes that glibc's version of it and the
# program runs on that glibc and every later one.
set(sysroot "${QUENMAR_PORTABLE_SYSROOT}")
# The start files and the C library from the root, ahead of the compiler's
# own search path, which names this machine's library folder.
target_link_options(quenmar-intro PRIVATE -static-libgcc -static-libstdc++
  "--sysroot=${sysroot}" "-B${sysroot}/usr/lib/x86_64-linux-gnu/"
  "-L${sysroot}/usr/lib/x86_64-linux-gnu" "-L${sysroot}/lib/x86_64-linux-gnu"
  "-Wl,-rpath-link,${sysroot}/lib/x86_64-linux-gnu:${sysroot}/usr/lib/x86_64-linux-gnu"
  # What libGL needs in turn is the user's system's, not checked here.
  -Wl,--allow-shlib-undefined)
# What this machine's C++ runtime calls that the older glibc lacks.
target_sources(quenmar-intro PRIVATE "${PROJECT_SOURCE_DIR}/cmake/portable/older_glibc.c")
# No run path names the build machine's folders.
set_target_properties(quenmar-intro PROPERTIES SKIP_BUILD_RPATH ON)
# Before glibc 2.34 dlopen lived in libdl, which SDL's static library does not name.
target_link_libraries(quenmar-intro PRIVATE dl)
