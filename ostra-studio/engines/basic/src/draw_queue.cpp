// The layered draw queue: recording draw calls with snapshots of the shader set's per-object data, and
// executing them stage by stage, layer by layer, in recording order. Main thread only.
#include "ostra_engine.h"

#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {
constexpr int32_t kQuadStride = 40; // bytes per built-in quad vertex
constexpr int32_t kQuadTriangles = 2;
} // namespace

bool OstraEngine::IsQueueOpen() const {
    return window == nullptr || window->IsOpen();
}

DrawCall* OstraEngine::AllocateDrawCall(int32_t layer, int32_t objectDataSize) {
    DrawLayer& target = drawLayers[std::clamp(layer, 0, kLayerCount - 1)];
    if (target.count == target.capacity) {
        const int32_t newCapacity = 2 * target.capacity + 1;
        auto* grown = new (std::nothrow) DrawCall[newCapacity];
        if (grown == nullptr) {
            return nullptr;
        }
        std::copy(target.calls, target.calls + target.count, grown);
        delete[] target.calls;
        target.calls = grown;
        target.capacity = newCapacity;
    }
    const int64_t size = std::max(objectDataSize, 0);
    if (objectDataCapacity < objectDataUsed + size) {
        const int64_t newCapacity = objectDataCapacity + size + kObjectDataSlack;
        auto* grown = new (std::nothrow) uint8_t[static_cast<size_t>(newCapacity)];
        if (grown == nullptr) {
            return nullptr;
        }
        if (objectData != nullptr) {
            std::memcpy(grown, objectData, static_cast<size_t>(objectDataCapacity));
        }
        delete[] objectData;
        objectData = grown;
        objectDataCapacity = newCapacity;
    }
    DrawCall* call = &target.calls[target.count++];
    *call = DrawCall{};
    call->objectDataOffset = objectDataUsed;
    call->objectDataSize = static_cast<int32_t>(size);
    objectDataUsed += size;
    return call;
}

int OstraEngine::QueueDrawCall(int32_t layer, const DrawCall& fields) {
    // Nothing is queued once the window has closed: such a queue would never be drawn nor emptied.
    if (!IsQueueOpen()) {
        return koResult::kSuccess;
    }
    const int32_t size = (shaderSet != nullptr) ? shaderSet->GetObjectDataSize() : 0;
    DrawCall* call = AllocateDrawCall(layer, size);
    if (call == nullptr) {
        return Raise(koResult::kOutOfMemory, __LINE__);
    }
    if (shaderSet != nullptr) {
        // A failed snapshot leaves the call queued with stage mask 0: it is never drawn.
        const int code = shaderSet->ReadObjectData(objectData + call->objectDataOffset, size);
        if (code != koResult::kSuccess) {
            return code;
        }
    }
    const int64_t offset = call->objectDataOffset;
    *call = fields;
    call->objectDataOffset = offset;
    call->objectDataSize = size;
    return koResult::kSuccess;
}

DrawCall OstraEngine::IndexedCall(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                                  koShaderProgram* program, koInputLayout* layout, uint32_t vertexStride,
                                  uint32_t baseIndex, uint32_t baseVertex, uint32_t primitiveCount) {
    DrawCall call;
    call.stageMask = stageMask;
    call.program = program;
    call.inputLayout = layout;
    call.indexBuffer = indexBuffer;
    call.vertexBuffer = vertexBuffer;
    call.vertexStride = vertexStride;
    call.baseIndex = baseIndex;
    call.baseVertex = baseVertex;
    call.primitiveCount = primitiveCount;
    return call;
}

