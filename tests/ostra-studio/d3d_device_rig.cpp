// The Direct3D 11 and 10 back ends' rigs for the shared pixel tests (and the list of the Windows build's rigs): a plain
// Win32 window, HLSL shaders compiled with D3DCompile into the compiled files the back ends load, pixels read through
// staging textures, and the window's frame read back through GDI after Present.
#include "device_rig.h"
#include "kos_d3d10_device.h"
#include "kos_d3d11_device.h"
#include "kos_window.h"

#include <windows.h>

#include <d3dcompiler.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Written for the shader compiler Wine carries: no user functions, no ternary operator.
constexpr const char* kColourVertex = R"(
float4 main(float3 position : POSITION) : SV_Position { return float4(position, 1.0); }
)";
constexpr const char* kColourInstancedVertex = R"(
float4 main(float3 position : POSITION, float2 offset : OFFSET) : SV_Position {
    return float4(position.xy + offset, position.z, 1.0);
}
)";
constexpr const char* kColourPixel = R"(
cbuffer Material : register(b0) { float4 color; };
float4 main(float4 position : SV_Position) : SV_Target { return color; }
)";
constexpr const char* kTexturedVertex = R"(
struct Output { float4 position : SV_Position; float2 uv : TEXCOORD0; };
Output main(float3 position : POSITION, float2 texCoord : TEXCOORD) {
    Output output;
    output.position = float4(position, 1.0);
    output.uv = texCoord;
    return output;
}
)";
constexpr const char* kTexturedPixel = R"(
Texture2D image : register(t0);
SamplerState imageSampler : register(s0);
float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return image.Sample(imageSampler, uv); }
)";

// A window of the Windows platform around a plain Win32 window: the devices need only its handle, its client
// size and whether it is shown.
class Win32TestWindow : public koWindow {
public:
    Win32TestWindow(int width, int height) : koWindow(kPlatformWindows) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KOS_DEVICE_TEST_WINDOW";
        RegisterClassW(&windowClass); // a repeated registration fails harmlessly
        // Frameless, so that the client area has exactly the size asked (a captioned window has a minimum width).
        handle = CreateWindowExW(0, windowClass.lpszClassName, L"device test", WS_POPUP, 0, 0, width, height, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
        if (handle != nullptr) {
            ShowWindow(handle, SW_SHOW);
            UpdateWindow(handle);
            state = koWindowState::Visible;
            style = koWindowStyle::Windowed;
            Pump();
        }
    }
    ~Win32TestWindow() override {
        if (handle != nullptr) {
            DestroyWindow(handle);
        }
    }

    bool IsOpenWindow() const { return handle != nullptr; }
    void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    int GetWidth() const override { return ClientRect().right; }
    int GetHeight() const override { return ClientRect().bottom; }
    bool IsVisible() const override { return handle != nullptr && IsWindowVisible(handle) && !IsIconic(handle); }
    void* GetNativeHandle() const override { return handle; }

private:
    RECT ClientRect() const {
        RECT client = {};
        if (handle != nullptr) {
            GetClientRect(handle, &client);
        }
        return client;
    }

    HWND handle = nullptr;
};

