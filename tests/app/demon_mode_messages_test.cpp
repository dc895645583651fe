// The demon-mode requests through the host: the flag in the current mode's common controls on the simulation
// side, and what the application records when they come back.
#include <gtest/gtest.h>

#include "mode_rig.h"
#include "simulation/demon_mode_messages.h"

namespace {

// Runs each demon-mode request through a fresh AppRig and checks both ends: the flag in the mode's
// controls and what the application recorded. The two can differ: a repeated enter is recorded
// though the flag stays 1, and an enter without controls is recorded though no flag changes.
TEST(DemonModeMessages, OnlyAModeThatAllowsDemonModeChangesTheFlagAndOnlyAcceptedRequestsAreRecorded) {
    struct Case {
        const char* name;
        bool allowed;
        bool withControls;
        uint8_t flagBefore;
        bool enter; // else exit
        uint8_t flagAfter;
        bool recorded;
    };
    const Case cases[] = {
        {"enter", true, true, 0, true, 1, true},
        {"enter again", true, true, 1, true, 1, true},
        {"enter where not allowed", false, true, 0, true, 0, false},
        {"enter without controls", true, false, 0, true, 0, true},
        {"exit", true, true, 1, false, 0, true},
        {"exit when not in demon mode", true, true, 0, false, 0, false},
        {"exit where not allowed", false, true, 1, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppRig rig;
        rig.app.ChangeGameMode(0, false);
        rig.Start();
        TestMode* mode = rig.Current();
        ASSERT_NE(mode, nullptr);
        mode->demonModeAllowed = c.allowed;
        mode->withControls = c.withControls;
        // The flag is set even when withControls is false, so the check below can show that the
        // request left it alone.
        mode->controls->demonFlag = c.flagBefore;

        if (c.enter) {
            rig.app.PostToSimulation(new EnterDemonModeMessage());
        } else {
            rig.app.PostToSimulation(new ExitDemonModeMessage());
        }
        // A request has to reach the simulation and its answer has to come back, so input, step
        // and pump are repeated over three frames before anything is checked.
        for (int frame = 0; frame < 3; ++frame) {
            rig.app.SendInput(false);
            rig.Step();
            rig.Pump();
        }

        EXPECT_EQ(mode->controls->demonFlag, c.flagAfter);
        EXPECT_EQ(c.enter ? rig.app.HasEnteredDemonMode() : rig.app.HasLeftDemonMode(), c.recorded);
        // The opposite record must stay unset in every case, accepted or not.
        EXPECT_FALSE(c.enter ? rig.app.HasLeftDemonMode() : rig.app.HasEnteredDemonMode());
    }
}

} // namespace
