// The whole game on a display (run under xvfb-run): from a first start, the campaign is started the way the main
// menu's START does; a script object answers the first letter the way the letter card's buttons do (EASY for the
// welcome letter, rewards claimed), waits for the difficulty logo, takes a screenshot of the campaign scene and
// closes the game; a second start with the same data comes back into the saved campaign with the difficulty kept.
// Real time: labelled long.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "../app/window_readback.h"
#include "app/base_game_mode.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "../app/temp_directory.h"

namespace {

using campaign::GeneratorDlc;
namespace bridge = campaign::GeneratorDlcBridge;

constexpr int32_t kWelcomeLetter = 3584;
constexpr int32_t kEasyAnswer = 3;       // difficulty 3 - answer
constexpr double kGiveUpSeconds = 240.0; // simulated s without a chosen difficulty

// What the first session saw.
struct PlayResult {
    bool started = false;
    int letters = 0; // letters answered
    int32_t difficulty = 4;
    Screenshot shot;
};

class CampaignScript : public GameObject {
public:
    void Update(float) override {
        auto* mode = dynamic_cast<GeneratorDlc*>(app->GetCurrentMode());
        if (mode == nullptr) {
            if (!switched && dynamic_cast<BaseGameMode*>(app->GetCurrentMode()) != nullptr) {
                app->ChangeGameMode(GeneratorDlc::kModeId, true); // what the menu's START does
                switched = true;
            }
            return;
        }
        campaign::GeneratorDlcVisualization* scene = mode->GetCampaignScene();
        if (scene == nullptr) {
            return;
        }
        result.started = true;
        if (app->IsPaused()) {
            app->SetPaused(false);
        }
        if (mode->IsPaused()) {
            mode->SetPaused(false);
        }
        const campaign::GeneratorDlcSnapshot& s = mode->GetChannel()->CurrentState();
        const double t = static_cast<double>(app->host->GetSimulatedTime()) * 1e-9;
        for (const campaign::Letter& letter : s.letters) {
            const auto sequence = static_cast<int16_t>(letter.Sequence());
            if (letter.IsAwaiting() && letter.ResponseType() != 0 && answered.insert(sequence).second) {
                result.letters += 1;
                app->PostToSimulation(new bridge::RespondToLetterMessage(
                    sequence, letter.Id() == kWelcomeLetter ? kEasyAnswer : 0, mode));
            }
            if (letter.RewardHundreds() != 0 && !letter.IsClaimed() && claimed.insert(sequence).second) {
                app->PostToSimulation(new bridge::ClaimLetterRewardEvent(sequence, mode));
            }
        }
        result.difficulty = s.difficulty;
        if (s.difficulty != 4 && scene->logoOpacity.value > 0.99f && result.shot.rgba.empty()) {
            result.shot = ReadFrontBuffer(app);
            app->RequestClose();
        } else if (t > kGiveUpSeconds) {
            app->RequestClose();
        }
    }

    bool switched = false;
    std::set<int16_t> answered;
    std::set<int16_t> claimed;
    PlayResult result;
};

// Resumes whatever mode the start-up chose and reports it with the campaign's difficulty, then closes.
class ResumeScript : public GameObject {
public:
    void Update(float) override {
        if (auto* mode = dynamic_cast<GeneratorDlc*>(app->GetCurrentMode())) {
            campaign = true;
            difficulty = mode->GetChannel()->CurrentState().difficulty;
            if (++frames > 30) {
                app->RequestClose();
            }
        } else if (++frames > 600) {
            app->RequestClose();
        }
    }
    bool campaign = false;
    int32_t difficulty = 4;
    int frames = 0;
};

template <class Script> std::unique_ptr<GameApplication> StartWith(Script* script) {
    auto app = std::make_unique<GameApplication>();
    if (!app->Initialize(StartupOptions{})) {
        return nullptr;
    }
    script->RunsWhilePaused = true;
    app->AddObject(script);
    script->Initialize(app.get());
    return app;
}

TEST(CampaignPlay, TheFirstLetterIsAnsweredAndTheCampaignComesBackAfterAQuit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build cannot run the campaign in real time";
#endif
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    TempDirectory dir;
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);

    auto* script = new CampaignScript();
    auto app = StartWith(script);
    ASSERT_NE(app, nullptr);
    app->Run();
    const PlayResult played = script->result;
    app->Shutdown();
    app.reset();

    ASSERT_TRUE(played.started) << "the campaign was started and its scene built";
    EXPECT_GE(played.letters, 1) << "the first letter arrived and was answered";
    EXPECT_EQ(played.difficulty, 0) << "EASY chosen in the welcome letter";
    ASSERT_FALSE(played.shot.rgba.empty());
    const std::string png = std::string(VNH_BUILD_DIR) + "/campaign_play.png";
    stbi_write_png(png.c_str(), played.shot.width, played.shot.height, 4, played.shot.rgba.data(),
                   played.shot.width * 4);
    EXPECT_GT(DistinctColours(played.shot), 16) << "the campaign scene is drawn: " << png;

    auto* resume = new ResumeScript();
    app = StartWith(resume);
    ASSERT_NE(app, nullptr);
    app->Run();
    const bool campaign = resume->campaign;
    const int32_t difficulty = resume->difficulty;
    app->Shutdown();
    app.reset();
    EXPECT_TRUE(campaign) << "the second start comes back into the campaign";
    EXPECT_EQ(difficulty, 0) << "with the chosen difficulty";
}

} // namespace
