// assetgen: makes every asset of the game from code. Usage:
//   assetgen <asset directory> <font package directory> <font table source>
// writes the asset packs (interchange files and the compiled scene files made from them), the textures and the
// list of named files into the asset directory, and the fonts' metrics and kerning tables as C++ source. The
// output depends only on the inputs: two runs give the same bytes.
#include "asset_pack.h"
#include "city_art.h"
#include "city_buildings.h"
#include "engine_art.h"
#include "fonts.h"
#include "generator_art.h"
#include "particles.h"
#include "sound_files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The files beside the packs that the game loads under a name (the texture "Smoke" is steam_particle.png, the
// sounds come from sound_files.h), for the tests' name check: one line "<kind> <name> <file>" each.
bool WriteFileManifest(const std::string& directory, const std::vector<std::string>& soundLines) {
    std::FILE* out = std::fopen((directory + "/asset_files.txt").c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "assetgen: cannot write %s/asset_files.txt\n", directory.c_str());
        return false;
    }
    std::fprintf(out, "texture Smoke steam_particle.png\n");
    std::fprintf(out, "texture WindowIcon window_icon.png\n");
    for (const std::string& line : soundLines) {
        std::fprintf(out, "%s\n", line.c_str());
    }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: assetgen <asset directory> <font package directory> <font table source>\n");
        return 2;
    }
    const std::string assetDirectory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(assetDirectory, error);

    assetgen::GlyphFont textFont;
    assetgen::GlyphFont monospacedFont;
    if (!assetgen::LoadGlyphFonts(argv[2], &textFont, &monospacedFont)) {
        return 1;
    }
    assetgen::AssetPack assets("assets");
    assetgen::AssetPack campaign("assets_dlc");
    assetgen::AssetPack buildings("wvdlc_bld");
    assetgen::AssetPack textGlyphs("font_rubik_extra_bold");
    assetgen::AssetPack monospacedGlyphs("font_courier_prime_bold");

    bool ok = assetgen::AddGlyphModels(textFont, &textGlyphs);
    ok = assetgen::AddGlyphModels(monospacedFont, &monospacedGlyphs) && ok;
    assetgen::AddParticleModels(textFont.font, &assets, &campaign);
    assetgen::AddMechanismArt(&assets);
    assetgen::AddBrakeAndStarterArt(&assets);
    assetgen::AddBoilerArt(&assets);
    assetgen::AddPipingArt(&assets);
    assetgen::AddGaugeArt(textFont.font, &assets);
    assetgen::AddInterfaceArt(textFont.font, &assets);
    // The generator drivetrain belongs to the generator modes' content, beside the campaign's models.
    assetgen::AddGeneratorMachineArt(&campaign);
    assetgen::AddTransmissionArt(textFont.font, &campaign);
    assetgen::AddGeneratorGaugeArt(textFont.font, &campaign);
    assetgen::AddCitySkyArt(textFont.font, &campaign);
    assetgen::AddPowerlineArt(textFont.font, &campaign);
    assetgen::AddCampaignIcons(&campaign);
    // The city view draws the plots and the events' effects as generated geometry, from the RAM copy the game
    // keeps of this pack only.
    assetgen::AddBuildingArt(&buildings);
    assetgen::AddCityEventArt(&buildings);

    ok = assetgen::WriteFontTables(argv[3], textFont, monospacedFont) && ok;
    for (const assetgen::AssetPack* pack : {&assets, &campaign, &buildings, &textGlyphs, &monospacedGlyphs}) {
        ok = pack->Write(assetDirectory) && ok;
    }
    ok = assetgen::WriteParticleTextures(assetDirectory) && ok;
    ok = assetgen::WriteWindowIcon(assetDirectory) && ok;
    std::vector<std::string> soundLines;
    ok = assetgen::WriteSoundFiles(assetDirectory, &soundLines) && ok;
    ok = WriteFileManifest(assetDirectory, soundLines) && ok;
    return ok ? 0 : 1;
}
