// Test helper: one graphics back end opened on a real window, for the pixel tests every back end shares. The
// rig owns the window, the device, a rendering context and the on-screen target (with depth), gives the tests'
// shaders in the back end's own language, and reads pixels back (rows from the top, 4 bytes RGBA). Main thread.
#pragma once

#include "kos_device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The shaders the pixel tests draw with. Vertex inputs: "POSITION" (three floats), "TEXCOORD" (two floats) and,
// per instance, "OFFSET" (two floats added to the position). The colour pixel shader draws the first four floats
// of constant buffer 0; the textured one samples texture slot 0.
enum class TestShader { ColourVertex, ColourInstancedVertex, ColourPixel, TexturedVertex, TexturedPixel };

// What a back end offers beyond plain triangle draws into targets.
struct DeviceFeatures {
    bool multisampledWindow = true; // windows draw into a multisampled target resolved at Present
    bool instancedDraws = true;     // DrawInstanced and per-instance channels
    bool lineDraws = true;          // DrawLines
    bool texturesFromPixels = true; // CreateTexture from pixels, CreateAlphaTexture, UpdateTexture
    bool depthTestSwitch = true;    // SetDepthTestEnabled turns the test on and off (else it follows the buffer)
    bool depthClipping = true;      // depth outside 0..1 is clipped (else clamped)
};

class DeviceRig {
public:
    virtual ~DeviceRig() = default;

    virtual const char* Name() const = 0;
    virtual DeviceFeatures Features() const = 0;
    // Opens the window, initialises the device and makes the context and the on-screen target; false with the
    // reason when this machine cannot (no display, no driver), which skips the test.
    virtual bool Open(int width, int height, std::string* reason) = 0;
    // Destroys the context and the device, and closes the window.
    virtual void Close() = 0;

    virtual koDevice& Device() = 0;
    virtual koRenderingContext* Context() = 0;
    virtual koRenderTarget* Screen() = 0;

    // A new shader of the device (null after a failed test expectation).
    virtual koShader* CreateShader(TestShader which) = 0;
    // Writes a file of the contents into the rig's temporary folder; removed when the rig closes.
    virtual std::wstring WriteFile(const std::string& name, const std::string& contents) = 0;
    // What the target (a window's target: its multisampled target, resolved) holds now.
    virtual std::vector<uint8_t> Read(koRenderTarget* target) = 0;
    // Presents and returns the frame the window received (window-sized, rows from the top).
    virtual std::vector<uint8_t> PresentAndReadWindow() = 0;
};

// The rigs of this build's back ends, by name, and a new rig of one of them.
std::vector<std::string> DeviceRigNames();
std::unique_ptr<DeviceRig> MakeDeviceRig(const std::string& name);
// The OpenGL back end's rig (every build has one).
std::unique_ptr<DeviceRig> MakeOpenGLDeviceRig();
