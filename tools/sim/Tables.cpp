/*
 * Turns dotted names such as "keeper.3.moveSpeed" into reads and writes of single floats in a
 * Tables. Setting and getting share one path: the name is split in three, the row text and the
 * field text each become an index, and a helper maps the field index to a member of the row. The
 * constant field arrays hold the spellings and ranges for the keeper, shooter and shooting tables,
 * and their order ties them to those helpers. Values are range-checked one at a time when set,
 * while relations between values are left to a separate check over the whole shooter table.
 */
#include "tools/sim/Tables.h"
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace sim {

namespace {

// Both ends are accepted, and the comparison is made on the double before it is narrowed to float.
struct Field {
    const char* name;
    double lo, hi;  // accepted range
};

// The order must match the pointer array in KeeperField: a name's position here is the index used
// there. Inserting a field in one place only would make names write to the wrong member.
constexpr Field kKeeperFields[] = {
    {"responsive", 0, 100}, {"moveSpeed", 0, 100}, {"flyDistance", 0, 20}, {"delayFactor", 0, 1},
    {"diveSpeed", 0.1, 10}};
// Same order as the pointers in ShooterField; the count of seven is also written out in the
// Fingerprint loop.
constexpr Field kShooterFields[] = {{"distance", 0, 200},          {"yMid_Min", 0, 20},
                                    {"yEnd_Min_When_Mid_Min", 0, 20}, {"yEnd_Max_When_Mid_Min", 0, 20},
                                    {"yMid_Max", 0, 20},          {"yEnd_Min_When_Mid_Max", 0, 20},
                                    {"yEnd_Max_When_Mid_Max", 0, 20}};
constexpr Field kShootingFields[] = {{"bend", 0, 1}, {"aim", 0, 1}};

// f is not checked, so callers must rule out the -1 of FieldIndex first. The pointer leads into r
// and is good only as long as that row stays in place.
float* KeeperField(KeeperRow& r, int f) {
    float* v[] = {&r.responsive, &r.moveSpeed, &r.flyDistance, &r.delayFactor, &r.diveSpeed};
    return v[f];
}
float* ShooterField(ShooterRow& r, int f) {
    float* v[] = {&r.distance, &r.yMidMin, &r.yEndMinWhenMidMin, &r.yEndMaxWhenMidMin,
                  &r.yMidMax,  &r.yEndMinWhenMidMax, &r.yEndMaxWhenMidMax};
    return v[f];
}
// "bend" is stored in curveLevel and "aim" in difficulty; an index other than 0 yields difficulty.
float* ShootingField(ShootingLevel& r, int f) { return f == 0 ? &r.curveLevel : &r.difficulty; }

template <size_t N>
int FieldIndex(const Field (&fields)[N], const std::string& name) {
    // The match is exact and case-sensitive: "movespeed" does not find "moveSpeed".
    for (size_t i = 0; i < N; ++i)
        if (name == fields[i].name) return int(i);
    return -1;
}

template <size_t N>
std::string FieldList(const Field (&fields)[N]) {
    std::string s;
    for (size_t i = 0; i < N; ++i) s += (i ? ", " : "") + std::string(fields[i].name);
    return s;
}

// "a.b.c" -> three parts; false for any other shape.
bool Split(const std::string& name, std::string& a, std::string& b, std::string& c) {
    const size_t p = name.find('.');
    if (p == std::string::npos) return false;
    const size_t q = name.find('.', p + 1);
    // For "keeper.3.moveSpeed" the dots are at 6 and 8, giving "keeper", "3" and "moveSpeed".
    // Empty parts still pass, so "keeper..moveSpeed" splits here and is turned down later, by
    // RowIndex.
    if (q == std::string::npos || name.find('.', q + 1) != std::string::npos) return false;
    a = name.substr(0, p);
    b = name.substr(p + 1, q - p - 1);
    c = name.substr(q + 1);
    return true;
}

// Row index "0".."count-1", or -1 for "all"; -2 when neither.
int RowIndex(const std::string& s, int count) {
    if (s == "all") return -1;
    // At most three digits reach std::stoi, so it can neither throw nor overflow. Signs and spaces
    // are refused, while leading zeros pass: "03" is row 3.
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return -2;
    const int v = std::stoi(s);
    // With 14 keeper levels "13" gives 13 and "14" gives -2.
    return v < count ? v : -2;
}

// FNV-1a over raw bytes. The running hash comes in as h, so calls chain and the order of the calls
// is part of the result.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

} // namespace

// Reordering the additions, or changing the width of a hashed value, changes the digest of the
// same tables.
uint64_t Tables::Fingerprint() const {
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&](float v) { h = Fnv(h, &v, sizeof v); };
    for (const KeeperRow& r : keeper) {
        add(r.responsive);
        add(r.moveSpeed);
        add(r.flyDistance);
        add(r.delayFactor);
        add(r.diveSpeed);
    }
    // The shooter table is the only part of variable length; hashing its row count first marks
    // where its values end and the shooting values begin.
    const uint64_t rows = shooter.size();
    h = Fnv(h, &rows, sizeof rows);
    // Each row is copied because ShooterField wants a mutable reference and this method is const.
    for (ShooterRow r : shooter)
        for (int f = 0; f < 7; ++f) add(*ShooterField(r, f));
    for (const ShootingLevel& s : shooting) {
        add(s.curveLevel);
        add(s.difficulty);
    }
    // The computer's tables hash as they always did; a person's kicks add what they read.
    if (shooterModel == Shooter::Player) {
        // With the computer shooter, tables that differ only in the spreads share a digest,
        // although operator== tells them apart.
        const uint8_t model = uint8_t(shooterModel);
        h = Fnv(h, &model, sizeof model);
        for (float s : playerSpread) add(s);
        for (float s : playerHeightSpread) add(s);
    }
    return h;
}

