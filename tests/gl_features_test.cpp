// Telling what a GL offers from its version and extension strings.
#include <gtest/gtest.h>

#include "base/gl_features.h"

namespace {

struct VersionCase {
    const char* version;
    int major, minor;
    int expected;
};

TEST(GlFeatures, VersionsAreComparedAsMajorThenMinor) {
    const VersionCase cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 3, 0, 1},
        {"1.1.0", 1, 2, 0},
        {"1.1 (4.5 Mesa as 1.1)", 1, 1, 1},
        {"1.2", 1, 2, 1},
        {"2.1 Mesa", 3, 0, 0},
        {"3.0", 3, 0, 1},
        {"10.0", 3, 0, 1},
        {"1.10", 1, 2, 1},
        {"OpenGL ES 3.0", 1, 0, 0},
        {"", 1, 0, 0},
        {"4", 1, 0, 0},
        {nullptr, 1, 0, 0},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(GlVersionAtLeast(c.version, c.major, c.minor), c.expected)
            << (c.version != nullptr ? c.version : "null") << " against " << c.major << "." << c.minor;
    }
    EXPECT_EQ(GlIsEmbedded("OpenGL ES 2.0 (WebGL 1.0)"), 1);
    EXPECT_EQ(GlIsEmbedded("4.5 Mesa"), 0);
    EXPECT_EQ(GlIsEmbedded(nullptr), 0);
}

struct ExtensionCase {
    const char* extensions;
    const char* name;
    int expected;
};

// A name must fill the whole stretch between spaces or string ends. A longer name that begins the
// same must not end the search: in the fifth case GL_EXT_framebuffer_objectX comes first and the
// exact name after it is still found. A null or empty list gives 0, and so does an empty name.
TEST(GlFeatures, ExtensionsAreFoundOnlyWhole) {
    const ExtensionCase cases[] = {
        {"GL_EXT_framebuffer_object GL_EXT_framebuffer_blit", "GL_EXT_framebuffer_blit", 1},
        {"GL_EXT_framebuffer_object GL_EXT_framebuffer_blit", "GL_EXT_framebuffer_object", 1},
        {"GL_EXT_framebuffer_object_extra", "GL_EXT_framebuffer_object", 0},
        {"GL_XEXT_framebuffer_object", "GL_EXT_framebuffer_object", 0},
        {"GL_EXT_framebuffer_objectX GL_EXT_framebuffer_object", "GL_EXT_framebuffer_object", 1},
        {"GL_WIN_swap_hint GL_EXT_bgra GL_EXT_paletted_texture", "GL_ARB_framebuffer_object", 0},
        {"", "GL_EXT_bgra", 0},
        {nullptr, "GL_EXT_bgra", 0},
        {"GL_EXT_bgra", "", 0},
    };
    for (const ExtensionCase& c : cases) {
        EXPECT_EQ(GlHasExtension(c.extensions, c.name), c.expected)
            << (c.extensions != nullptr ? c.extensions : "null") << " / " << c.name;
    }
}

}  // namespace
