/*
 * Turns the JSON text of a sweep into a checked list of variants, and variants into jobs for the
 * simulator. ParseSweep drives the work: listed variants and grids both start in Common as a copy
 * of the game's tables, take their overrides through SetValue and end in Finish, which checks the
 * resulting tables. The helpers report bad input by throwing Failure with the entry's path, and
 * ParseSweep turns that into its false result and error text. The output is filled only once the
 * whole sweep has passed, with the game's own tables first.
 */
#include "tools/sim/Sweep.h"
#include "tools/sim/JsonInput.h"
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <cmath>
#include <set>

namespace sim {

namespace {

using json = nlohmann::json;
// Bounds each grid while it grows and the finished list as a whole; the added "game" entry is not
// counted.
constexpr size_t kMaxVariants = 1000;
constexpr int64_t kMaxKicks = int64_t(1) << 40;

// Carries the finished message from a helper up to ParseSweep, which catches it.
struct Failure {
    std::string what;
};

// Being noreturn lets callers such as WallsOf end on it without returning a value.
[[noreturn]] void Fail(const std::string& where, const std::string& why) { throw Failure{where + ": " + why}; }

// The number must be written as an integer: 20000 passes, while 2e4 and 20000.0 are parsed as
// floating point and refused. An unsigned value too big for int64_t turns negative in the
// conversion and fails the lower bound.
int64_t Kicks(const json& v, const std::string& where) {
    if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > kMaxKicks)
        Fail(where, fmt::format("kicks must be a whole number from 1 to {}", kMaxKicks));
    return v.get<int64_t>();
}

Walls WallsOf(const json& v, const std::string& where) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "both") return Walls::Both;
        if (s == "on") return Walls::On;
        if (s == "off") return Walls::Off;
    }
    if (v.is_boolean()) return v.get<bool>() ? Walls::On : Walls::Off;
    Fail(where, fmt::format("wall must be \"both\", \"on\" or \"off\", not {}", v.dump()));
}

void SetValue(Variant& var, const std::string& name, const json& v, const std::string& where) {
    if (!v.is_number()) Fail(where, fmt::format("'{}' must be a number, not {}", name, v.dump()));
    std::string error;
    if (!SetNamed(var.tables, name, v.get<double>(), error)) {
        const std::string prefix = "'" + name + "': ";  // the entry already names it
        Fail(where, error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
    }
    var.set.emplace_back(name, v.get<double>());
}

// Refuses unknown keys, so a misspelt entry stops the sweep instead of being silently ignored.
void CheckKeys(const json& o, const std::string& where, std::initializer_list<const char*> keys) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known |= it.key() == k;
        if (!known) {
            std::string list;
            for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
            Fail(where, fmt::format("unknown entry '{}' (known: {})", it.key(), list));
        }
    }
}

// name, kicks, wall, set: the parts a variant and a grid share.
Variant Common(const json& o, const std::string& where, int64_t kicks, const char* kind) {
    Variant v;
    v.tables = GameTables();
    // The caller's default holds unless the entry has its own "kicks".
    v.kicks = kicks;
    if (o.contains("name")) {
        if (!o["name"].is_string() || o["name"].get<std::string>().empty() || o["name"].get<std::string>().size() > 80)
            Fail(where + ".name", "must be a text of 1 to 80 characters");
        v.name = o["name"].get<std::string>();
        if (v.name.find_first_of(",\"\n\r") != std::string::npos)
            Fail(where + ".name", "must not hold commas, quotes or line breaks (it is a CSV field)");
    } else if (std::string(kind) == "variant") {
        // A grid may go without a name; its variants are then named by their axis values alone.
        Fail(where, "a variant needs a \"name\"");
    }
    if (o.contains("kicks")) v.kicks = Kicks(o["kicks"], where + ".kicks");
    if (o.contains("wall")) v.walls = WallsOf(o["wall"], where + ".wall");
    if (o.contains("set")) {
        if (!o["set"].is_object()) Fail(where + ".set", "must be an object of named values");
        // The JSON object iterates in sorted key order, not file order, so "keeper.12.flyDistance"
        // is applied before "keeper.all.flyDistance". This matters when two names reach the same
        // value.
        for (auto it = o["set"].begin(); it != o["set"].end(); ++it)
            SetValue(v, it.key(), it.value(), where + ".set." + it.key());
    }
    return v;
}

