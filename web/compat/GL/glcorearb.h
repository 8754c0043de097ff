// In the browser the GL the renderer keeps to is WebGL 2, that is OpenGL ES 3.0:
// its header declares every call and constant of the subset the renderer uses.
#pragma once
#include <GLES3/gl3.h>