// On failure t is untouched, since the checks come before the first write; on success error keeps
// whatever it held. A bad row is reported ahead of a bad field, and both ahead of a value out of
// range.
bool SetNamed(Tables& t, const std::string& name, double value, std::string& error) {
    std::string table, row, field;
    if (!Split(name, table, row, field)) {
        error = fmt::format("'{}': not a tuning value (keeper.LEVEL.FIELD, shooter.ROW.FIELD or shooting.LEVEL.FIELD)",
                            name);
        return false;
    }
    auto check = [&](const Field& f) {
        // NaN compares false against both bounds and would slip through without the isfinite test.
        if (!std::isfinite(value) || value < f.lo || value > f.hi) {
            error = fmt::format("'{}': {} is outside {:g} to {:g}", name, value, f.lo, f.hi);
            return false;
        }
        return true;
    };
    if (table == "keeper") {
        const int r = RowIndex(row, kKeeperLevels), f = FieldIndex(kKeeperFields, field);
        if (r == -2) error = fmt::format("'{}': no keeper level '{}' (0-13 or all)", name, row);
        else if (f < 0) error = fmt::format("'{}': no keeper value '{}' ({})", name, field, FieldList(kKeeperFields));
        // The order of the tests matters: check runs only once f is known to be a real index, so
        // the array is never read at -1.
        if (r == -2 || f < 0 || !check(kKeeperFields[f])) return false;
        // A negative r can only be the -1 of "all" by now, which writes the value to every level.
        for (int i = 0; i < kKeeperLevels; ++i)
            if (r < 0 || r == i) *KeeperField(t.keeper[size_t(i)], f) = float(value);
        return true;
    }
    if (table == "shooter") {
        const int r = RowIndex(row, int(t.shooter.size())), f = FieldIndex(kShooterFields, field);
        if (r == -2) error = fmt::format("'{}': no shooter row '{}' (0-{} or all)", name, row, t.shooter.size() - 1);
        else if (f < 0) error = fmt::format("'{}': no shooter value '{}' ({})", name, field, FieldList(kShooterFields));
        if (r == -2 || f < 0 || !check(kShooterFields[f])) return false;
        for (size_t i = 0; i < t.shooter.size(); ++i)
            if (r < 0 || r == int(i)) *ShooterField(t.shooter[i], f) = float(value);
        return true;
    }
    if (table == "shooting") {
        const int r = RowIndex(row, kShootingLevels), f = FieldIndex(kShootingFields, field);
        if (r == -2) error = fmt::format("'{}': no shooting level '{}' (0-3 or all)", name, row);
        else if (f < 0) error = fmt::format("'{}': no shooting value '{}' ({})", name, field, FieldList(kShootingFields));
        if (r == -2 || f < 0 || !check(kShootingFields[f])) return false;
        for (int i = 0; i < kShootingLevels; ++i)
            if (r < 0 || r == i) *ShootingField(t.shooting[size_t(i)], f) = float(value);
        return true;
    }
    if (table == "player") {
        const int r = RowIndex(row, kShootingLevels);
        if (r == -2) error = fmt::format("'{}': no shooting level '{}' (0-3 or all)", name, row);
        else if (field != "spread" && field != "height")
            error = fmt::format("'{}': no player value '{}' (spread or height)", name, field);
        // This table has no field array, so a Field is built on the spot with the range 0 to 5 m.
        // It borrows the text of field, which outlives the call.
        if (r == -2 || (field != "spread" && field != "height") || !check(Field{field.c_str(), 0, 5})) return false;
        auto& to = field == "spread" ? t.playerSpread : t.playerHeightSpread;
        for (int i = 0; i < kShootingLevels; ++i)
            if (r < 0 || r == i) to[size_t(i)] = float(value);
        return true;
    }
    error = fmt::format("'{}': no table '{}' (keeper, shooter, shooting or player)", name, table);
    return false;
}

