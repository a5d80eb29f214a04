#include "platform/desktop/back_buffer_picture.h"

#include <GL/gl.h>
#include <SDL.h>

namespace {

struct BackBufferPictureState {
    SDL_Window* window;  // the display's, whose back buffer holds the picture when it is large enough
    SDL_GLContext context;
    SDL_Window* hidden;  // of the picture's size, where the show draws; null for the capture's window
    SDL_Window* drawingInto;
    GLuint texture;
    int32_t textureWidth;
    int32_t textureHeight;
    int32_t width;
    int32_t height;
};

BackBufferPictureState picture = {};

void DrawInto(SDL_Window* window) {
    if (picture.drawingInto == window) return;
    if (SDL_GL_MakeCurrent(window, picture.context) == 0) picture.drawingInto = window;
    // Whatever the surface draws into is where the picture is read from.
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
}

}  // namespace

int32_t PowerOfTwoAtLeast(int32_t size) {
    int32_t power = 1;
    while (power < size && power < (1 << 30)) power *= 2;
    return power;
}

unsigned MakeBorderedTexture(int32_t width, int32_t height, int32_t* textureWidth, int32_t* textureHeight) {
    const GLsizei w = PowerOfTwoAtLeast(width + 2);
    const GLsizei h = PowerOfTwoAtLeast(height + 2);
    // The proxy says whether the GL could hold it, without making it.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    GLint made = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made);
    if (made == 0) return 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // RGB: the alpha the window gets is 1, whatever the picture's carries.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    // The border texels keep every sample inside the texture; the wrap never matters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    *textureWidth = w;
    *textureHeight = h;
    return name;
}

void CopyIntoBorderedTexture(unsigned texture, int32_t width, int32_t height) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint w = width, h = height;
    // {texel x, texel y, from x, from y, width, height}: the picture, its four
    // edges, its four corners.
    const GLint copies[9][6] = {
        {1, 1, 0, 0, w, h},
        {0, 1, 0, 0, 1, h}, {w + 1, 1, w - 1, 0, 1, h}, {1, 0, 0, 0, w, 1}, {1, h + 1, 0, h - 1, w, 1},
        {0, 0, 0, 0, 1, 1}, {w + 1, 0, w - 1, 0, 1, 1}, {0, h + 1, 0, h - 1, 1, 1}, {w + 1, h + 1, w - 1, h - 1, 1, 1},
    };
    for (const auto& c : copies) glCopyTexSubImage2D(GL_TEXTURE_2D, 0, c[0], c[1], c[2], c[3], c[4], c[5]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

int OpenBackBufferPicture(int32_t width, int32_t height) {
    CloseBackBufferPicture();
    picture.window = SDL_GL_GetCurrentWindow();
    picture.context = SDL_GL_GetCurrentContext();
    if (picture.window == nullptr || picture.context == nullptr) {
        picture = {};
        SDL_SetError("no current GL context for the show's picture");
        return 1;
    }
    picture.width = width;
    picture.height = height;
    picture.texture = MakeBorderedTexture(width, height, &picture.textureWidth, &picture.textureHeight);
    if (picture.texture == 0) {
        picture = {};
        SDL_SetError("the GL cannot hold a texture of %dx%d", static_cast<int>(width), static_cast<int>(height));
        return 1;
    }
    // Made with the attributes the display's window was made with, which SDL
    // keeps. A window of the picture's own size that can never change it (the
    // capture's) draws the picture itself.
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(picture.window, &drawableWidth, &drawableHeight);
    const Uint32 changing = SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (drawableWidth != width || drawableHeight != height || (SDL_GetWindowFlags(picture.window) & changing) != 0) {
        picture.hidden = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (picture.hidden == nullptr) {
            glDeleteTextures(1, &picture.texture);
            picture = {};
            return 1;
        }
    }
    picture.drawingInto = nullptr;
    SelectBackBufferDrawable();
    return 0;
}

int BackBufferPictureOpen() { return picture.texture != 0; }

void SelectBackBufferDrawable() {
    if (picture.texture == 0) return;
    DrawInto(picture.hidden != nullptr ? picture.hidden : picture.window);
}

void ReadBackBufferPicture(uint8_t* pixels) {
    if (picture.texture == 0 || pixels == nullptr) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

BackBufferTexture TakeBackBufferPicture(SDL_Window* window) {
    if (picture.texture == 0) return {};
    CopyIntoBorderedTexture(picture.texture, picture.width, picture.height);
    DrawInto(window);
    return {picture.texture, picture.textureWidth, picture.textureHeight, picture.width, picture.height};
}

void CloseBackBufferPicture() {
    if (picture.window != nullptr && picture.context != nullptr) DrawInto(picture.window);
    if (picture.texture != 0) glDeleteTextures(1, &picture.texture);
    if (picture.hidden != nullptr) SDL_DestroyWindow(picture.hidden);
    picture = {};
}
