/*
 * Keeps a list of registrations per name and runs the newest one whose owner is still alive.
 * Register drops dead entries from the list it adds to, while Call and Has merely skip them.
 */
#include "engine/core/Operations.h"
#include <fmt/format.h>

namespace eng {

void Operations::Register(Handle owner, std::string name, Fn fn) {
    auto& list = ops_[std::move(name)];
    std::erase_if(list, [](const Entry& e) { return !IsAlive(e.owner); });
    list.push_back({owner, std::move(fn)});
}

bool Operations::Call(const std::string& name, const OpArg& arg) {
    auto it = ops_.find(name);
    if (it == ops_.end()) return false;
    auto& list = it->second;
    for (size_t i = list.size(); i-- > 0;) {
        if (IsAlive(list[i].owner)) {
            // Run from a copy: a Register for the same name inside the call can reallocate the
            // list and destroy the stored function while it runs.
            Fn fn = list[i].fn; // the call may register more operations
            fn(arg);
            return true;
        }
    }
    return false;
}

bool Operations::Has(const std::string& name) const {
    auto it = ops_.find(name);
    if (it == ops_.end()) return false;
    for (auto& e : it->second) if (IsAlive(e.owner)) return true;
    return false;
}

std::string ToString(const OpArg& a) {
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) return fmt::format("{}", *f);
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}

} // namespace eng
