#pragma once
// Control-bound operations by name ("MainmenuHandler.SelectLevels"), owned by
// the component that registered them.  Buttons and scripted `call` lines reach
// the game through here; an operation of a destroyed component is gone.
#include "engine/core/Handle.h"
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace eng {

using OpArg = std::variant<std::monostate, int, float, std::string>;

class Operations {
public:
    using Fn = std::function<void(const OpArg&)>;
    void Register(Handle owner, std::string name, Fn fn);
    /// Calls the latest live registration of `name`.  False when none is live.
    bool Call(const std::string& name, const OpArg& arg = {});
    bool Has(const std::string& name) const;
private:
    struct Entry { Handle owner; Fn fn; };
    std::map<std::string, std::vector<Entry>, std::less<>> ops_;
};

/// Readable form of an argument for log lines.
std::string ToString(const OpArg& a);

} // namespace eng
