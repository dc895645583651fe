// Plants input-chosen bytes into a real engine save (a running engine's), loads it into a fresh model and steps
// it for a short while: every body and gas volume, and the boiler water, must stay finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/serializer.h"
#include "engine_rig.h"

namespace {

constexpr size_t kPatchBytes = 10; // a 16-bit offset into the section, then 8 bytes written there
constexpr size_t kMaxPatches = 8;
constexpr double kRunSeconds = 0.03; // simulated, after loading

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The save of an engine that has raised steam and runs, the record every input is planted into.
const std::vector<uint8_t>& BaseSave() {
    static const std::vector<uint8_t> bytes = [] {
        EngineRig rig;
        rig.OpenUp();
        rig.Run(3.0);
        rig.Input().starter = 1.0;
        rig.Run(3.0);
        Serializer archive;
        archive.BeginWrite(0, Serializer::kCurrentVersion);
        rig.model->Serialize(&archive);
        return archive.buffer;
    }();
    return bytes;
}

bool IsFinite(const Varnholt& model) {
    for (const qor_scs::RigidBody& b : model.bodies) {
        for (double v : {b.positionX, b.positionY, b.angle, b.velocityX, b.velocityY, b.angularVelocity}) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    for (const GasSystem& gas : model.volumes) {
        for (double v : {gas.moles, gas.energy, gas.volume, gas.Pressure(), gas.Temperature()}) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return std::isfinite(model.waterMoles) && std::isfinite(model.waterEnergy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t>& base = BaseSave();
    std::vector<uint8_t> bytes = base;
    const size_t header = Serializer::kHeaderSize; // the header is kept: only the section's fields are planted
    const size_t span = bytes.size() - header - 8;
    for (size_t p = 0; p < kMaxPatches && (p + 1) * kPatchBytes <= size; ++p) {
        const uint8_t* patch = data + p * kPatchBytes;
        const size_t offset = header + (static_cast<size_t>(patch[0]) | (static_cast<size_t>(patch[1]) << 8)) % span;
        std::memcpy(bytes.data() + offset, patch + 2, 8);
    }

    EngineRig rig;
    Serializer archive;
    archive.SetData(bytes.data(), bytes.size());
    archive.BeginRead();
    rig.model->Serialize(&archive);
    rig.OpenUp();
    rig.Input().starter = 1.0;
    const long steps = static_cast<long>(kRunSeconds / EngineRig::kPhysicsStep + 0.5);
    for (long i = 0; i < steps; ++i) {
        rig.Step();
        Check(IsFinite(*rig.model));
    }
    return 0;
}