// Runs after the last override, because a grid's base or a half-built combination need not pass on
// its own; only the final tables count.
void Finish(Variant& v, const std::string& where) {
    if (const std::string why = CheckTables(v.tables); !why.empty()) Fail(where, why);
}

// Keeps six significant digits: 3.10 gives "3.1" and 1234567 gives "1.23457e+06". Axis values that
// differ only beyond that yield equal names, which ParseSweep refuses.
std::string Short(double x) { return fmt::format("{:g}", x); }

void Grid(const json& g, const std::string& where, int64_t kicks, std::vector<Variant>& out) {
    if (!g.is_object()) Fail(where, "a grid must be an object");
    CheckKeys(g, where, {"name", "kicks", "wall", "set", "axes"});
    const Variant base = Common(g, where, kicks, "grid");
    if (!g.contains("axes") || !g["axes"].is_array() || g["axes"].empty())
        Fail(where + ".axes", "a grid needs a list of axes");
    // Each axis replaces this list with every entry combined with every value. Axes of 3 and 2
    // values grow it from 1 to 3 to 6, the last axis varying fastest, with names like "reach
    // keeper.12.flyDistance=2.1 wall=on".
    std::vector<Variant> made{base};
    for (size_t a = 0; a < g["axes"].size(); ++a) {
        const json& ax = g["axes"][a];
        const std::string aw = fmt::format("{}.axes[{}]", where, a);
        if (!ax.is_object()) Fail(aw, "an axis must be an object with \"name\" and \"values\"");
        CheckKeys(ax, aw, {"name", "values"});
        if (!ax.contains("name") || !ax["name"].is_string()) Fail(aw, "an axis needs a \"name\"");
        if (!ax.contains("values") || !ax["values"].is_array() || ax["values"].empty())
            Fail(aw + ".values", "an axis needs a list of values");
        const std::string name = ax["name"].get<std::string>();
        std::vector<Variant> next;
        for (const Variant& m : made)
            for (size_t i = 0; i < ax["values"].size(); ++i) {
                const json& val = ax["values"][i];
                const std::string vw = fmt::format("{}.values[{}]", aw, i);
                Variant v = m;
                // "wall" and "kicks" are fields of the variant, not table values, so they bypass
                // SetValue and replace what the grid itself gave.
                if (name == "wall") {
                    v.walls = WallsOf(val, vw);
                    v.name += (v.name.empty() ? "" : " ") + std::string("wall=") + WallsName(v.walls);
                } else if (name == "kicks") {
                    v.kicks = Kicks(val, vw);
                    v.name += (v.name.empty() ? "" : " ") + fmt::format("kicks={}", v.kicks);
                } else {
                    SetValue(v, name, val, vw);
                    v.name += (v.name.empty() ? "" : " ") + name + "=" + Short(val.get<double>());
                }
                next.push_back(std::move(v));
                // Checked inside the loop, so a huge product stops at the first variant over the
                // limit instead of being built in full.
                if (next.size() > kMaxVariants) Fail(where, fmt::format("more than {} variants", kMaxVariants));
            }
        made = std::move(next);
    }
    for (Variant& v : made) {
        Finish(v, where);
        out.push_back(std::move(v));
    }
}

} // namespace

const char* WallsName(Walls w) { return w == Walls::Both ? "both" : w == Walls::On ? "on" : "off"; }

