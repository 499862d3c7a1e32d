#pragma once
// The screens the screen-wide tests open one by one (the random keys, the window sizes): each with
// the name it is known by and how it is made over a session. The main window's commands open the
// others (the report screens among them); the tests that walk the menus reach those.
#include "core/Session.h"
#include <QDialog>
#include <functional>
#include <utility>
#include <vector>

namespace kv::test {

using ScreenMaker = std::pair<const char*, std::function<QDialog*(core::Session&)>>;

// In a fixed order; the new-year screen comes last, as it may open the next year, which the
// screens after it would work in.
const std::vector<ScreenMaker>& everyScreen();

} // namespace kv::test
