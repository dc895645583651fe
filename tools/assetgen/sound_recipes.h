// The recipes of the game's sounds, one function per sound, each returning the finished buffer (peak-normalised;
// loops already seamless). Grouped by file: interface, events, ambience, music. One thread per call.
#pragma once

#include "synth_signal.h"

namespace assetgen {

// Interface: short and dry.
Signal ClickSound();
Signal HoverSound();
Signal RatchetSound();
Signal SlideOpenSound();
Signal ConfirmSound();
Signal DisabledButtonSound();
Signal RejectedTransactionSound();
Signal PageFlipSound(int variant); // 0..2
Signal MoneySound(int variant);    // 0..2
Signal SignatureSound();

// Events of the engine, the power line and the campaign.
Signal ShiftInSound();
Signal ShiftOutSound();
Signal PowerlineInstallSound(int variant); // 0..2
Signal PowerlineBreakSound();
Signal PowerlineSnipSound();
Signal BoilerRepairSound();
Signal CableRowConnectSound();
Signal TaskCompletedSound();
Signal TaskFailedSound();
Signal NewLetterSound();
Signal OutageSound(bool planned);
Signal ReconnectSound(bool planned);
Signal ReminderSound();
Signal FireworksSound(int variant); // 0..2

// Ambient loops.
Signal ForestDayLoop();
Signal ForestNightLoop();
Signal CityDayLoop();
Signal CityNightLoop();

// Music: the event loops and the end-credits theme.
Signal ConcertLoop();
Signal NewYearLoop();
Signal SportsEventLoop();
Signal CreditsTheme();

} // namespace assetgen
