#pragma once
// The one look every screen shares: its colours, the size of a control for each
// role, the cards' corners and title band, the text sizes.  Sizes are reference
// pixels of a 1080x1920 canvas (portrait) or 1920x1080 (landscape); every control
// is at least kMinControl on its short side, which is 44 points on the smallest
// phone the game is laid out for (360x800 points, where a canvas fits the screen
// at a third of its reference size).
#include "engine/core/Math.h"

namespace eng::ui::theme {

// ---- colours ----
inline const Vec4 kScrim{0.01f, 0.03f, 0.08f, 0.66f};   ///< the veil behind a card
inline const Vec4 kCard{0.06f, 0.12f, 0.23f, 1};        ///< a card's face (opaque)
inline const Vec4 kBandColor{0.11f, 0.33f, 0.66f, 1};   ///< a card's title band
inline const Vec4 kTile{0.1f, 0.2f, 0.36f, 1};          ///< a tile's face
inline const Vec4 kPrimary{0.13f, 0.62f, 0.27f, 1};     ///< go on: Play, Next, Accept
inline const Vec4 kSecondary{0.16f, 0.44f, 0.84f, 1};   ///< the other choices
inline const Vec4 kDanger{0.78f, 0.22f, 0.2f, 1};       ///< leave, give up, quit
inline const Vec4 kQuiet{0.22f, 0.27f, 0.36f, 1};       ///< links and small extras
inline const Vec4 kGold{1, 0.82f, 0.18f, 1};            ///< coins, stars, rewards
inline const Vec4 kText{1, 1, 1, 1};
inline const Vec4 kSoftText{0.8f, 0.86f, 0.95f, 1};     ///< lines under a title
inline const Vec4 kLockBadge{0.05f, 0.07f, 0.12f, 0.85f};

// ---- geometry (reference pixels) ----
inline constexpr float kMinControl = 132;   ///< short side of every control
inline constexpr float kCardRounding = 44;
inline constexpr float kTileRounding = 36;
inline constexpr float kBand = 150;          ///< height of a card's title band
inline constexpr float kMargin = 48;         ///< inside a card, between rows
inline constexpr float kTitleFont = 76;
inline constexpr float kBodyFont = 50;

/// What a control is for; one size per role.
enum class Role {
    Primary,   ///< the main choice of a card (Play, Next, Accept)
    Secondary, ///< the other choices of a card, stacked under the first
    Row,       ///< a choice in a row of equals (the menu's bottom row, Yes / No)
    Corner,    ///< Back, Exit, Pause: one per screen corner
};
/// Size of a control of `role` in reference pixels.
inline Vec2 Size(Role role) {
    switch (role) {
    case Role::Primary: return {600, 170};
    case Role::Secondary: return {600, 140};
    case Role::Row: return {360, kMinControl};
    case Role::Corner: return {300, kMinControl};
    }
    return {300, kMinControl};
}

} // namespace eng::ui::theme
