// What a GL offers, told by its version and extension strings (glGetString's)
// rather than by its entry points: some drivers hand out an entry point for
// any name they are asked, supported or not.
#pragma once

// 1 when `version` ("major.minor[.release][ vendor text]") is major.minor or
// later; 0 for a null or unreadable string.
int GlVersionAtLeast(const char* version, int major, int minor);

// 1 when `extensions`, names separated by spaces, holds `name` whole (not as
// the start of a longer name); 0 for a null string.
int GlHasExtension(const char* extensions, const char* name);

// 1 for OpenGL ES's version string ("OpenGL ES 2.0 ...", as WebGL's): its
// versions count differently, and every one has what OpenGL 1.2 added for
// textures (edge clamping).
int GlIsEmbedded(const char* version);
