// Interpolation and saved form of the campaign's input record.
#include "campaign/generator_dlc_input.h"

#include <algorithm>
#include <cmath>

#include "app/serializer.h"

namespace campaign {

namespace {

// Files up to this version store the price as a position on a logarithmic scale instead of $/J.
constexpr int32_t kLastPricePositionVersion = 74;

void TransferFields(GeneratorDlcInput& r, Serializer& archive) {
    archive.SerializeDouble(r.rangeEngagement, 0.0, 0.0, 1.0);
    archive.SerializeInt32(r.rangeGear, 0, 6);
    if (archive.version <= kLastPricePositionVersion) {
        const double low = std::log(GeneratorDlcInput::kMinimumPrice);
        const double high = std::log(GeneratorDlcInput::kMaximumPrice);
        double position = std::clamp((std::log(r.pricePerJoule) - low) / (high - low), 0.0, 1.0);
        if (std::isnan(position)) {
            position = 1.0; // a price that is not a number reads as its default, the top of the scale
        }
        archive.SerializeDouble(position, 0.0, 0.0, 1.0);
        r.pricePerJoule = std::exp(position * high + (1.0 - position) * low);
    } else {
        r.pricePerJoule =
            std::clamp(r.pricePerJoule, GeneratorDlcInput::kMinimumPrice, GeneratorDlcInput::kMaximumPrice);
    }
    {
        Serializer::VersionGate gate(archive, 75);
        archive.SerializeDouble(r.pricePerJoule, GeneratorDlcInput::kMaximumPrice, GeneratorDlcInput::kMinimumPrice,
                                GeneratorDlcInput::kMaximumPrice);
    }
    {
        Serializer::VersionGate gate(archive, 81);
        archive.SerializeDouble(r.pricePremium, 0.0, -1.0, 1.0);
    }
    archive.SerializeInt32(r.splitterGear, 0, 6);
    archive.SerializeDouble(r.splitterEngagement, 0.0, 0.0, 1.0);

    archive.SerializeBool(r.fixedAmbient);
    archive.SerializeBool(r.fastTime);
    archive.SerializeBool(r.alwaysPowered);
    {
        Serializer::VersionGate gate(archive, 65);
        archive.SerializeBool(r.developerReserved);
    }
    archive.SerializeBool(r.pinnedReadouts[0]);
    archive.SerializeBool(r.pinnedReadouts[1]);
    {
        Serializer::VersionGate gate(archive, 70);
        archive.SerializeBool(r.pinnedReadouts[2]);
    }
    {
        Serializer::VersionGate gate(archive, 92);
        archive.SerializeBool(r.approvalDetailsOpen);
    }
    {
        Serializer::VersionGate gate(archive, 61);
        archive.SerializeInt32(r.seenLetterSequence, 0, GeneratorDlcInput::kNoLetterSeen);
    }
    {
        Serializer::VersionGate gate(archive, 62);
        archive.SerializeUInt32(r.seenTaskId, 0, UINT32_MAX);
    }
    // Parts joined the marketplace over several versions.
    for (int32_t part = 0; part < kPartCount; ++part) {
        const int32_t since = part < 13 ? 63 : (part == 13 ? 70 : 80);
        Serializer::VersionGate gate(archive, since);
        archive.SerializeInt32(r.seenPartLevels[part], INT32_MIN, INT32_MAX);
        archive.SerializeInt32(r.seenCardLevels[part], INT32_MIN, INT32_MAX);
    }
}

} // namespace

GeneratorDlcInput::GeneratorDlcInput() {
    for (int32_t part = 0; part < kPartCount; ++part) {
        seenPartLevels[part] = PartCatalogue(part).initialAvailableLevel;
        seenCardLevels[part] = seenPartLevels[part];
    }
}

void GeneratorDlcInput::Interpolate(double x, const GeneratorDlcInput& a, const GeneratorDlcInput& b,
                                    GeneratorDlcInput* out) {
    const auto blend = [x](double from, double to) { return (1.0 - x) * from + x * to; };
    // Blend first: `out` may be a or b.
    const double rangeEngagement = blend(a.rangeEngagement, b.rangeEngagement);
    const double splitterEngagement = blend(a.splitterEngagement, b.splitterEngagement);
    const double pricePerJoule = blend(a.pricePerJoule, b.pricePerJoule);
    const double pricePremium = blend(a.pricePremium, b.pricePremium);
    const GeneratorDlcInput& nearer = x >= 0.5 ? b : a;
    if (out != &nearer) {
        *out = nearer;
    }
    out->rangeEngagement = rangeEngagement;
    out->splitterEngagement = splitterEngagement;
    out->pricePerJoule = pricePerJoule;
    out->pricePremium = pricePremium;
}

void GeneratorDlcInput::Serialize(Serializer& archive) {
    // Both directions work on a copy: writing never changes the running record, and a failed read leaves it
    // as it was.
    GeneratorDlcInput copy = *this;
    TransferFields(copy, archive);
    if (archive.IsReading() && !archive.HasFailed()) {
        *this = copy;
    }
}

} // namespace campaign
