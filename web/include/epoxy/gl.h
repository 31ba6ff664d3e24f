// The browser has no epoxy: its WebGL 2 context is OpenGL ES 3.0, whose header declares every GL
// call the renderer makes but one, glClearDepth, which ES spells with a float.
#pragma once
#include <GLES3/gl3.h>

inline void glClearDepth(double depth) { glClearDepthf(static_cast<GLfloat>(depth)); }
