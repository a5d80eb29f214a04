# Everything a desktop needs besides the program itself: the desktop entry, the
# icon in the hicolor theme, the AppStream metainfo, the manual page and the
# copyright file, all under GNUInstallDirs so that DESTDIR and
# CMAKE_INSTALL_PREFIX are honoured. CPack turns the same tree into a .deb.

set(QUENMAR_APP_ID "io.github.vorlask.QuenmarIntro")
# The date of the release named by the project version; the metainfo and the
# manual page both carry it.
set(QUENMAR_RELEASE_DATE "2026-12-22")

set(quenmar_packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(quenmar_generated_dir "${PROJECT_BINARY_DIR}/packaging")

configure_file("${quenmar_packaging_dir}/${QUENMAR_APP_ID}.metainfo.xml.in"
               "${quenmar_generated_dir}/${QUENMAR_APP_ID}.metainfo.xml" @ONLY)
configure_file("${quenmar_packaging_dir}/quenmar-intro.6.in"
               "${quenmar_generated_dir}/quenmar-intro.6" @ONLY)

install(FILES "${quenmar_packaging_dir}/${QUENMAR_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${quenmar_generated_dir}/${QUENMAR_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${quenmar_generated_dir}/quenmar-intro.6"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${quenmar_packaging_dir}/copyright" "${quenmar_packaging_dir}/changelog"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Icons. The 256-pixel picture is the master; the smaller theme sizes are
# scaled from it when ImageMagick is at hand, since a theme looks them up before
# scaling the big one itself.
set(quenmar_icon_png "${PROJECT_SOURCE_DIR}/resources/quenmar-intro-256.png")
set(quenmar_icon_svg "${PROJECT_SOURCE_DIR}/resources/quenmar-intro.svg")
set(quenmar_icon_dir "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
# What the install holds, for the checks in tests/install.
set(QUENMAR_ICON_SIZES 256)
set(QUENMAR_HAVE_SCALABLE_ICON 1)

install(FILES "${quenmar_icon_png}" DESTINATION "${quenmar_icon_dir}/256x256/apps"
        RENAME "${QUENMAR_APP_ID}.png")
install(FILES "${quenmar_icon_svg}" DESTINATION "${quenmar_icon_dir}/scalable/apps"
        RENAME "${QUENMAR_APP_ID}.svg")

find_program(QUENMAR_IMAGEMAGICK NAMES magick convert
             DOC "ImageMagick, for the smaller icon sizes (optional)")
if(QUENMAR_IMAGEMAGICK)
  set(scaled_icons "")
  foreach(size IN ITEMS 48 64 128)
    set(scaled "${quenmar_generated_dir}/icons/${size}x${size}/${QUENMAR_APP_ID}.png")
    add_custom_command(
      OUTPUT "${scaled}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${quenmar_generated_dir}/icons/${size}x${size}"
      # -strip leaves out the time stamps, so the same picture gives the same file.
      COMMAND "${QUENMAR_IMAGEMAGICK}" "${quenmar_icon_png}" -resize "${size}x${size}" -strip "PNG32:${scaled}"
      DEPENDS "${quenmar_icon_png}"
      COMMENT "Scaling the icon to ${size}x${size}"
      VERBATIM)
    list(APPEND scaled_icons "${scaled}")
    install(FILES "${scaled}" DESTINATION "${quenmar_icon_dir}/${size}x${size}/apps")
    list(APPEND QUENMAR_ICON_SIZES ${size})
  endforeach()
  add_custom_target(quenmar_icons ALL DEPENDS ${scaled_icons})
else()
  message(STATUS "ImageMagick not found: only the 256x256 icon is installed")
endif()

# The Debian package. Its Depends line is worked out by dpkg-shlibdeps from the
# libraries the program really links, so it follows the build.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quenmar-intro")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The quenmar-intro developers")
set(CPACK_PACKAGE_CONTACT "quenmar-intro developers <quenmar-intro@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demoscene intro of the Quenmar #1 disk magazine")
# The long description as Debian shows it: lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[The intro that opens issue #1 of the Quenmar disk magazine: five pages
of credits flashing over the group's logo, a pale green transition flash,
then a swarm of glowing sprites morphing around a ring of seven shapes over
a pulsing background, to a chiptune of its own.
.
It draws with OpenGL through SDL2, and can also capture the show to PNG
frames and a WAV file, or to a video file with ffmpeg.]])
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# Not "games": it is watched, not played, and Debian keeps games' programs in
# /usr/games, off many users' PATH. "video" is what it is: a real-time
# audiovisual show that also renders itself to video files.
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a libdecor plugin a Wayland compositor that leaves decorations to
# the program shows the window with no title bar.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
# Insists on dpkg-shlibdeps and compresses the manual page as Debian keeps it;
# the plain install leaves the page as it is.
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PrepareDebianPackage.cmake")
include(CPack)