// What the rigs of both APIs share; Api is the device class.
template <typename Api> class D3DDeviceRig : public DeviceRig {
public:
    ~D3DDeviceRig() override { Close(); }

    bool Open(int width, int height, std::string* reason) override {
        window = std::make_unique<Win32TestWindow>(width, height);
        if (!window->IsOpenWindow()) {
            *reason = "no window";
            return false;
        }
        device.SetVerticalSync(false);
        if (device.InitializeDevice() != 0) {
            *reason = std::string(Name()) + " device not available";
            return false;
        }
        EXPECT_EQ(device.CreateRenderingContext(&context, window.get()), 0);
        EXPECT_EQ(device.CreateOnScreenRenderTarget(&screen, context, true), 0);
        EXPECT_EQ(device.SetRenderTarget(screen, 0), 0);
        return screen != nullptr;
    }

    void Close() override {
        if (context != nullptr) {
            EXPECT_EQ(device.DestroyRenderingContext(&context), 0);
        }
        device.DestroyDevice();
        for (const std::filesystem::path& file : files) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
        files.clear();
        window.reset();
    }

    koDevice& Device() override { return device; }
    koRenderingContext* Context() override { return context; }
    koRenderTarget* Screen() override { return screen; }

    koShader* CreateShader(TestShader which) override {
        static const struct {
            const char* source;
            bool vertex;
        } kShaders[] = {{kColourVertex, true},
                        {kColourInstancedVertex, true},
                        {kColourPixel, false},
                        {kTexturedVertex, true},
                        {kTexturedPixel, false}};
        const auto& shader = kShaders[static_cast<int>(which)];
        ID3DBlob* code = nullptr;
        ID3DBlob* messages = nullptr;
        const HRESULT result = D3DCompile(shader.source, std::strlen(shader.source), "test.fx", nullptr, nullptr,
                                          "main", shader.vertex ? "vs_4_0" : "ps_4_0", 0, 0, &code, &messages);
        const std::string log =
            messages != nullptr
                ? std::string(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize())
                : "";
        if (messages != nullptr) {
            messages->Release();
        }
        EXPECT_TRUE(SUCCEEDED(result) && code != nullptr) << log;
        if (code == nullptr) {
            return nullptr;
        }
        const std::wstring compiled =
            WriteFile("shader" + std::to_string(files.size()) + ".fx.compiled",
                      std::string(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize()));
        code->Release();
        koShader* created = nullptr;
        EXPECT_EQ(shader.vertex ? device.CreateVertexShader(&created, L"test.fx", compiled.c_str(), "main", false)
                                : device.CreatePixelShader(&created, L"test.fx", compiled.c_str(), "main", false),
                  0);
        return created;
    }

    std::wstring WriteFile(const std::string& name, const std::string& contents) override {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("kos_d3d_" + std::to_string(GetCurrentProcessId()) + "_" + name);
        std::ofstream(path, std::ios::binary) << contents;
        files.push_back(path);
        return path.wstring();
    }

    // The runtime presents on a thread of its own, so the screen is read until the frame has changed (or for at
    // most five seconds, for a frame that looks like the one before).
    std::vector<uint8_t> PresentAndReadWindow() override {
        const std::vector<uint8_t> before = ReadScreen();
        EXPECT_EQ(device.Present(), 0);
        // The frame counts once the screen has changed and then holds still for a read: under load the screen can
        // show a passing picture (the window's blank background) before the presented frame.
        std::vector<uint8_t> after = ReadScreen();
        std::vector<uint8_t> last;
        for (int attempt = 0; attempt < 100 && (after == before || after != last); ++attempt) {
            if (attempt % 20 == 19 && after == before) {
                // Under Wine a window's first presented frame can fail to reach the screen: the same frame is
                // presented again, as the next frame of a game would show it.
                EXPECT_EQ(device.Present(), 0);
            }
            Sleep(50);
            window->Pump();
            last = std::move(after);
            after = ReadScreen();
        }
        return after;
    }

protected:
    // The screen's copy of the window's client area (the frame is presented by the driver, not drawn through GDI),
    // rows from the top, RGBA.
    std::vector<uint8_t> ReadScreen() {
        const int width = screen->width;
        const int height = screen->height;
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
        POINT origin = {0, 0};
        ClientToScreen(static_cast<HWND>(window->GetNativeHandle()), &origin);
        HDC screenDc = GetDC(nullptr);
        HDC memoryDc = CreateCompatibleDC(screenDc);
        HBITMAP bitmap = CreateCompatibleBitmap(screenDc, width, height);
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        BitBlt(memoryDc, 0, 0, width, height, screenDc, origin.x, origin.y, SRCCOPY);
        SelectObject(memoryDc, previous);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        GetDIBits(memoryDc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
        DeleteObject(bitmap);
        DeleteDC(memoryDc);
        ReleaseDC(nullptr, screenDc);
        for (size_t i = 0; i < pixels.size(); i += 4) { // BGRX to RGBA
            std::swap(pixels[i], pixels[i + 2]);
            pixels[i + 3] = 255;
        }
        return pixels;
    }

    Api device;
    std::unique_ptr<Win32TestWindow> window;
    koRenderingContext* context = nullptr;
    koRenderTarget* screen = nullptr;
    std::vector<std::filesystem::path> files;
};

class D3D11DeviceRig : public D3DDeviceRig<koD3D11Device> {
public:
    const char* Name() const override { return "D3D11"; }
    DeviceFeatures Features() const override { return {}; }
    std::vector<uint8_t> Read(koRenderTarget* target) override {
        std::vector<uint8_t> pixels(static_cast<size_t>(target->width * target->height * 4));
        EXPECT_EQ(device.ReadRenderTarget(target, pixels.data()), 0);
        return pixels;
    }
};

// Direct3D 10 reads nothing back itself: the root target's colour goes through a staging texture here.
class D3D10DeviceRig : public D3DDeviceRig<koD3D10Device> {
public:
    const char* Name() const override { return "D3D10"; }
    DeviceFeatures Features() const override {
        DeviceFeatures features;
        features.multisampledWindow = false;
        features.instancedDraws = false;
        features.lineDraws = false;
        features.texturesFromPixels = false;
        features.depthTestSwitch = false;
        features.depthClipping = false;
        return features;
    }
    std::vector<uint8_t> Read(koRenderTarget* target) override {
        std::vector<uint8_t> pixels(static_cast<size_t>(target->width * target->height * 4));
        auto* root = static_cast<koD3D10RenderTarget*>(target->GetRoot());
        ID3D10Device* d3d = device.GetD3DDevice();
        ID3D10Resource* resource = nullptr;
        root->renderTargetView->GetResource(&resource);
        ID3D10Texture2D* texture = nullptr;
        resource->QueryInterface(__uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&texture));
        resource->Release();
        D3D10_TEXTURE2D_DESC description = {};
        texture->GetDesc(&description);
        description.Usage = D3D10_USAGE_STAGING;
        description.BindFlags = 0;
        description.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        description.MiscFlags = 0;
        ID3D10Texture2D* staging = nullptr;
        EXPECT_TRUE(SUCCEEDED(d3d->CreateTexture2D(&description, nullptr, &staging)));
        d3d->CopyResource(staging, texture);
        D3D10_MAPPED_TEXTURE2D mapped = {};
        if (SUCCEEDED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) {
            for (int32_t row = 0; row < target->height; ++row) {
                std::memcpy(pixels.data() + static_cast<size_t>(row) * target->width * 4,
                            static_cast<const uint8_t*>(mapped.pData) +
                                static_cast<size_t>(row + target->y) * mapped.RowPitch +
                                static_cast<size_t>(target->x) * 4,
                            static_cast<size_t>(target->width) * 4);
            }
            staging->Unmap(0);
        }
        staging->Release();
        texture->Release();
        return pixels;
    }
};

} // namespace

std::vector<std::string> DeviceRigNames() {
    return {"D3D11", "D3D10", "OpenGL"};
}

std::unique_ptr<DeviceRig> MakeDeviceRig(const std::string& name) {
    if (name == "D3D10") {
        return std::make_unique<D3D10DeviceRig>();
    }
    if (name == "OpenGL") {
        return MakeOpenGLDeviceRig();
    }
    return std::make_unique<D3D11DeviceRig>();
}
