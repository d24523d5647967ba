// JPEG and PNG files as mip-mapped, repeating RGB textures.
#pragma once

#include <GL/glew.h>

#include <string>

#include "load_failures.h"

// Makes a 2D texture (wrap GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR / GL_LINEAR) and fills it with
// the file decoded as 8-bit RGB, top row at t = 0, with a full mip chain. When the file
// cannot be decoded, prints `failureMessage` on standard output and leaves the texture
// without image, and, given `failures`, adds the path and the reason there (the system's
// error text, "is not a regular file", or the decoder's). Never returns 0; the texture is
// left bound; GL_UNPACK_ALIGNMENT is set to 1.
GLuint loadImageTexture(const char* path, const char* failureMessage,
                        LoadFailures* failures = nullptr);

// The current context's largest texture side (GL_MAX_TEXTURE_SIZE), asked of the driver the
// first time only: the demo has one context for its whole run.
int largestTextureSide();

// Why an image of `width` x `height` pixels cannot be a texture of this driver, e.g. "65535 x 1
// pixels, larger than 16384, the largest texture this OpenGL driver takes"; empty when it can.
// Asked of the image textures and of the DDS texture before either is uploaded.
std::string textureTooLarge(long long width, long long height);
