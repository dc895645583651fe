// The OpenGL back end, first half: the live GL context and its one-time state, rendering contexts with their
// multisampled targets, render targets, binding, clearing, reading back and presenting. Main thread only.
//
// Sections: surface context | device and contexts | render targets | binding, clearing, presenting
#include "kos_opengl_device.h"

#include "kos_error_system.h"
#include "kos_opengl_api.h"
#include "kos_window.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kSurfaceContextSourceFile = "kos_opengl_surface_context";

// The three values must form a legal combination even though targets are allocated without data:
// glTexImage2D rejects a depth internal format paired with a colour pixel format.
struct TargetFormat {
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
};

// Render-target formats 0..3: RGBA8, RGBA32F, depth, R32F.
constexpr TargetFormat kTargetFormats[] = {
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
    {GL_R32F, GL_RED, GL_FLOAT},
};

// The colour storage of a target of the format: the 8-bit targets a window shows hold their colours sRGB-encoded.
GLenum ColorStorage(int32_t format, bool srgb) {
    // The srgb flag changes format 0 alone. A float target keeps its linear storage even with the
    // flag set, while GL_SRGB8_ALPHA8 still goes with the RGBA and unsigned byte pair of the
    // table's first entry.
    return (srgb && format == koRenderTarget::kFormatRgba8) ? GL_SRGB8_ALPHA8 : kTargetFormats[format].internalFormat;
}

// Source and destination factors of colour, then of alpha, for each blend mode (koDevice::kBlend...).
constexpr GLenum kBlendFactors[][4] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
};

// The cast is unchecked, so the target must already be known to belong to this back end; public
// entry points establish that with Mismatch.
koOpenGLRenderTarget* AsGL(koRenderTarget* target) {
    return static_cast<koOpenGLRenderTarget*>(target);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Surface context
// ---------------------------------------------------------------------------------------------------------------

// The window owns its GL context; releasing it here only gives up this object's claim on it.
int koOpenGLSurfaceContext::DestroyContext() {
    ownsContext = false;
    return 0;
}

// Moves the claim rather than copying it, so that two contexts do not both count as the live one.
// A target with a non-zero secondary is refused and the claim stays here. DestroyRenderingContext
// picks its heir by the same test.
int koOpenGLSurfaceContext::TransferContext(koOpenGLVirtualContext* target) {
    if (target == nullptr || target->secondary != 0) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kIncompatibleObject, __LINE__, this,
                                                       kSurfaceContextSourceFile);
    }
    target->ownsContext = ownsContext;
    ownsContext = false;
    return 0;
}

// Fullscreen is the window's desktop-fullscreen style: the display mode is never changed. Other modes: nothing.
int koOpenGLSurfaceContext::SetContextMode(int32_t mode) {
    if (window != nullptr && (mode == kModeWindowed || mode == kModeFullscreen)) {
        window->SetWindowStyle(mode == kModeFullscreen ? koWindowStyle::Fullscreen : koWindowStyle::Windowed);
    }
    return 0;
}

// The argument merely says whether anything is to be made current; the surface used is this
// object's own. A null argument succeeds and leaves the current GL context as it was.
int koOpenGLSurfaceContext::SetContext(koOpenGLVirtualContext* context) {
    if (context == nullptr) {
        return 0;
    }
    const bool current = surface.makeCurrent != nullptr && surface.makeCurrent(surface.window);
    return koErrorSystem::GetInstance().RaiseError(current ? koResult::kSuccess : koResult::kContextCurrentFailed,
                                                   __LINE__, this, kSurfaceContextSourceFile);
}

int koOpenGLSurfaceContext::Present() {
    if (surface.swapBuffers != nullptr) {
        surface.swapBuffers(surface.window);
    }
    return 0;
}

// Without a size callback the result is 0 by 0. Callers have to handle zero themselves: target
// creation raises it to 1, while ResizeContextTargets skips the resize.
void koOpenGLSurfaceContext::GetDrawableSize(int32_t* width, int32_t* height) const {
    int w = 0;
    int h = 0;
    if (surface.getDrawableSize != nullptr) {
        surface.getDrawableSize(surface.window, &w, &h);
    }
    *width = w;
    *height = h;
}

// ---------------------------------------------------------------------------------------------------------------
// Device and contexts
// ---------------------------------------------------------------------------------------------------------------

int koOpenGLDevice::InitializeDevice() {
    // No GL call is made here, because there may be no GL context yet. The GL state waits for
    // SetUpLiveContext, which runs when a rendering context takes the claim; creating one is
    // refused until this flag is set.
    initialized = true;
    return InitializeTextureSlots(kTextureSlotCount);
}

int koOpenGLDevice::DestroyDevice() {
    ReleaseLiveContextObjects();
    initialized = false;
    return koResult::kSuccess;
}

// The names are deleted while a live context is recorded and set up; otherwise they are just
// forgotten. Clearing liveContextReady makes the methods that test it refuse GL work, and lets the
// next claim run the setup again.
void koOpenGLDevice::ReleaseLiveContextObjects() {
    if (liveContext != nullptr && liveContextReady) {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteSamplers(1, &sampler);
    }
    vertexArray = 0;
    sampler = 0;
    liveContextReady = false;
}