int OstraEngine::DrawGenericInstanced(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                                      koGPUBuffer* instanceBuffer, koShaderProgram* program, koInputLayout* layout,
                                      uint32_t vertexStride, uint32_t instanceStride, uint32_t baseIndex,
                                      uint32_t baseVertex, uint32_t primitiveCount, uint32_t instanceCount,
                                      uint32_t firstInstance, bool depthTest, int32_t layer, int32_t blendMode,
                                      uint64_t contentKey) {
    DrawCall call = IndexedCall(stageMask, indexBuffer, vertexBuffer, program, layout, vertexStride, baseIndex,
                                baseVertex, primitiveCount);
    call.contentKey = contentKey;
    call.instanceBuffer = instanceBuffer;
    call.instanceStride = instanceStride;
    call.firstInstance = firstInstance;
    call.instanceCount = instanceCount;
    call.depthTest = depthTest;
    call.blendMode = blendMode;
    return QueueDrawCall(layer, call);
}

int OstraEngine::DrawGeneric(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                             koShaderProgram* program, koInputLayout* layout, uint32_t vertexStride, uint32_t baseIndex,
                             uint32_t baseVertex, uint32_t primitiveCount, bool depthTest, int32_t layer,
                             int32_t blendMode, uint64_t contentKey) {
    return DrawGenericInstanced(stageMask, indexBuffer, vertexBuffer, nullptr, program, layout, vertexStride, 0,
                                baseIndex, baseVertex, primitiveCount, 0, 0, depthTest, layer, blendMode, contentKey);
}

int OstraEngine::DrawCover(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                           koShaderProgram* program, koInputLayout* layout, uint32_t vertexStride, uint32_t baseIndex,
                           uint32_t baseVertex, uint32_t primitiveCount, int32_t layer) {
    DrawCall call = IndexedCall(stageMask, indexBuffer, vertexBuffer, program, layout, vertexStride, baseIndex,
                                baseVertex, primitiveCount);
    call.depthTest = false;
    call.cover = true;
    return QueueDrawCall(layer, call);
}

int OstraEngine::DrawRenderTarget(uint64_t stageMask, koRenderTarget* source, int32_t layer) {
    return DrawRenderTargetPart(stageMask, source, layer, quadIndexBuffer, quadVertexBuffer, 0, 0);
}

int OstraEngine::DrawRenderTargetPart(uint64_t stageMask, koRenderTarget* source, int32_t layer,
                                      koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer, uint32_t baseIndex,
                                      uint32_t baseVertex) {
    if (source == nullptr) {
        return koResult::kSuccess;
    }
    DrawCall call = TargetCall(stageMask, source, indexBuffer, vertexBuffer, baseIndex, baseVertex);
    call.blendMode = koDevice::kBlendPremultiplied;
    return QueueDrawCall(layer, call);
}

DrawCall OstraEngine::TargetCall(uint64_t stageMask, koRenderTarget* source, koGPUBuffer* indexBuffer,
                                 koGPUBuffer* vertexBuffer, uint32_t baseIndex, uint32_t baseVertex) const {
    DrawCall call = IndexedCall(stageMask, indexBuffer, vertexBuffer, saqProgram, saqInputLayout, kQuadStride,
                                baseIndex, baseVertex, kQuadTriangles);
    call.sourceTarget = source;
    call.depthTest = false;
    return call;
}

int OstraEngine::DrawLines(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                           uint32_t vertexStride, uint32_t baseIndex, uint32_t baseVertex, uint32_t lineCount,
                           bool depthTest, int32_t layer, uint64_t contentKey) {
    DrawCall call;
    call.stageMask = stageMask;
    call.program = standardProgram;
    call.inputLayout = standardInputLayout;
    call.indexBuffer = indexBuffer;
    call.vertexBuffer = vertexBuffer;
    call.vertexStride = vertexStride;
    call.baseIndex = baseIndex;
    call.baseVertex = baseVertex;
    call.primitiveCount = lineCount;
    call.depthTest = depthTest;
    call.lines = true;
    call.contentKey = contentKey;
    return QueueDrawCall(layer, call);
}

