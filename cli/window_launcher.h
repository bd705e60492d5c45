// `magazin --window`: the window frontend is a program of its own, so that the other ways of
// running never load SDL.
#pragma once

#include <string>
#include <vector>

namespace magazin {

// Replaces this process with magazin-window from the directory of the running program, under
// the name the user started magazin by (it chooses the contents file). Returns only on failure,
// with the exit status, after a German message.
int LaunchWindow(const std::string& argv0, const std::vector<std::string>& arguments);

}  // namespace magazin
