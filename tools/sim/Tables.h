#pragma once
// The tuning tables a simulated kick reads: the keeper level table (per level the
// carried "responsive" value, the side-step speed, the dive's slide reach and the
// dive window), the computer shooter's height table by distance, and the duel's
// shooting levels (bend and aim).  The game's own tables are read from the game's
// components; a variant overrides named values of them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

inline constexpr int kKeeperLevels = 14;   ///< keeper levels 0..13
inline constexpr int kShootingLevels = 4;  ///< the duel's shooting levels 0..3

struct KeeperRow {
    float responsive = 0;   ///< carried with the level; the game reads it nowhere
    float moveSpeed = 0;    ///< side-step speed factor
    float flyDistance = 0;  ///< most the dive slides beyond the hand's reach (m)
    float delayFactor = 1;  ///< fraction of the dive animation used as the dive window
    /// Playback rate of the clone's dive, which sets the dive window (the generated dives
    /// last 1 s at rate 1); the keeper's own dive keeps its lead on it.  0: the game's own.
    float diveSpeed = 0;
    bool operator==(const KeeperRow&) const = default;
};

/// One row of the computer shooter's flight heights at a ground distance (m).
struct ShooterRow {
    float distance = 0, yMidMin = 0, yEndMinWhenMidMin = 0, yEndMaxWhenMidMin = 0, yMidMax = 0,
          yEndMinWhenMidMax = 0, yEndMaxWhenMidMax = 0;
    bool operator==(const ShooterRow&) const = default;
};

/// Bend strength and aim difficulty of a duel shooting level.
struct ShootingLevel {
    float curveLevel = 0;
    float difficulty = 0;
    bool operator==(const ShootingLevel&) const = default;
};

/// Who takes the kicks: the computer shooter of the game, or one that plays like a person
/// (see PlayerShooter.h), whose aim error grows as the shooting level falls.
enum class Shooter : uint8_t { Computer = 0, Player = 1 };

struct Tables {
    std::array<KeeperRow, kKeeperLevels> keeper{};
    std::vector<ShooterRow> shooter;
    std::array<ShootingLevel, kShootingLevels> shooting{};
    Shooter shooterModel = Shooter::Computer;
    /// The person's aim error per shooting level: one standard deviation across the goal
    /// line and one in height (m), as freekick-aim measures them from scripted swipes
    /// (tools/README.md).  Read only with Shooter::Player.
    std::array<float, kShootingLevels> playerSpread{0.75f, 0.52f, 0.31f, 0.16f};
    std::array<float, kShootingLevels> playerHeightSpread{0.34f, 0.28f, 0.21f, 0.19f};
    bool operator==(const Tables&) const = default;
    /// A digest of every value: equal tables, equal digests.
    uint64_t Fingerprint() const;
};

/// The game's own tables, read once from a match scene's components.
const Tables& GameTables();

/// Named values: "keeper.L.F" (L a level 0-13 or "all"; F responsive, moveSpeed,
/// flyDistance, delayFactor or diveSpeed), "shooter.R.F" (R a row 0-5 or "all"; F distance,
/// yMid_Min, yEnd_Min_When_Mid_Min, yEnd_Max_When_Mid_Min, yMid_Max,
/// yEnd_Min_When_Mid_Max or yEnd_Max_When_Mid_Max), "shooting.S.F" (S 0-3 or "all";
/// F bend or aim) and "player.S.spread" (S 0-3 or "all": the person's aim error, m).  Sets `name` to `value`; false with `error` for an unknown name or a
/// value outside the name's range.
bool SetNamed(Tables& t, const std::string& name, double value, std::string& error);
/// The value of a single (not "all") name; none when unknown.
std::optional<double> GetNamed(const Tables& t, const std::string& name);
/// What makes a set of tables unusable (shooter distances not rising, a minimum height
/// above its maximum); empty when they are fine.
std::string CheckTables(const Tables& t);
/// Every single name, in table order (for help and tests).
std::vector<std::string> AllNames();

} // namespace sim
