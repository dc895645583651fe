// The control panel on the campaign viewer rig: a panel of the campaign scene's size with the letter, part and
// statistics viewers it switches, attached to the rig's campaign, and the input record's save round trip.
// Main thread.
#pragma once

#include "campaign_viewer_rig.h"

#include "app/serializer.h"
#include "campaign/generator_dlc_input.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/control_panel_tabs.h"
#include "campaign_ui/letter_viewer.h"
#include "campaign_ui/part_viewer.h"
#include "campaign_ui/stats_viewer.h"

#include <gtest/gtest.h>

namespace campaigntest {

// The input record written to a save and read back into a fresh record, as loading a campaign does.
inline campaign::GeneratorDlcInput SavedAndLoaded(campaign::GeneratorDlcInput& input) {
    Serializer writer;
    writer.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    input.Serialize(writer);
    Serializer reader;
    reader.SetData(writer.Data(), writer.Size());
    reader.BeginRead();
    campaign::GeneratorDlcInput loaded;
    loaded.Serialize(reader);
    EXPECT_TRUE(reader.IsValid());
    return loaded;
}

struct ControlPanelRig : CampaignViewerRig {
    static constexpr float kWidth = 0.3f; // about the campaign scene's panel
    static constexpr float kHeight = 0.09f;

    ControlPanelRig() {
        letters = Create<campaign::LetterViewer>();
        letters->SetMode(&campaign);
        parts = Create<campaign::wvdlc::PartViewer>();
        parts->Bind(&campaign);
        stats = Create<campaign::wvdlc::StatsViewer>();
        stats->Bind(&campaign);
        stats->Hidden = true;
        panel = Create<campaign::ControlPanel>();
        panel->Attach(&campaign);
        panel->SetViews({letters, parts, stats, nullptr});
        panel->SetSize(kWidth, kHeight);
        MoveMouse(0, 390); // away from every control
        Step();
        panel->Refresh();
        recorder.Clear();
    }

    campaign::GeneratorDlcInput& Input() { return campaign.GetChannel()->StagingInput(); }
    campaign::Tabs& Tabs() { return *panel->GetTabs(); }

    campaign::LetterViewer* letters = nullptr;
    campaign::wvdlc::PartViewer* parts = nullptr;
    campaign::wvdlc::StatsViewer* stats = nullptr;
    campaign::ControlPanel* panel = nullptr;
};

} // namespace campaigntest