// Searches afresh instead of trusting the stored pointer, so it has to run after a claim moves or
// a context is removed. With no claim left, liveContext ends up null, which tells
// CreateRenderingContext that the next context must take it.
koOpenGLVirtualContext* koOpenGLDevice::FindLiveContext() {
    liveContext = nullptr;
    for (int32_t i = 0; i < renderingContexts.GetCount(); ++i) {
        auto* context = static_cast<koOpenGLVirtualContext*>(renderingContexts[i]);
        if (context->ownsContext) {
            liveContext = context;
            break;
        }
    }
    return liveContext;
}

// The state every draw relies on, set once per GL context: Direct3D's clip space and window origin, the one
// vertex-array object, the sampler on every texture unit, blending in the recorded mode (alpha at first), depth
// compare less, and sRGB encoding on writes into sRGB targets: the shaders work in linear values, so blending and
// the multisample resolve stay linear and the window receives the palette's sRGB colours.
int koOpenGLDevice::SetUpLiveContext() {
    if (!koOpenGLEntryPointsLoaded()) {
        return Raise(koResult::kContextCreationFailed, kSourceFile, "the OpenGL entry points are not loaded");
    }
    // The version is compared as major times ten plus minor, so 4.3 is 43.
    if (koOpenGLVersion() < 43) {
        return Raise(koResult::kContextCreationFailed, kSourceFile, "OpenGL 4.3 core profile is required");
    }
    // Clip control became core in OpenGL 4.5. A 4.3 or 4.4 context passes if it offers the
    // extension; without it the top-left origin that viewports, read-back and Present count on
    // cannot be had.
    if (koOpenGLVersion() < 45 && !koHasOpenGLExtension("GL_ARB_clip_control")) {
        return Raise(koResult::kNotSupported, kSourceFile, "OpenGL clip control is required");
    }
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // A core profile refuses to draw without a bound vertex-array object, so this one stays bound.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    // Vertex binding 1 advances once per instance instead of once per vertex, so data bound there
    // is per-instance data.
    glVertexBindingDivisor(1, 1);
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // A bound sampler object overrides the filter and wrap settings stored in the texture on that
    // unit. Textures drawn through these units therefore repeat in S and T, whatever their own
    // parameters say.
    for (int32_t unit = 0; unit < kTextureSlotCount; ++unit) {
        glBindSampler(static_cast<GLuint>(unit), sampler);
    }
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    // Uses the recorded mode, so a blend mode chosen before there was a GL context takes effect
    // now.
    ApplyBlendMode();
    glDepthFunc(GL_LESS);
    // Rows read back are packed without padding, so a read of w by h RGBA pixels fills exactly w *
    // h * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The new vertex array has no attribute enabled, so the recorded set must start empty to match
    // it.
    enabledAttributes = 0;
    activeTextureUnit = 0;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    sampleCount = 1;
    // Halves the preferred count until the driver supports it: a preference of 8 with a limit of 4
    // tries 8, then settles on 4. If nothing above 1 fits, sampleCount stays 1 and the window
    // targets are single-sampled.
    for (int32_t samples = kPreferredSampleCount; samples > 1; samples /= 2) {
        if (samples <= maxSamples) {
            sampleCount = samples;
            break;
        }
    }
    // Set last, so a setup that failed on one of the checks above leaves the device refusing GL
    // work.
    liveContextReady = true;
    return koResult::kSuccess;
}