int OstraEngine::DrawModel(uint64_t stageMask, const obasic::ModelAsset* model, int32_t layer) {
    // A model that was never uploaded has nothing to draw; queuing it would draw the built-in quad instead.
    if (model == nullptr || model->indexBuffer == nullptr || model->vertexBuffer == nullptr) {
        return koResult::kSuccess;
    }
    // A model's buffers keep what was uploaded when it was loaded: the model itself names the contents.
    return DrawGeneric(stageMask, model->indexBuffer, model->vertexBuffer, standardProgram, standardInputLayout,
                       static_cast<uint32_t>(model->vertexSize), static_cast<uint32_t>(model->baseIndex),
                       static_cast<uint32_t>(model->baseVertex), static_cast<uint32_t>(model->faceCount), true, layer,
                       koDevice::kBlendAlpha, reinterpret_cast<uintptr_t>(model));
}

void OstraEngine::ClearDrawQueue() {
    for (DrawLayer& layer : drawLayers) {
        layer.count = 0;
    }
    objectDataUsed = 0;
}

void OstraEngine::DrawBuiltInQuad() {
    device->UseIndexBuffer(quadIndexBuffer, 0);
    device->UseVertexBuffer(quadVertexBuffer, kQuadStride, 0);
    device->Draw(kQuadTriangles, 0, 0);
}

void OstraEngine::DrawCallInStage(const DrawCall& call, obasic::ShaderStage* stage, int32_t stageIndex) {
    shaderSet->WriteObjectData(objectData + call.objectDataOffset, stageIndex, call.objectDataSize);
    stage->BindPerObject();
    device->SetDepthTestEnabled(stage->renderTargets[0], call.depthTest);
    device->SetBlendMode(call.blendMode);
    if (call.sourceTarget != nullptr) {
        device->UseRenderTargetAsTexture(call.sourceTarget, 0);
    }
    if (call.indexBuffer == nullptr) {
        DrawBuiltInQuad();
        return;
    }
    device->UseShaderProgram(call.program);
    device->UseInputLayout(call.inputLayout);
    device->UseIndexBuffer(call.indexBuffer, 0);
    device->UseVertexBuffer(call.vertexBuffer, static_cast<int32_t>(call.vertexStride), 0);
    device->UseInstanceBuffer(call.instanceBuffer, static_cast<int32_t>(call.instanceStride), 0);
    const auto baseIndex = static_cast<int32_t>(call.baseIndex);
    const auto baseVertex = static_cast<int32_t>(call.baseVertex);
    if (call.lines) {
        device->DrawLines(static_cast<int32_t>(2 * call.primitiveCount), baseIndex, baseVertex);
    } else if (call.instanceBuffer != nullptr) {
        device->DrawInstanced(static_cast<int32_t>(call.primitiveCount), baseIndex, baseVertex,
                              static_cast<int32_t>(call.instanceCount), static_cast<int32_t>(call.firstInstance));
    } else {
        device->Draw(static_cast<int32_t>(call.primitiveCount), baseIndex, baseVertex);
    }
}

bool OstraEngine::AnyCallSelects(uint64_t stageFlags) const {
    bool any = false;
    ForEachCallOf(stageFlags, [&any](const DrawCall&) {
        any = true;
        return false;
    });
    return any;
}

const DrawCall* OstraEngine::FindCover(uint64_t stageFlags, bool depthBuffer) const {
    const DrawCall* cover = nullptr;
    bool depthTested = false; // by a call before the last cover found so far
    bool depthTestedSince = false;
    ForEachCallOf(stageFlags, [&](const DrawCall& call) {
        if (call.cover) {
            cover = &call;
            depthTested = depthTested || depthTestedSince;
            depthTestedSince = false;
        }
        depthTestedSince = depthTestedSince || call.depthTest;
        return true;
    });
    // A call before the cover that tests depth may leave depth that hides a later call: then all are drawn.
    return (depthBuffer && depthTested) ? nullptr : cover;
}

