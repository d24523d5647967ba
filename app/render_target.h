// The framebuffer the frame is drawn into. The demo asks for a window with four samples per
// pixel; a system whose windows cannot have them (a virtual X server may offer no
// multisampled visual at all) gets a four-sample framebuffer of the demo's own instead, which
// is resolved into the window before every swap. The picture is antialiased either way.
// Frames that no window shows (headless, and a video's) are drawn off-screen at a size of
// their own and resolved into a single-sample framebuffer, where they are read back.
#pragma once

#include <GL/glew.h>

#include <string>

// Samples per pixel the demo draws with.
constexpr int frameSamples = 4;

struct FrameTarget {
  GLuint framebuffer = 0;  // where frames draw; 0: the window's own, which has the samples
  GLuint colourBuffer = 0;
  GLuint depthBuffer = 0;
  // Where a frame ends up, resolved: 0 for the window's back buffer; off-screen, a
  // single-sample RGBA8 framebuffer (the same as `framebuffer` when drawn with no samples).
  GLuint outputFramebuffer = 0;
  GLuint outputColour = 0;
  int width = 0;
  int height = 0;
  int windowSamples = 0;  // the window's own samples per pixel
};

// Reads the window's samples per pixel (GL_SAMPLES of the default framebuffer). With fewer
// than `samples`, makes a framebuffer of `width` x `height` pixels with that many samples, a
// colour buffer of the window's format and a depth buffer; otherwise leaves `target` at the
// window. False when the framebuffer cannot be completed. Needs the window's context current.
bool createFrameTarget(FrameTarget& target, int width, int height, int samples = frameSamples);

// Makes an off-screen target of `width` x `height` pixels: the frame drawn with `samples`
// samples per pixel (0: straight into the output) and resolved into a single-sample RGBA8
// framebuffer, `outputFramebuffer`. False when a framebuffer cannot be completed. Needs a
// current context, which need not have a window.
bool createOffscreenFrameTarget(FrameTarget& target, int width, int height, int samples);

// Resolves the frame into the window's back buffer, or off-screen into the output framebuffer (a blit that averages each pixel's
// samples), ready to be swapped. Makes no GL call when the target is the window.
void resolveFrameTarget(const FrameTarget& target);

// The samples per pixel the frame is drawn with: the window's, or those the driver gave the
// stand-in (at least the number asked for).
int frameTargetSamples(const FrameTarget& target);

// Deletes what createFrameTarget made, if anything, and leaves `target` at the window.
void releaseFrameTarget(FrameTarget& target);

// Why a frame of `width` x `height` pixels is larger than the current context's driver can
// draw (GL_MAX_VIEWPORT_DIMS, GL_MAX_RENDERBUFFER_SIZE), as one line ending in the advice to
// give a smaller `option` (e.g. "--windowed"); empty when it is not.
std::string frameTooLargeToDraw(int width, int height, const char* option);
