// The hardware 3D device on OpenGL 3.3 (core profile). Its context lives on
// a thread of its own, made through EGL without a window (Mesa's surfaceless
// platform where there is one, else the default display), so it is apart
// from the presenter and from any GL the presenter uses.
//
// The device draws into an off-screen 16-bit colour buffer (5-6-5 or 5-5-5,
// as its target surface) with a 16-bit depth buffer. It mirrors its target:
// the commands of a scene are recorded and run on the GL thread at the end
// of the scene; CPU changes of the target (the 2D layers) are uploaded before
// the next triangles, and a lock of the target reads the drawn pixels back
// into the target's memory first. Texture surfaces are uploaded when they are
// first drawn with and again after every change.
#pragma once
#include <memory>
#include <string>

#include "platform/ddraw.h"

namespace plat {

// An OpenGL 3.3 core context can be made here; tried once (a failure writes
// one line to stderr, and the device is then not offered).
bool glavailable();
// For tests: a context has been asked for since the start or the last glreset.
bool gltried();
// The renderer's name ("llvmpipe (...)"); empty without GL.
std::string glrenderer();
// The device on a 16-bit target surface; null without GL or on a target it
// cannot mirror.
std::unique_ptr<d3ddevice> makegldevice(ddsurface* target);
// For tests: ends the GL thread and its context, and forgets the answer of
// glavailable, so that the next question tries again, asking for that
// version (a context that cannot be made: one above what the driver has).
// Devices made before it stop drawing.
void glreset(int major = 3, int minor = 3);

}  // namespace plat
