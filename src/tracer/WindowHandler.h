#pragma once

#include <functional>

struct Station;

// Runs the steps of one of the window's handlers. An error the steps did not expect ends the
// handler there and is logged under the window's name, `procedure` and ErrLine; nothing of it
// reaches the event loop or the command line.
void RunWindowHandler(Station& station, const char* procedure, const std::function<void()>& steps);
