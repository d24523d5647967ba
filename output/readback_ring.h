// A ring of pixel-pack buffers that reads frames back without waiting on the frame being
// drawn: frame n is read into slot n % depth and handed to the video's writer depth frames
// later, when its read is long done.
#pragma once

#include <GL/glew.h>

#include <cstddef>

#include "video_encoder.h"

// Pixel-pack buffers in the ring.
constexpr int readbackRingDepth = 3;

// Frames read back into pixel-pack buffers, each with the fence that says its read is done.
struct ReadbackRing {
  GLuint buffers[readbackRingDepth] = {};
  GLsync fences[readbackRingDepth] = {};
  std::size_t bytes = 0;  // one frame, RGBA
};

// Makes the ring's buffers for frames of `width` x `height` RGBA pixels.
void createReadbackRing(ReadbackRing& ring, int width, int height);

// Deletes the buffers and any fence left; the ring is empty after it.
void releaseReadbackRing(ReadbackRing& ring);

// Starts reading `framebuffer`'s first colour attachment, `width` x `height` pixels, into the
// ring's `slot`, and fences the read.
void startReadback(ReadbackRing& ring, int slot, GLuint framebuffer, int width, int height);

// Waits for the read in `slot`, then copies it into a buffer of the writer's and queues it.
// False when the writer has failed or the wait did.
bool finishReadback(ReadbackRing& ring, int slot, VideoOutput& output);

// After `drawn` frames: hands the frames still in the ring to the writer, oldest first (when
// `handOn`, and until one fails), or drops them. False when one could not be handed on.
bool drainReadbackRing(ReadbackRing& ring, long drawn, bool handOn, VideoOutput& output);
