/*
 * Copies GL state into plain structs that the caller holds until it writes them back, so saves can
 * nest.
 */
#include "render/saved_state.h"

#include <GL/gl.h>

SavedTexturing SaveTexturing() {
    SavedTexturing saved = {};
    saved.enabled = glIsEnabled(GL_TEXTURE_2D);
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    saved.binding = binding;
    return saved;
}

void RestoreTexturing(const SavedTexturing& saved) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved.binding));
    // The 2D switch goes back through the shared helper, whatever texture is bound.
    RestoreCapability(GL_TEXTURE_2D, saved.enabled);
}

SavedCurrent SaveCurrent() {
    SavedCurrent saved = {};
    glGetFloatv(GL_CURRENT_COLOR, saved.colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, saved.texCoord);
    return saved;
}

void RestoreCurrent(const SavedCurrent& saved) {
    glColor4fv(saved.colour);
    // Only s and t are written; glTexCoord2fv itself sets r to 0 and q to 1.
    glTexCoord2fv(saved.texCoord);
}

void RestoreCapability(unsigned int capability, unsigned char enabled) {
    if (enabled != GL_FALSE) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}
