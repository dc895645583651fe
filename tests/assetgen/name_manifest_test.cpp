// The name manifest: every asset name the game's code looks up by literal has an asset in the generated packs
// or among the generated named files, every row of the sound table has its generated file; and the scanner that
// collects those names.
#include "app/sound_table.h"
#include "asset_name_scanner.h"
#include "generated_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using asset_names::Kind;

TEST(NameManifestTest, ScannerFindsLiteralNamesOfLookupCallsOnly) {
    const struct {
        const char* source;
        std::vector<std::string> names;
    } cases[] = {
        {R"(model = assets.GetModelAsset("Coin");)", {"Coin"}},
        {R"(assets->GetSceneObject ( "font_a_" "\xB0" );)", {"font_a_\xB0"}},
        {R"(LoadTexture((directory + L"steam_particle.png").c_str(), "Smoke");)", {"Smoke"}},
        {R"(LoadAudioFile(Path(dir, "sfx/a,b.wav"), "Shift_01", 1.0f);)", {"Shift_01"}},
        {R"(GetModelAsset(std::string("TextNum") + digit); GetModelAsset(name);)", {}},
        {R"(ModelAsset* GetModelAsset(std::string_view name) const;)", {}},
        {R"(MyGetTexture("x"); GetTextureCount("y"); GetAudioAsset("Fireworks_01"))", {"Fireworks_01"}},
        {R"(GetTexture(Pick(')', "a"), "b"))", {}},
        // Sprite helpers: the model name, in a braced description its first element; "" asks for no model.
        {R"(AddStaticObject(this, {"Coils", 0.65f, 4, At(1.0f, 2.0f)});)", {"Coils"}},
        {R"(AddStaticObject(p, {"Gear" "Stick", Pick({1, 2}), 3}); AddStaticObject(this, {names[i], 0.0f});)",
         {"GearStick"}},
        {R"(AddStaticObject(this, {"", 0.85f, 0}); AddStaticObject(this, description);)", {}},
        {R"(FindSpriteModel(app, "Gate"); FindSpriteModel(app, style.gate); s->SetModel("Ball");)", {"Gate", "Ball"}},
        {R"(CreateStaticObjectAt(this, "Text_1", {-3.0f, -3.0f, 0.0f, 1.0f}, 64, 1.0f, 1.0f, 0.0f);)", {"Text_1"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const asset_names::FoundName& found : asset_names::Scan(c.source)) {
            names.push_back(found.name);
        }
        EXPECT_EQ(names, c.names) << c.source;
    }
    const std::vector<asset_names::FoundName> found = asset_names::Scan("a;\nb;\nGetAudioAsset(\"Bang\");");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].kind, Kind::Sound);
}

// What the generated assets offer, by kind.
struct GeneratedNames {
    std::set<std::string> models;       // meshes of the packs
    std::set<std::string> sceneObjects; // every named object of the packs
    std::set<std::string> textures;     // named files of the manifest whose file exists
    std::set<std::string> sounds;

    bool Has(Kind kind, const std::string& name) const {
        switch (kind) {
        case Kind::Model:
            return models.contains(name);
        case Kind::SceneObject:
            return sceneObjects.contains(name);
        case Kind::Texture:
            return textures.contains(name);
        case Kind::Sound:
            return sounds.contains(name);
        }
        return false;
    }
};

GeneratedNames CollectGenerated() {
    GeneratedNames names;
    for (const std::string& pack : generated_assets::PackNames()) {
        const koCompiledScene scene = generated_assets::ReadPack(pack);
        EXPECT_FALSE(scene.objects.empty()) << pack;
        for (const koCompiledSceneObject& object : scene.objects) {
            names.sceneObjects.insert(object.header.name);
            if (object.header.type == kSceneObjectMesh) {
                names.models.insert(object.header.name);
            }
        }
    }
    std::ifstream manifest(generated_assets::Directory() + "asset_files.txt");
    EXPECT_TRUE(manifest.is_open());
    std::string kind, name, file;
    while (manifest >> kind >> name >> file) {
        EXPECT_TRUE(fs::exists(generated_assets::Directory() + file)) << file;
        (kind == "sound" ? names.sounds : names.textures).insert(name);
    }
    return names;
}

// Calls visit(path, text) for every .cpp and .h file of the game's sources; returns how many there were.
template <typename Visit> int ForEachGameSource(Visit visit) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(std::string(VNH_SOURCE_DIR) + "/src")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        visit(entry.path(), text.str());
    }
    return files;
}

TEST(NameManifestTest, EveryNameTheGameLooksUpHasAGeneratedAsset) {
    const GeneratedNames generated = CollectGenerated();
    EXPECT_TRUE(generated.textures.contains("Smoke"));
    const int filesScanned = ForEachGameSource([&](const fs::path& path, const std::string& text) {
        for (const asset_names::FoundName& found : asset_names::Scan(text)) {
            EXPECT_TRUE(generated.Has(found.kind, found.name))
                << path.string() << ":" << found.line << " looks up \"" << found.name
                << "\", which no generated asset provides";
        }
    });
    EXPECT_GT(filesScanned, 0) << "the game's sources were found";
}

// Icons travel as data (notification requests, the campaign's notices, list rows), out of the scanner's sight:
// every "Icon..." literal of the game's sources must be a model of the packs, or its card shows an empty square.
TEST(NameManifestTest, EveryIconNamedInTheSourcesIsAGeneratedModel) {
    const GeneratedNames generated = CollectGenerated();
    const std::regex iconName("\"(Icon[A-Z][A-Za-z]*)\"");
    int icons = 0;
    ForEachGameSource([&](const fs::path& path, const std::string& text) {
        for (std::sregex_iterator i(text.begin(), text.end(), iconName), end; i != end; ++i) {
            ++icons;
            EXPECT_TRUE(generated.models.contains((*i)[1].str()))
                << path.string() << " names \"" << (*i)[1].str() << "\", which no generated model provides";
        }
    });
    EXPECT_GT(icons, 0) << "icon names were found";
}

// The scanner cannot see the sound table's names (they are data, not lookup calls, and some are only used
// through constants), so each row is checked here: the manifest lists it as a sound under its own file, and the
// file exists.
TEST(NameManifestTest, EverySoundTableRowHasItsGeneratedFile) {
    std::ifstream manifest(generated_assets::Directory() + "asset_files.txt");
    ASSERT_TRUE(manifest.is_open());
    std::set<std::string> lines;
    for (std::string line; std::getline(manifest, line);) {
        lines.insert(line);
    }
    for (const SoundTableRow& row : kSoundTable) {
        EXPECT_TRUE(lines.contains(std::string("sound ") + row.name + " " + row.file))
            << row.name << " is not in the manifest with " << row.file;
        EXPECT_TRUE(fs::is_regular_file(generated_assets::Directory() + row.file)) << row.file;
    }
}

} // namespace
