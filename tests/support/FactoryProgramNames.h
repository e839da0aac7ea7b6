// The names of the 128 factory programs in their order, as the instrument must give them: what
// the program list, the host's program names and a stored bank are checked against.
#pragma once

#include <array>

namespace test_support {

// The names stand packed as a table, not one a line.
// clang-format off
inline constexpr std::array<const char*, 128> kFactoryProgramNames = {
    "Basic Bass Drum 1 (soft)", "Basic Bass Drum 2 (click)", "Basic Bass Drum 3 (click)",
    "Basic Kick Drum 1", "Basic Kick Drum 2", "Electronic Kick", "Tight Kick by QPN-357",
    "Laser Kick", "Pulse Beat", "Oldschool Bass Drum 1", "Oldschool Bass Drum 2",
    "Oldschool Bass Drum 3", "Oldschool Bass Drum 4", "Oldschool Bass Drum 5",
    "#HARDCORE BASS DRUMS#", "Mainstream Bass Drum 1", "Mainstream Bass Drum 2",
    "Mainstream Bass Drum 3", "Next-Millenium Kick", "Darkcore Bass Drum 1", "Darkcore Bass Drum 2",
    "Rawstyle Kick", "ZUV Bass Drum", "ZUV Kick Drum", "Plexi-Drum", "Industrial Bass Drum",
    "Low Q Bass Drum 1", "Low Q Bass Drum 2", "Re-Born", "Tesk Doomcore-Kick",
    "Deep-Underground-Beat", "Bass-Megastructure", "Terrorcore Beat 1", "Terrorcore Beat 2",
    "Killer Beat", "Dirty Beat", "Frenchcore Kick", "Speedcore Kick 1", "Speedcore Kick 2",
    "Bounce Kick 1", "Bounce Kick 2", "NoiseCore Kick", "Amiga 8-bit Powerkick 1",
    "Amiga 8-bit Powerkick 2", "Dravotni Kick Drum 1", "Dravotni Kick Drum 2", "Vemo Kick Drum 1",
    "Vemo Kick Drum 2", "Da Krom Pusher", "Gabber Kick 1", "Gabber Kick 2", "High Performance Beat",
    "Quarnholt Kick Drum 1", "Quarnholt Kick Drum 2", "Quarnholt Kick Drum 3",
    "Quarnholt Kick Drum 4", "Krom-Murder Kick", "Dark Matter Detector", "Industrial Crunch",
    "T.Vrelm Bass Drum 1", "T.Vrelm Bass Drum 2", "#DRUM AND FX SECTION#", "Drum Body by QPN-357",
    "Ride Cymbal by Nilo_Fempt", "Closed Hihat by PelziT", "Open Hihat by QPN-357", "Snare-Drum",
    "A Coder Ate My Pigeon", "Silver Submarine", "Laser FX", "Ocean-Waves by Mirtovel",
    "#BASS SECTION#", "Raw Bassground", "The shadow out of bass", "Underground Dub Bass",
    "The Sorcery of D&B Bass", "Deadly Spell D&B Bass", "The Holy Krom", "Fusion Bass 1",
    "Fusion Bass 2", "Acid Tube Bass by QPN-357", "#STRING INSTRUMENTS#", "Guitar by Mirtovel",
    "Orvel Tamm's Violin", "Virtual Cello", "Virtual Banjo", "#WIND INSTRUMENTS#",
    "Chinese Flute by Ozmar", "Virtual Horn", "Virtual Harmonica", "Harmonica by Mirtovel",
    "Dark Organ by Oswin Tarrabel", "#PAD SECTION#", "Synth Choir by QPN-357", "Relic Pad",
    "Raw Structured Pad", "Space-Cut Pad", "Prophecy Pad", "Delirium Pad", "#SYNTH SOUNDS#",
    "Saw Lead 1", "Saw Lead 2 (detuned)", "Saw Lead 3 (modulated)", "Super Saw Lead 1",
    "Super Saw Lead 2", "Classic Hardcore Lead", "Cyber Realizm", "Exothermic Hardstyle Lead",
    "Endothermic Hardcore Lead", "Square Lead 1", "Square Lead 2 (detuned)", "Chip-Tune-Velto D-16",
    "Chip-Tune-Velto M-16", "8-bit Retro (major)", "8-bit Retro (minor)", "1980 Game-Nation",
    "Quillo's Happy Chord", "Positive Dub Madness", "High above the sky", "Dark Phuture Lead",
    "Event Horizon Lead (phased)", "Hard-D&B-Lead 1", "Filter Synth", "T.Vrelm A-Y-Synth",
    "Big Pitcher", "Vibes 1", "Vibes 2", "Basic Sine wave"};
// clang-format on

}  // namespace test_support
