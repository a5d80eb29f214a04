# The web build (Emscripten): SDL2 and the libraries come from the prefixes that
# scripts/build-web.sh builds; GL and gluPerspective are Emscripten's own
# fixed-function emulation, linked in by flags rather than by libraries.
find_package(SDL2 CONFIG REQUIRED)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()

add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sLEGACY_GL_EMULATION=1)
add_library(OpenGL::GLU INTERFACE IMPORTED)

