// The web pages the menus link to, and opening one in the system's browser. Main thread only.
#pragma once

namespace WebPages {
// Fixed addresses; nothing read from files or typed by the player ever reaches the opener.
inline constexpr const char* kCommunity = "https://community.varnholt.example/invite";
inline constexpr const char* kVideoChannel = "https://videos.varnholt.example/channel";
inline constexpr const char* kMembership = "https://members.varnholt.example/join";
inline constexpr const char* kCampaignTutorial = "https://videos.varnholt.example/urban-wirevale-tutorial";
} // namespace WebPages

// Hands the address to the desktop's default handler (no shell involved). A failure (no browser, no desktop) is
// ignored: the player simply sees no page.
void OpenWebPage(const char* address);

// The opener the menus call; tests put a recorder in its place.
using WebPageOpener = void (*)(const char* address);