// The calls from the cover on that repeat the kept ones are laid back from keptSamples, unless more of them repeat
// the last frame's than were kept. Else those that repeat the last frame's are drawn (the cover first, into every
// sample) and then kept. Else, nothing repeating, the cover goes beneath the finished picture once per pixel.
OstraEngine::StagePlan OstraEngine::PlanEarlyStage(obasic::ShaderStage* stage, const DrawCall* cover) {
    StagePlan plan{cover};
    DescribeFromCover(stage, cover, &frameKeys);
    const int32_t kept = keptKeys.GetCallCount();
    const int32_t repeated = frameKeys.CountCommonCalls(lastFrameKeys);
    if (kept > 0 && kept >= repeated && frameKeys.CountCommonCalls(keptKeys) == kept) {
        plan.restoredCalls = kept;
    } else {
        keptKeys.Clear();
        keptSamplesFailed = keptSamplesFailed && repeated > 0; // asked again once the calls change
        if (repeated > 0 && MakeKeptSamples(stage->renderTargets[0])) {
            plan.keepAfter = repeated;
            keptKeys = frameKeys;
            keptKeys.KeepFirst(repeated);
        } else {
            plan.coverBeneath = true;
        }
    }
    std::swap(lastFrameKeys, frameKeys);
    return plan;
}

// The first call also holds the stage's constants and its target's size, which every call's picture depends on.
// None for a stage that reads other targets, draws into two or has depth, which a copy of its samples would miss.
void OstraEngine::DescribeFromCover(obasic::ShaderStage* stage, const DrawCall* cover, DrawKeys* keys) const {
    keys->Clear();
    const koRenderTarget* target = stage->renderTargets[0];
    if (stage->renderTargets[1] != nullptr || stage->GetRenderTargetInputCount() > 0 || target->hasDepthBuffer) {
        return;
    }
    for (int32_t i = 0; i < stage->GetConstantBufferCount(); ++i) {
        const obasic::ShaderStage::ConstantBuffer& buffer = stage->GetConstantBuffer(i);
        if (buffer.bindingMode == obasic::ShaderStage::kBindPerStage && buffer.data != nullptr) {
            keys->AddBytes(buffer.data, static_cast<size_t>(buffer.size));
        }
    }
    const int32_t size[] = {target->width, target->height, target->sampleCount};
    keys->AddBytes(size, sizeof(size));
    bool reached = false;
    ForEachCallOf(stage->GetFlags(), [&](const DrawCall& call) {
        reached = reached || &call == cover;
        if (!reached) {
            return true;
        }
        if (!DrawKeys::Describes(call)) {
            return false;
        }
        keys->AddCall(call, objectData);
        keys->EndCall();
        return true;
    });
}

bool OstraEngine::MakeKeptSamples(koRenderTarget* picture) {
    if (keptSamplesFailed) {
        return false;
    }
    const koRenderTarget* root = picture->GetRoot();
    if (keptSamples != nullptr && (keptSamples->width != root->width || keptSamples->height != root->height)) {
        device->DestroyRenderTarget(&keptSamples);
        keptSamples = nullptr;
    }
    if (keptSamples == nullptr && device->CreateSampleCopy(&keptSamples, picture) != koResult::kSuccess) {
        keptSamples = nullptr;
        keptSamplesFailed = true;
        return false;
    }
    return true;
}

