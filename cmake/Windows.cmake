# The Windows build (mingw-w64, see scripts/build-windows.sh): how a Windows
# program is made. What differs from POSIX is in the platform's win32/ folder.
enable_language(RC)

# What the resource script says about the program comes from the project's own
# data: the name and developer from the AppStream metainfo, the version and
# description from project().
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/packaging/io.github.vorlask.QuenmarIntro.metainfo.xml.in" metainfo)
string(REGEX MATCH "<name>([^<]*)</name>" _ "${metainfo}")
set(QUENMAR_RC_NAME "${CMAKE_MATCH_1}")
string(REGEX MATCH "<developer_name>([^<]*)</developer_name>" _ "${metainfo}")
set(QUENMAR_RC_DEVELOPER "${CMAKE_MATCH_1}")
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" copyright_line REGEX "^Copyright")
set(QUENMAR_RC_COPYRIGHT "${copyright_line}")

set(windows_generated "${CMAKE_CURRENT_BINARY_DIR}/generated/windows")
set(QUENMAR_RC_ICON "${windows_generated}/quenmar-intro.ico")
set(QUENMAR_RC_MANIFEST "${windows_generated}/quenmar-intro.manifest")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT "${QUENMAR_RC_ICON}"
  COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows/png_to_ico.py"
          "${CMAKE_CURRENT_SOURCE_DIR}/resources/quenmar-intro-256.png" "${QUENMAR_RC_ICON}"
  DEPENDS resources/quenmar-intro-256.png cmake/windows/png_to_ico.py
  COMMENT "Making the Windows icon"
  VERBATIM)
configure_file(cmake/windows/quenmar-intro.manifest.in "${QUENMAR_RC_MANIFEST}" @ONLY)
configure_file(cmake/windows/quenmar-intro.rc.in "${windows_generated}/quenmar-intro.rc" @ONLY)
set_source_files_properties("${windows_generated}/quenmar-intro.rc" PROPERTIES
  OBJECT_DEPENDS "${QUENMAR_RC_ICON};${QUENMAR_RC_MANIFEST}")
add_custom_target(quenmar_windows_icon DEPENDS "${QUENMAR_RC_ICON}")

# A Windows program of the intro: GUI subsystem (no console window opens),
# everything linked in statically so that only system DLLs are imported,
# stripped, with the icon, the version information and the manifest.
function(quenmar_windows_program target)
  target_sources(${target} PRIVATE "${windows_generated}/quenmar-intro.rc")
  add_dependencies(${target} quenmar_windows_icon)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  # SDL's WinMain turns the command line (UTF-16) into UTF-8 arguments for
  # SDL_main (platform/win32/sdl_main.cpp), which runs main under this name.
  target_link_libraries(${target} PRIVATE SDL2::SDL2main)
  set_property(SOURCE "${PROJECT_SOURCE_DIR}/app/main.cpp" APPEND PROPERTY COMPILE_DEFINITIONS main=QuenmarMain)
  target_link_options(${target} PRIVATE -Wl,-u,SDL_main)  # taken from the library before SDL's WinMain asks
  # No link time in the PE header, so that the same sources make the same .exe.
  target_link_options(${target} PRIVATE -static -s -Wl,--gc-sections -Wl,--no-insert-timestamp)
endfunction()

# A test program: a console program, linked statically so that wine finds
# every library in it.
function(quenmar_windows_test_program target)
  target_link_options(${target} PRIVATE -static)
endfunction()