// "all" gives no value, because r >= 0 shuts out -1 as well as -2. A value comes back as the
// stored float widened to double, so one set as 0.1 is not exactly 0.1 when read.
std::optional<double> GetNamed(const Tables& t, const std::string& name) {
    std::string table, row, field;
    if (!Split(name, table, row, field)) return std::nullopt;
    // The field helpers take mutable rows, so they are pointed at a copy and t stays const.
    Tables copy = t;
    if (table == "keeper") {
        const int r = RowIndex(row, kKeeperLevels), f = FieldIndex(kKeeperFields, field);
        if (r >= 0 && f >= 0) return *KeeperField(copy.keeper[size_t(r)], f);
    } else if (table == "shooter") {
        const int r = RowIndex(row, int(t.shooter.size())), f = FieldIndex(kShooterFields, field);
        if (r >= 0 && f >= 0) return *ShooterField(copy.shooter[size_t(r)], f);
    } else if (table == "shooting") {
        const int r = RowIndex(row, kShootingLevels), f = FieldIndex(kShootingFields, field);
        if (r >= 0 && f >= 0) return *ShootingField(copy.shooting[size_t(r)], f);
    } else if (table == "player") {
        const int r = RowIndex(row, kShootingLevels);
        if (r >= 0 && field == "spread") return t.playerSpread[size_t(r)];
        if (r >= 0 && field == "height") return t.playerHeightSpread[size_t(r)];
    }
    return std::nullopt;
}

// SetNamed can leave a minimum above its maximum, as it looks at one value alone; run this after
// the last override. Only the first problem found is returned.
std::string CheckTables(const Tables& t) {
    for (size_t i = 0; i < t.shooter.size(); ++i) {
        const ShooterRow& r = t.shooter[i];
        // Written as a negated "greater than" so that equal distances fail, and NaN too: rows at
        // 10 and 10 are refused.
        if (i > 0 && !(r.distance > t.shooter[i - 1].distance))
            return fmt::format("shooter row {}: distance {:g} does not rise above row {}'s {:g}", i, r.distance, i - 1,
                               t.shooter[i - 1].distance);
        if (r.yMidMin > r.yMidMax) return fmt::format("shooter row {}: yMid_Min above yMid_Max", i);
        if (r.yEndMinWhenMidMin > r.yEndMaxWhenMidMin)
            return fmt::format("shooter row {}: yEnd_Min_When_Mid_Min above yEnd_Max_When_Mid_Min", i);
        if (r.yEndMinWhenMidMax > r.yEndMaxWhenMidMax)
            return fmt::format("shooter row {}: yEnd_Min_When_Mid_Max above yEnd_Max_When_Mid_Max", i);
    }
    return {};
}

std::vector<std::string> AllNames() {
    std::vector<std::string> out;
    for (int l = 0; l < kKeeperLevels; ++l)
        for (const Field& f : kKeeperFields) out.push_back(fmt::format("keeper.{}.{}", l, f.name));
    // No table is passed in, so the six shooter rows are written out here rather than taken from a
    // table's size.
    for (int r = 0; r < 6; ++r)
        for (const Field& f : kShooterFields) out.push_back(fmt::format("shooter.{}.{}", r, f.name));
    for (int s = 0; s < kShootingLevels; ++s)
        for (const Field& f : kShootingFields) out.push_back(fmt::format("shooting.{}.{}", s, f.name));
    for (int s = 0; s < kShootingLevels; ++s) out.push_back(fmt::format("player.{}.spread", s));
    return out;
}

} // namespace sim