void OstraEngine::DrawStage(obasic::ShaderStage* stage, int32_t stageIndex, const StagePlan& plan) {
    static constexpr float kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    koRenderTarget* picture = stage->renderTargets[0];
    int32_t restored = plan.restoredCalls;
    if (restored > 0 && device->CopySamples(picture, keptSamples) != koResult::kSuccess) {
        keptKeys.Clear();
        restored = 0; // drawn as it is
    }
    if (restored > 0) {
        device->SetRenderTarget(picture, 0); // not cleared: every sample was just laid back
        device->SetRenderTarget(stage->renderTargets[1], 1);
        stage->BindInputs();
    } else if (plan.coverBeneath) {
        stage->BindStage(kTransparent);
    } else {
        stage->BindStage();
    }
    int32_t position = -1; // of the call among those from the cover on; the calls before it are hidden by it
    ForEachCallOf(stage->GetFlags(), [&](const DrawCall& call) {
        if (position < 0 && plan.cover != nullptr && &call != plan.cover) {
            return true;
        }
        ++position;
        if (position == plan.keepAfter && position > 0) {
            KeepSamples(picture);
        }
        if (position >= restored && !(plan.coverBeneath && &call == plan.cover)) {
            DrawCallInStage(call, stage, stageIndex);
        }
        return true;
    });
    if (plan.keepAfter > 0 && plan.keepAfter == position + 1) {
        KeepSamples(picture); // the kept calls were the stage's last
    }
}

void OstraEngine::KeepSamples(koRenderTarget* picture) {
    if (device->CopySamples(keptSamples, picture) != koResult::kSuccess) {
        keptKeys.Clear();
    }
}

// The cover once per pixel beneath the resolved picture, which holds its coverage in alpha (koDevice::kBlendUnder):
// the same picture as drawing it first into every sample, but for rounding.
void OstraEngine::DrawBeneathPicture(const DrawCall& cover, obasic::ShaderStage* stage, int32_t stageIndex) {
    device->SetRenderTarget(stage->renderTargets[0], 0); // the stages after this one bound their own targets
    device->SetRenderTarget(stage->renderTargets[1], 1);
    if (device->ResolvePicture(stage->renderTargets[0]) != koResult::kSuccess) {
        return;
    }
    stage->BindInputs(); // and their own constants
    DrawCall beneath = cover;
    beneath.blendMode = koDevice::kBlendUnder;
    DrawCallInStage(beneath, stage, stageIndex);
    device->SetBlendMode(koDevice::kBlendAlpha);
}

// A scene stage whose target the device can resolve early draws its backdrop (its cover and the calls after it)
// as PlanEarlyStage decides; the stages after it draw over its picture without clearing it.
int OstraEngine::ExecuteDrawQueue() {
    if (shaderSet == nullptr || device == nullptr) {
        return koResult::kSuccess;
    }
    const DrawCall* beneath = nullptr;
    int32_t beneathStage = 0;
    bool earlyPlanned = false; // only the first stage with a cover that can resolve early is planned so
    for (int32_t i = 0; i < shaderSet->GetStageCount(); ++i) {
        obasic::ShaderStage* stage = shaderSet->GetStage(i);
        if (stage->type == obasic::ShaderStage::kTypeScene) {
            const uint64_t flags = stage->GetFlags();
            if (stage->skipWhenUnused && !AnyCallSelects(flags)) {
                continue;
            }
            koRenderTarget* target = stage->renderTargets[0];
            const DrawCall* cover = FindCover(flags, target != nullptr && target->hasDepthBuffer);
            StagePlan plan{cover};
            if (cover != nullptr && !earlyPlanned && stage->clear && device->CanResolvePicture(target)) {
                earlyPlanned = true;
                plan = PlanEarlyStage(stage, cover);
            }
            DrawStage(stage, i, plan);
            if (plan.coverBeneath) {
                beneath = cover;
                beneathStage = i;
            }
        } else if (stage->type == obasic::ShaderStage::kTypeFullScreen) {
            for (int32_t pass = 0; pass < stage->passCount; ++pass) {
                stage->OnPass(pass);
                stage->BindStage();
                stage->BindPerObject();
                device->SetDepthTestEnabled(stage->renderTargets[0], false);
                device->SetBlendMode(koDevice::kBlendAlpha);
                DrawBuiltInQuad();
            }
            stage->OnEndPasses();
        }
    }
    if (beneath != nullptr) {
        DrawBeneathPicture(*beneath, shaderSet->GetStage(beneathStage), beneathStage);
    }
    return koResult::kSuccess;
}
