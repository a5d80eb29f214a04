// Answers, from Emscripten's own fixed-function emulation state, the few GL 1.1
// queries the drawing code uses to put state back and that the emulation
// leaves to WebGL, which knows none of them: whether 2D texturing is on, the
// current colour and the current texture coordinate. Setting the texture
// coordinate outside glBegin/glEnd is recorded here instead of being written
// into the emulation's vertex buffer.
//
// The page's C code calls the two empty functions below once, so that the
// linker takes in this library and what it depends on.
mergeInto(LibraryManager.library, {
  quenmar_use_gl_queries__deps: ['$quenmarGlQueries'],
  quenmar_use_gl_queries: function() {},

  // SDL's audio calls these JavaScript helpers, which nothing else takes in.
  quenmar_use_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  quenmar_use_sdl_audio_helpers: function() {},

  $quenmarGlQueries__deps: ['$GLEmulation', '$GLImmediate', 'glIsEnabled', 'glGetFloatv', 'glTexCoord2fv'],
  $quenmarGlQueries__postset: 'quenmarGlQueries.install();',
  $quenmarGlQueries: {
    texCoord: [0, 0, 0, 1],
    install: function() {
      var isEnabled = _glIsEnabled;
      _glIsEnabled = _emscripten_glIsEnabled = function(cap) {
        if (cap == 0x0DE1 /* GL_TEXTURE_2D */) {
          var unit = GLImmediate.TexEnvJIT.getActiveTexture();
          return GLImmediate.TexEnvJIT.getTexUnitType(unit) == 0x0DE1 ? 1 : 0;
        }
        return isEnabled(cap);
      };
      var getFloatv = _glGetFloatv;
      _glGetFloatv = _emscripten_glGetFloatv = function(pname, params) {
        if (pname == 0x0B00 /* GL_CURRENT_COLOR */) {
          HEAPF32.set(GLImmediate.clientColor, params >> 2);
          return;
        }
        if (pname == 0x0B03 /* GL_CURRENT_TEXTURE_COORDS */) {
          HEAPF32.set(quenmarGlQueries.texCoord, params >> 2);
          return;
        }
        getFloatv(pname, params);
      };
      var texCoord2fv = _glTexCoord2fv;
      _glTexCoord2fv = function(v) {
        if (GLImmediate.mode >= 0) {
          texCoord2fv(v);
          return;
        }
        quenmarGlQueries.texCoord[0] = HEAPF32[v >> 2];
        quenmarGlQueries.texCoord[1] = HEAPF32[(v >> 2) + 1];
      };
    },
  },
});
