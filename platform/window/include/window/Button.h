// A push button.
#pragma once

#include "window/Window.h"

namespace window {

class Button : public Window {};

} // namespace window
