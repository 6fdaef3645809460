#pragma once

#include "base/LineEnd.h"

#include <string>

class Panel;

// The status box's text with `text` put after it / in front of it.
void AppendStatus(Panel& panel, const std::string& text);
void PrependStatus(Panel& panel, const std::string& text);