bool ParseSweep(const std::string& text, const std::string& file, int64_t defaultKicks, std::vector<Variant>& out,
                std::string& error) {
    out.clear();
    json root;
    if (!ParseJsonText(text, file, root, error)) return false;
    try {
        Variant game;
        game.name = "game";
        game.tables = GameTables();
        game.kicks = defaultKicks;
        json variants, grids;
        if (root.is_array()) {
            variants = root;
        } else if (root.is_object()) {
            CheckKeys(root, file, {"kicks", "variants", "grid"});
            // Must be read before any variant or grid, since it is also their default.
            if (root.contains("kicks")) game.kicks = Kicks(root["kicks"], file + ": kicks");
            if (root.contains("variants")) {
                if (!root["variants"].is_array()) Fail("variants", "must be a list");
                variants = root["variants"];
            }
            if (root.contains("grid")) grids = root["grid"].is_array() ? root["grid"] : json::array({root["grid"]});
        } else {
            Fail(file, "a sweep is a list of variants or an object with \"variants\" or \"grid\"");
        }
        std::vector<Variant> list;
        // Without a "variants" entry the value is still null, not an array, and the loop is
        // skipped; grids work the same way.
        for (size_t i = 0; variants.is_array() && i < variants.size(); ++i) {
            const std::string where = fmt::format("variants[{}]", i);
            const json& v = variants[i];
            if (!v.is_object()) Fail(where, "a variant must be an object");
            CheckKeys(v, where, {"name", "kicks", "wall", "set"});
            Variant var = Common(v, where, game.kicks, "variant");
            Finish(var, where);
            list.push_back(std::move(var));
        }
        // A lone grid was wrapped in a list above; its messages still say "grid" rather than
        // "grid[0]", matching the file.
        const bool oneGrid = root.is_object() && root.contains("grid") && !root["grid"].is_array();
        for (size_t i = 0; grids.is_array() && i < grids.size(); ++i)
            Grid(grids[i], oneGrid ? "grid" : fmt::format("grid[{}]", i), game.kicks, list);
        if (list.empty()) Fail(file, "no variants");
        if (list.size() > kMaxVariants) Fail(file, fmt::format("more than {} variants", kMaxVariants));
        // Starting with "game" makes a variant of that name fail as a duplicate.
        std::set<std::string> names{"game"};
        for (size_t i = 0; i < list.size(); ++i)
            if (!names.insert(list[i].name).second)
                Fail(list[i].name, list[i].name == "game" ? "the name \"game\" is kept for the game's own tables"
                                                         : "two variants have this name");
        out.push_back(std::move(game));
        for (Variant& v : list) out.push_back(std::move(v));
    } catch (const Failure& f) {
        // Adds the file name unless the message already starts with it, as those from Fail(file,
        // ...) do.
        error = f.what.rfind(file, 0) == 0 ? f.what : file + ": " + f.what;
        out.clear();
        return false;
    } catch (const json::exception& e) {
        error = fmt::format("{}: {}", file, e.what());
        out.clear();
        return false;
    }
    return true;
}

// If reading fails, `out` keeps its old contents; only ParseSweep clears it.
bool LoadSweep(const std::string& file, int64_t defaultKicks, std::vector<Variant>& out, std::string& error) {
    std::string text;
    if (!ReadJsonFile("--sweep", file, text, error)) return false;
    return ParseSweep(text, file, defaultKicks, out, error);
}

std::vector<Job> JobsOf(const std::vector<Variant>& variants) {
    std::vector<Job> jobs;
    for (const Variant& v : variants) {
        Job j;
        j.name = v.name;
        j.tables = v.tables;
        // The variant's kicks are a total over its chosen cells, not a count per cell: 20 kicks
        // over 8 cells give four cells 3 and four cells 2. Cells of an excluded wall setting stay
        // at 0, so PlanItems makes no items for them.
        j.kicks = SpreadKicks(v.kicks, CellsOf(v.walls));
        jobs.push_back(std::move(j));
    }
    return jobs;
}

} // namespace sim