// Turns a window into a surface and leaves the real work to the overload below. The output pointer
// is nulled before the window is examined, so a failure from there on hands back null.
int koOpenGLDevice::CreateRenderingContext(koRenderingContext** context, koWindow* window) {
    if (context == nullptr || window == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *context = nullptr;
    if (window->GetPlatform() != kPlatformNative) {
        return Raise(koResult::kIncompatibleObject, kSourceFile, "only windows of this platform are supported");
    }
    koGLSurface surface;
    const int code = window->GetGLSurface(&surface);
    if (code != koResult::kSuccess) {
        return code;
    }
    const int created = CreateRenderingContext(context, surface);
    // The window is recorded after success because the overload knows just the surface.
    // SetContextMode needs it to change the window's style, and does nothing to a context that has
    // none.
    if (created == koResult::kSuccess) {
        (*context)->window = window;
    }
    return created;
}

// Registers the context, lets it take the GL claim if nobody holds it, then gives it the
// multisampled target that its window's drawing goes to. A later context runs no GL setup of its
// own: it relies on the vertex array, sampler and state made for the first.
int koOpenGLDevice::CreateRenderingContext(koRenderingContext** context, const koGLSurface& surface) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *context = nullptr;
    if (!initialized) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    // The swap interval callback is not required here; Present tests for it before use.
    if (surface.makeCurrent == nullptr || surface.swapBuffers == nullptr || surface.getDrawableSize == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koOpenGLSurfaceContext* created = renderingContexts.New<koOpenGLSurfaceContext>(surface);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    int code = koResult::kSuccess;
    if (FindLiveContext() == nullptr) {
        // The surface has to be current before SetUpLiveContext makes its first GL call. The claim
        // is taken after that succeeds, so a failed makeCurrent leaves no owner behind.
        code = created->SetContext(created);
        if (code == koResult::kSuccess) {
            created->ownsContext = true;
            FindLiveContext();
            // The setup may already have run for an earlier context that was dropped because its
            // target could not be made; its objects are then used again.
            code = liveContextReady ? koResult::kSuccess : SetUpLiveContext();
        }
    }
    if (code == koResult::kSuccess) {
        created->multisampledTarget = renderTargets.New<koOpenGLRenderTarget>();
        if (created->multisampledTarget != nullptr) {
            // Must precede SetUpOffScreen, which picks the colour storage from this flag.
            created->multisampledTarget->srgb = true;
        }
        int32_t width = 0;
        int32_t height = 0;
        // A minimised window may report 0 by 0. The target then starts at 1 by 1, and
        // UpdateRenderingContext brings it to full size once the window has one.
        created->GetDrawableSize(&width, &height);
        code = (created->multisampledTarget == nullptr)
                   ? Raise(koResult::kOutOfMemory, kSourceFile)
                   : SetUpOffScreen(created->multisampledTarget, std::max(width, 1), std::max(height, 1),
                                    koRenderTarget::kFormatRgba8, true, false, sampleCount);
    }
    // Undoes the steps in reverse. SetUpOffScreen deletes its own GL objects when the framebuffer
    // is incomplete, so removing the records is enough here. The new search is needed because
    // liveContext may still point at the removed context.
    if (code != koResult::kSuccess) {
        if (created->multisampledTarget != nullptr) {
            renderTargets.Remove(created->multisampledTarget->index, true);
        }
        renderingContexts.Remove(created->index, true);
        FindLiveContext();
        return code;
    }
    // Counter-clockwise triangles face the viewer and back faces are dropped. This is state of the
    // GL context, not of the window, so creating another rendering context also resets culling
    // that was changed in between.
    glFrontFace(GL_CCW);
    SetFaceCulling(true);
    SetFaceCullingMode(1);
    *context = created;
    return koResult::kSuccess;
}

// Brings both targets of a window to its drawable size, the multisampled one first because it
// holds the pixels.
int koOpenGLDevice::ResizeContextTargets(koOpenGLSurfaceContext* context) {
    int32_t width = 0;
    int32_t height = 0;
    context->GetDrawableSize(&width, &height);
    if (width <= 0 || height <= 0) {
        return koResult::kSuccess; // minimised: keep what there is
    }
    koRenderTarget* multisampled = context->multisampledTarget;
    // Resizing rebuilds the storage and loses the picture, so an unchanged size is left alone.
    if (multisampled != nullptr && (multisampled->width != width || multisampled->height != height)) {
        const int code = ResizeRenderTarget(multisampled, width, height, width, height);
        if (code != koResult::kSuccess) {
            return code;
        }
    }
    if (context->onScreenTarget != nullptr) {
        // For a target that is not off-screen, ResizeRenderTarget stops after the base class has
        // recorded the size, so this step rebuilds no storage.
        return ResizeRenderTarget(context->onScreenTarget, width, height, width, height);
    }
    return koResult::kSuccess;
}

int koOpenGLDevice::UpdateRenderingContext(koRenderingContext* context) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (!initialized || !liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    return ResizeContextTargets(static_cast<koOpenGLSurfaceContext*>(context));
}

// Takes the context apart from the inside out: its multisampled target, its resolve objects, its
// claim on the GL context, and at last its record. The GL objects have to go first, while the
// claim and liveContextReady still stand.
int koOpenGLDevice::DestroyRenderingContext(koRenderingContext** context) {
    if (context == nullptr || *context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(*context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    auto* doomed = static_cast<koOpenGLSurfaceContext*>(*context);
    if (doomed->multisampledTarget != nullptr) {
        // DestroyRenderTarget clears the context's own field while it runs, so it is given a local
        // copy of the pointer to work through.
        koRenderTarget* multisampled = doomed->multisampledTarget;
        const int code = DestroyRenderTarget(&multisampled);
        if (code != koResult::kSuccess) {
            return code;
        }
    }
    if (liveContextReady) {
        ReleaseContextObjects(doomed);
    }
    // The shared vertex array and sampler must outlive this context if another can take over. The
    // heir is the first other context with secondary equal to 0, which is what TransferContext
    // demands, so the transfer is not refused.
    if (doomed->ownsContext) {
        koOpenGLVirtualContext* heir = nullptr;
        for (int32_t i = 0; i < renderingContexts.GetCount() && heir == nullptr; ++i) {
            auto* candidate = static_cast<koOpenGLVirtualContext*>(renderingContexts[i]);
            if (candidate != doomed && !candidate->ownsContext && candidate->secondary == 0) {
                heir = candidate;
            }
        }
        if (heir != nullptr) {
            doomed->TransferContext(heir);
        } else {
            ReleaseLiveContextObjects(); // they go with the last claim on the GL context
            doomed->DestroyContext();
        }
    }
    const int code = koDevice::DestroyRenderingContext(context);
    // Until this search runs, liveContext may still point at the context just destroyed;
    // afterwards it names the heir or is null.
    FindLiveContext();
    return code;
}

int koOpenGLDevice::SetContextMode(koRenderingContext* context, int32_t mode) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    // The window changes style first, then the base class handles the mode. The inner call returns
    // 0 for any mode, so the result comes from the base class alone.
    static_cast<koOpenGLVirtualContext*>(context)->SetContextMode(mode);
    return koDevice::SetContextMode(context, mode);
}

int koOpenGLDevice::SetFaceCulling(bool enable) {
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    if (enable) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    return koResult::kSuccess;
}

// The base class judges the mode and GL follows only if it was accepted. Without a live context
// the GL call is left out, and SetUpLiveContext applies the recorded mode later.
int koOpenGLDevice::SetBlendMode(int32_t mode) {
    if (mode == blendMode) {
        return koResult::kSuccess;
    }
    const int code = koDevice::SetBlendMode(mode);
    if (code == koResult::kSuccess && liveContextReady) {
        ApplyBlendMode();
    }
    return code;
}

void koOpenGLDevice::ApplyBlendMode() {
    // blendMode indexes the table unchecked, so it must stay within 0 to 3. Modes 0 and 1 have the
    // same factors and blend alike.
    const GLenum* factors = kBlendFactors[blendMode];
    glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
}

// Mode 0 culls front faces and mode 1 back faces; mode 2 is accepted and leaves the GL setting as
// it was. The range is tested first, so a bad mode is reported as such even without a live
// context.
int koOpenGLDevice::SetFaceCullingMode(int32_t mode) {
    if (mode < 0 || mode > 2) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    if (mode != 2) {
        glCullFace(mode == 0 ? GL_FRONT : GL_BACK);
    }
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Render targets
// ---------------------------------------------------------------------------------------------------------------

// Colour (texture, or renderbuffer when multisampled) and depth (renderbuffer, or the texture itself when the
// target has no colour) in a framebuffer of their own. Leaves slot 0's framebuffer bound.
int koOpenGLDevice::SetUpOffScreen(koOpenGLRenderTarget* target, int32_t width, int32_t height, int32_t format,
                                   bool colorData, bool depthBuffer, int32_t samples) {
    // A target needs colour, depth or both. These checks come before the first GL object is made,
    // so returning from them leaves nothing to release.
    if (format < koRenderTarget::kFormatRgba8 || format > koRenderTarget::kFormatR32F || (!colorData && !depthBuffer)) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (colorData && format == koRenderTarget::kFormatDepth) {
        return Raise(koResult::kRenderTargetViewFailed, kSourceFile, "a depth format cannot hold colour");
    }
    // Without colour the requested format has no say in the storage: format 0 with depth alone
    // still gives a 32-bit float depth texture. The format is nevertheless recorded as passed.
    const TargetFormat& formatInfo = kTargetFormats[colorData ? format : koRenderTarget::kFormatDepth];
    const GLenum storage = colorData ? ColorStorage(format, target->srgb) : formatInfo.internalFormat;
    // GL storage is at least one pixel each way, while the size recorded below stays as passed.
    const GLsizei w = std::max(width, 1);
    const GLsizei h = std::max(height, 1);
    glGenFramebuffers(1, &target->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    // Multisampled colour goes into a renderbuffer and leaves texture at 0, so it cannot be
    // sampled by a shader; it has to be resolved or copied by a blit.
    if (samples > 1 && colorData) {
        glGenRenderbuffers(1, &target->colorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, target->colorRenderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, storage, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->colorRenderbuffer);
    } else {
        glGenTextures(1, &target->texture);
        glBindTexture(GL_TEXTURE_2D, target->texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(storage), w, h, 0, formatInfo.pixelFormat,
                     formatInfo.pixelType, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // There is one level of storage, and naming it as the last keeps the texture complete even
        // under a filter that uses mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The bind above displaced whatever texture the active unit held for drawing.
        RestoreEditedTextureUnit();
        glFramebufferTexture2D(GL_FRAMEBUFFER, colorData ? GL_COLOR_ATTACHMENT0 : GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                               target->texture, 0);
    }
    if (colorData && depthBuffer) {
        glGenRenderbuffers(1, &target->depthRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, target->depthRenderbuffer);
        // Attachments of one framebuffer must agree on their sample count or it is incomplete. A
        // count of 0 means plain storage, which matches the single-sampled texture; passing 1
        // could be rounded up to a multisampled buffer.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH_COMPONENT32F, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depthRenderbuffer);
    }
    // With no colour attachment there is nothing to draw to or read from. Both settings belong to
    // this framebuffer and do not carry over to others.
    if (!colorData) {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    // The status is taken while the new framebuffer is still bound, and the error is raised after
    // slot 0's is bound again, so success and failure leave the same binding.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        ReleaseTargetObjects(target);
    }
    BindFramebufferOfSlot0();
    if (!complete) {
        return Raise(koResult::kRenderTargetViewFailed, kSourceFile, "the framebuffer is not complete");
    }
    // The description is written after the GL objects have proved complete. Depth testing is
    // switched to match the depth buffer, so ResizeRenderTarget has to save and restore the
    // caller's choice.
    target->type = koRenderTarget::kOffScreen;
    target->x = 0;
    target->y = 0;
    target->width = target->physicalWidth = width;
    target->height = target->physicalHeight = height;
    target->format = format;
    target->sampleCount = std::max(samples, 1);
    target->hasColorData = colorData;
    target->hasDepthBuffer = depthBuffer;
    target->depthTestEnabled = depthBuffer;
    target->context = nullptr;
    return koResult::kSuccess;
}

// Needs a current GL context. Deleting the name 0 does nothing, so targets with just some of the
// objects pass through unharmed. The names are zeroed because GL may hand them out again, and a
// second release would then delete somebody else's object.
void koOpenGLDevice::ReleaseTargetObjects(koOpenGLRenderTarget* target) {
    glDeleteFramebuffers(1, &target->framebuffer);
    glDeleteRenderbuffers(1, &target->colorRenderbuffer);
    glDeleteRenderbuffers(1, &target->depthRenderbuffer);
    glDeleteTextures(1, &target->texture);
    target->framebuffer = 0;
    target->colorRenderbuffer = 0;
    target->depthRenderbuffer = 0;
    target->texture = 0;
}

// Besides deleting the resolve pair, this forgets its size, so EnsureResolveFramebuffer makes a
// new one, and drops pictureResolved, so BindFramebufferOfSlot0 does not bind a deleted
// framebuffer.
void koOpenGLDevice::ReleaseContextObjects(koOpenGLSurfaceContext* context) {
    glDeleteFramebuffers(1, &context->resolveFramebuffer);
    glDeleteRenderbuffers(1, &context->resolveRenderbuffer);
    context->resolveFramebuffer = 0;
    context->resolveRenderbuffer = 0;
    context->resolveWidth = 0;
    context->resolveHeight = 0;
    context->pictureResolved = false;
}

// Makes the window's target a child of the context's multisampled target, so that GetRoot leads
// from it, and from sub-targets within it, to the framebuffer that is really drawn into.
int koOpenGLDevice::CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) {
    int32_t width = 0;
    int32_t height = 0;
    koOpenGLSurfaceContext* surfaceContext = nullptr;
    if (context != nullptr && !Mismatch(context)) {
        surfaceContext = static_cast<koOpenGLSurfaceContext*>(context);
        surfaceContext->GetDrawableSize(&width, &height);
    }
    int code = NewOnScreenRenderTarget<koOpenGLRenderTarget>(target, context, depthBuffer, std::max(width, 1),
                                                             std::max(height, 1));
    // surfaceContext is null for a null or foreign context. Reading it after success depends on
    // NewOnScreenRenderTarget refusing such a context.
    koOpenGLRenderTarget* multisampled = (code == koResult::kSuccess) ? surfaceContext->multisampledTarget : nullptr;
    if (multisampled == nullptr) {
        return code;
    }
    (*target)->parent = multisampled; // all drawing lands there until Present
    (*target)->sampleCount = multisampled->sampleCount;
    // The multisampled stand-in gets a depth buffer only for a window target that has one: otherwise its eight
    // samples of depth a pixel (66 MB at 1920x1080) would be held and cleared with every picture for nothing.
    if (multisampled->hasDepthBuffer != depthBuffer) {
        // The flag is changed before the call because ResizeRenderTarget rebuilds the storage from
        // what is recorded. The size stays the same; the rebuild alone adds or drops the depth
        // buffer.
        multisampled->hasDepthBuffer = depthBuffer;
        code = ResizeRenderTarget(multisampled, multisampled->width, multisampled->height, multisampled->physicalWidth,
                                  multisampled->physicalHeight);
    }
    return code;
}

// These targets are single-sampled and not sRGB, so colours are stored as the shader writes them:
// GL_FRAMEBUFFER_SRGB affects sRGB storage alone.
int koOpenGLDevice::CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                                bool colorData, bool depthBuffer) {
    return CreateOwnTarget(target, width, height, format, colorData, depthBuffer, false, 1);
}

// The window's pictures hold 8-bit colour sRGB-encoded in eight samples a pixel: so does their copy.
int koOpenGLDevice::CreateSampleCopy(koRenderTarget** copy, koRenderTarget* picture) {
    if (copy == nullptr || picture == nullptr || Mismatch(picture)) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // The copy is made from the root, so asking with a sub-target yields one as large as the whole
    // picture. Size, format, encoding and sample count are all taken over, since CopySamples
    // refuses any difference in them.
    const koOpenGLRenderTarget* root = AsGL(picture->GetRoot());
    if (!root->hasColorData) {
        return Raise(koResult::kInvalidArgument, kSourceFile, "a target without colour has no samples to copy");
    }
    return CreateOwnTarget(copy, root->width, root->height, root->format, true, false, root->srgb, root->sampleCount);
}

// Common path of the off-screen targets and sample copies. The caller's pointer is written on
// success alone; after a failure it keeps its old value and the new record is removed.
int koOpenGLDevice::CreateOwnTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                    bool colorData, bool depthBuffer, bool srgb, int32_t samples) {
    if (target == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    koOpenGLRenderTarget* created = renderTargets.New<koOpenGLRenderTarget>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->srgb = srgb;
    const int code = SetUpOffScreen(created, width, height, format, colorData, depthBuffer, samples);
    if (code != koResult::kSuccess) {
        renderTargets.Remove(created->index, true);
        return code;
    }
    *target = created;
    return koResult::kSuccess;
}

// No GL work is added for a sub-target: binding, clearing and reading go through GetRoot to the
// framebuffer of the outermost target, and its own rectangle serves as viewport and read area.
int koOpenGLDevice::CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y,
                                          int32_t width, int32_t height) {
    return NewSubRenderTarget<koOpenGLRenderTarget>(target, parent, x, y, width, height);
}

// GL storage is replaced rather than stretched, so the old contents are lost. The base class takes
// the new size first, and for targets that are not off-screen that is the whole job.
int koOpenGLDevice::ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                                       int32_t physicalHeight) {
    if (Mismatch(target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    int code = koDevice::ResizeRenderTarget(target, width, height, physicalWidth, physicalHeight);
    if (code != koResult::kSuccess || target->type != koRenderTarget::kOffScreen) {
        return code;
    }
    // The old framebuffer is about to be deleted, so the target leaves its slots first and returns
    // afterwards through SetRenderTarget. That also renews the viewport: a target in slot 0 going
    // from 640x480 to 800x600 is drawn at 800x600 at once.
    bool heldIn[kRenderTargetSlots] = {};
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        heldIn[slot] = boundTargets[slot] == target;
        if (heldIn[slot]) {
            SetRenderTarget(nullptr, slot);
        }
    }
    koOpenGLRenderTarget* glTarget = AsGL(target);
    // SetUpOffScreen turns depth testing on for a target with a depth buffer, which would undo a
    // caller's SetDepthTestEnabled(false) on each resize.
    const bool depthTest = glTarget->depthTestEnabled;
    ReleaseTargetObjects(glTarget);
    code = SetUpOffScreen(glTarget, width, height, glTarget->format, glTarget->hasColorData, glTarget->hasDepthBuffer,
                          glTarget->sampleCount);
    if (code != koResult::kSuccess) {
        return code;
    }
    glTarget->depthTestEnabled = depthTest;
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        if (heldIn[slot]) {
            SetRenderTarget(target, slot);
        }
    }
    return koResult::kSuccess;
}

int koOpenGLDevice::SetDepthTestEnabled(koRenderTarget* target, bool enable) {
    const int code = koDevice::SetDepthTestEnabled(target, enable);
    if (code == koResult::kSuccess && liveContextReady) {
        // ApplyDepthTest looks at slot 0, so changing a target that is not bound there has no
        // effect on GL until it is.
        ApplyDepthTest();
    }
    return code;
}

// Removes the references to the target before it goes: from the slots, then from the contexts that
// draw into it. The base class comes last, because the GL names are read from the object until
// then.
int koOpenGLDevice::DestroyRenderTarget(koRenderTarget** target) {
    if (target == nullptr || *target == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(*target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    koOpenGLRenderTarget* doomed = AsGL(*target);
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        if (boundTargets[slot] == doomed) {
            SetRenderTarget(nullptr, slot);
        }
    }
    for (int32_t i = 0; i < renderingContexts.GetCount(); ++i) {
        auto* context = static_cast<koOpenGLSurfaceContext*>(renderingContexts[i]);
        // Later code tests this field for null before using the target, so a context can outlive
        // it.
        if (context->multisampledTarget == doomed) {
            context->multisampledTarget = nullptr;
        }
    }
    if (liveContextReady) {
        ReleaseTargetObjects(doomed);
    }
    return koDevice::DestroyRenderTarget(target);
}

// ---------------------------------------------------------------------------------------------------------------
// Binding, clearing, presenting
// ---------------------------------------------------------------------------------------------------------------

// Drawing goes to slot 0's root framebuffer (slot 1's when slot 0 is empty), or to the window's resolved picture
// once ResolvePicture has made it.
void koOpenGLDevice::BindFramebufferOfSlot0() {
    koRenderTarget* target = (boundTargets[0] != nullptr) ? boundTargets[0] : boundTargets[1];
    GLuint framebuffer = 0;
    if (target != nullptr) {
        const koOpenGLSurfaceContext* context = ContextDrawingInto(target);
        framebuffer = (context != nullptr && context->pictureResolved) ? context->resolveFramebuffer
                                                                       : AsGL(target->GetRoot())->framebuffer;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// Finds the window behind a target by comparing its root with the multisampled target of each
// context. Null means that the target, or the one it lies in, is an ordinary off-screen one.
koOpenGLSurfaceContext* koOpenGLDevice::ContextDrawingInto(const koRenderTarget* target) const {
    const koRenderTarget* root = const_cast<koRenderTarget*>(target)->GetRoot(); // only reads the parent links
    for (int32_t i = 0; i < renderingContexts.GetCount(); ++i) {
        auto* context = static_cast<koOpenGLSurfaceContext*>(renderingContexts[i]);
        if (context->multisampledTarget != nullptr && context->multisampledTarget == root) {
            return context;
        }
    }
    return nullptr;
}

// Slot 0 alone decides. When drawing falls back to slot 1, depth testing is off, even if that
// target has a depth buffer.
void koOpenGLDevice::ApplyDepthTest() {
    const koRenderTarget* target = boundTargets[0];
    if (target != nullptr && target->hasDepthBuffer && target->depthTestEnabled) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

// Records the binding through the base class, makes the target's window current if it changed,
// then brings framebuffer, viewport and depth test into line. The record comes first because the
// later steps read boundTargets.
int koOpenGLDevice::SetRenderTarget(koRenderTarget* target, int32_t slot) {
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    const int code = koDevice::SetRenderTarget(target, slot);
    if (code != koResult::kSuccess) {
        return code;
    }
    koOpenGLSurfaceContext* drawnInto = (target != nullptr) ? ContextDrawingInto(target) : nullptr;
    if (drawnInto != nullptr) {
        // Must come before BindFramebufferOfSlot0, which would otherwise choose the resolved copy.
        drawnInto->pictureResolved = false; // drawing goes back to the multisampled picture
    }
    // Besides making the window's surface current, this settles which window Present will show.
    // Targets without a context leave the active one unchanged, so off-screen work in between does
    // not redirect it.
    if (target != nullptr && target->context != nullptr && target->context != activeContext) {
        auto* context = static_cast<koOpenGLVirtualContext*>(target->context);
        const int current = context->SetContext(liveContext);
        if (current != koResult::kSuccess) {
            return current;
        }
        activeContext = context;
    }
    BindFramebufferOfSlot0();
    // A sub-target at 100, 50 of size 200x80 gets exactly that rectangle, counted from the root's
    // top left. Binding slot 1 leaves the viewport alone.
    if (slot == 0 && target != nullptr) {
        // The window origin is the top left (clip control), so the parent-relative position is used as it is.
        glViewport(target->x, target->y, target->width, target->height);
    }
    ApplyDepthTest();
    return koResult::kSuccess;
}

// Clears the root's colour and depth. The viewport does not limit a clear, so clearing with a
// sub-target bound wipes the whole picture and not just its rectangle.
int koOpenGLDevice::ClearBuffers(const float color[4]) {
    if (!initialized || !liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    koRenderTarget* target = (boundTargets[0] != nullptr) ? boundTargets[0] : boundTargets[1];
    if (target == nullptr) {
        return Raise(koResult::kNoRenderTarget, kSourceFile);
    }
    if (color == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    const koRenderTarget* root = target->GetRoot();
    koOpenGLSurfaceContext* context = ContextDrawingInto(target);
    if (context != nullptr) {
        context->pictureResolved = false; // a new picture starts in the multisampled target
    }
    // The root is bound directly because the clear is meant for the multisampled picture, not for
    // a resolved copy.
    glBindFramebuffer(GL_FRAMEBUFFER, AsGL(target->GetRoot())->framebuffer);
    // The colour is taken as linear: with GL_FRAMEBUFFER_SRGB on, sRGB storage encodes it like any
    // other write.
    if (root->hasColorData) {
        glClearBufferfv(GL_COLOR, 0, color);
    }
    // Depth runs from 0 to 1 and the test is less-than, so clearing to 1 lets anything nearer than
    // the far plane through.
    if (root->hasDepthBuffer) {
        const GLfloat farDepth = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &farDepth);
    }
    BindFramebufferOfSlot0();
    return koResult::kSuccess;
}

// The single-sampled twin of the context's multisampled target (same storage), which Present resolves into.
int koOpenGLDevice::EnsureResolveFramebuffer(koOpenGLSurfaceContext* context, int32_t width, int32_t height) {
    // The pair is kept from picture to picture and rebuilt when the size changes. On return the
    // framebuffer binding may have moved, so callers bind what they need themselves.
    if (context->resolveFramebuffer != 0 && context->resolveWidth == width && context->resolveHeight == height) {
        return koResult::kSuccess;
    }
    ReleaseContextObjects(context);
    const koOpenGLRenderTarget* multisampled = context->multisampledTarget;
    glGenRenderbuffers(1, &context->resolveRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, context->resolveRenderbuffer);
    // Resolving a multisampled blit requires the same format on both sides, so the storage comes
    // from the same choice that made the multisampled target.
    glRenderbufferStorage(GL_RENDERBUFFER, ColorStorage(multisampled->format, multisampled->srgb), width, height);
    glGenFramebuffers(1, &context->resolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, context->resolveFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, context->resolveRenderbuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ReleaseContextObjects(context);
        return Raise(koResult::kRenderTargetViewFailed, kSourceFile, "the resolve framebuffer is not complete");
    }
    context->resolveWidth = width;
    context->resolveHeight = height;
    return koResult::kSuccess;
}

// Resolves the window's multisampled picture into its single-sampled copy.
int koOpenGLDevice::ResolveContextPicture(koOpenGLSurfaceContext* context) {
    const koOpenGLRenderTarget* multisampled = context->multisampledTarget;
    const int code = EnsureResolveFramebuffer(context, multisampled->width, multisampled->height);
    if (code != koResult::kSuccess) {
        return code;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context->resolveFramebuffer);
    // A resolving blit must have equal rectangles, so any stretching to the window is left to a
    // second blit in Present. GL_FRAMEBUFFER_SRGB stays on here, unlike for the plain copies, so
    // that samples are averaged as linear values. The caller restores the binding.
    glBlitFramebuffer(0, 0, multisampled->width, multisampled->height, 0, 0, multisampled->width, multisampled->height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return koResult::kSuccess;
}

bool koOpenGLDevice::CanResolvePicture(const koRenderTarget* target) const {
    return liveContextReady && target != nullptr && ContextDrawingInto(target) != nullptr;
}

// From here on drawing lands in the single-sampled copy, until SetRenderTarget on this picture,
// ClearBuffers or a CopySamples into it sends it back. The copy has no depth attachment, so what
// is drawn in between is not depth-tested.
int koOpenGLDevice::ResolvePicture(koRenderTarget* target) {
    if (!CanResolvePicture(target)) {
        return Raise(koResult::kNotSupported, kSourceFile, "only a window's picture can be resolved");
    }
    koOpenGLSurfaceContext* context = ContextDrawingInto(target);
    // A second resolve would overwrite what has been drawn into the copy since the first, so
    // repeated calls just bind it again.
    if (!context->pictureResolved) {
        const int code = ResolveContextPicture(context);
        if (code != koResult::kSuccess) {
            return code;
        }
        context->pictureResolved = true;
    }
    BindFramebufferOfSlot0();
    return koResult::kSuccess;
}

// Carries a multisampled picture over without resolving it, which works because both sides have
// the same size, format and sample count. Roots are compared, so two sub-targets of one picture
// are refused instead of being blitted onto themselves.
int koOpenGLDevice::CopySamples(koRenderTarget* destination, koRenderTarget* source) {
    if (destination == nullptr || source == nullptr || Mismatch(destination) || Mismatch(source)) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    const koOpenGLRenderTarget* to = AsGL(destination->GetRoot());
    const koOpenGLRenderTarget* from = AsGL(source->GetRoot());
    if (to == from || !to->hasColorData || !from->hasColorData || to->width != from->width ||
        to->height != from->height || to->sampleCount != from->sampleCount || to->format != from->format ||
        to->srgb != from->srgb) {
        return Raise(koResult::kIncompatibleObject, kSourceFile, "only two pictures made alike copy samples");
    }
    // Sample for sample, the encoded bytes as they are.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->framebuffer);
    // With the conversion on, the values could be decoded and encoded again on the way. It must
    // come back on straight after, since drawing counts on it.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitFramebuffer(0, 0, from->width, from->height, 0, 0, to->width, to->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_FRAMEBUFFER_SRGB);
    koOpenGLSurfaceContext* context = ContextDrawingInto(to);
    if (context != nullptr) {
        // A resolved copy of the destination would show the picture from before this call.
        context->pictureResolved = false; // drawing goes back to the multisampled picture
    }
    BindFramebufferOfSlot0();
    return koResult::kSuccess;
}

// Writes the target's rectangle as RGBA bytes, four a pixel: 200x80 needs 64000 bytes at
// destination. Values of float targets are clamped to 0 to 1 first, so 1.5 reads as 255, and sRGB
// targets give their encoded bytes.
int koOpenGLDevice::ReadRenderTarget(koRenderTarget* target, uint8_t* destination) {
    int code = koDevice::ReadRenderTarget(target, destination);
    if (code != koResult::kSuccess) {
        return code;
    }
    if (Mismatch(target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    koOpenGLRenderTarget* root = AsGL(target->GetRoot());
    if (!liveContextReady || root->framebuffer == 0 || !root->hasColorData) {
        return Raise(koResult::kNotSupported, kSourceFile, "only off-screen colour can be read back");
    }
    GLuint source = root->framebuffer;
    GLuint resolveFramebuffer = 0;
    GLuint resolveRenderbuffer = 0;
    const koOpenGLSurfaceContext* context = ContextDrawingInto(target);
    if (context != nullptr && context->pictureResolved) {
        source = context->resolveFramebuffer; // the picture with what was drawn beneath it
    } else if (root->sampleCount > 1) {
        glGenRenderbuffers(1, &resolveRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, ColorStorage(root->format, root->srgb), root->width, root->height);
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRenderbuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, root->framebuffer);
        glBlitFramebuffer(0, 0, root->width, root->height, 0, 0, root->width, root->height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        source = resolveFramebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // Row 0 of a framebuffer is the top of the image here, so the rows come out top first.
    glReadPixels(target->x, target->y, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    // Both names are still 0 when no temporary was made, and deleting 0 does nothing, so no test
    // is needed.
    glDeleteFramebuffers(1, &resolveFramebuffer);
    glDeleteRenderbuffers(1, &resolveRenderbuffer);
    BindFramebufferOfSlot0();
    return koResult::kSuccess;
}

// Shows the active context's picture: chooses a single-sampled source, copies it to the window's
// framebuffer and swaps. A window target must have been bound before, since SetRenderTarget is
// what sets activeContext.
int koOpenGLDevice::Present() {
    if (activeContext == nullptr) {
        return Raise(koResult::kMissingCurrentObject, kSourceFile);
    }
    if (boundTargets[0] != nullptr && boundTargets[0]->type == koRenderTarget::kSubTarget) {
        return Raise(koResult::kInvalidState, kSourceFile, "a sub-target cannot be presented");
    }
    auto* context = static_cast<koOpenGLSurfaceContext*>(activeContext);
    const int32_t interval = verticalSync ? 1 : 0;
    // The interval last set is remembered per context, so the callback runs when vertical sync
    // changes and not with each picture.
    if (context->swapInterval != interval && context->surface.setSwapInterval != nullptr) {
        context->surface.setSwapInterval(interval);
        context->swapInterval = interval;
    }
    koOpenGLRenderTarget* multisampled = context->multisampledTarget;
    if (multisampled != nullptr && context->onScreenTarget != nullptr) {
        const int32_t width = multisampled->width;
        const int32_t height = multisampled->height;
        GLuint source = multisampled->framebuffer;
        if (context->pictureResolved) {
            source = context->resolveFramebuffer; // with what was drawn beneath it
        } else if (multisampled->sampleCount > 1) {
            // pictureResolved stays false here, so drawing after Present goes on in the
            // multisampled target. With a sample count of 1 this step is skipped and the target is
            // copied directly.
            const int code = ResolveContextPicture(context);
            if (code != koResult::kSuccess) {
                return code;
            }
            source = context->resolveFramebuffer;
        }
        // The window's framebuffer has its origin at the bottom left: flip rows on the way, stretch if sizes differ.
        int32_t drawableWidth = 0;
        int32_t drawableHeight = 0;
        context->GetDrawableSize(&drawableWidth, &drawableHeight);
        // The encoded bytes go across as they are, whether or not the window's own framebuffer is sRGB-capable.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const bool sameSize = drawableWidth == width && drawableHeight == height;
        // Off for the copy alone, for the same reason as in CopySamples.
        glDisable(GL_FRAMEBUFFER_SRGB);
        // The destination runs from drawableHeight down to 0, which turns the rows over: in a
        // 600-row window source row 0 lands on row 599, the topmost. At equal size nearest
        // filtering copies pixels exactly; otherwise linear filtering smooths the stretch.
        glBlitFramebuffer(0, 0, width, height, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
        glEnable(GL_FRAMEBUFFER_SRGB);
    }
    context->Present();
    // The blit left the window's framebuffer bound for drawing, so the next draw would miss its
    // target without this.
    BindFramebufferOfSlot0();
    return koResult::kSuccess;
}
