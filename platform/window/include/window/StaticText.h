// A static text control.
#pragma once

#include "window/Window.h"

namespace window {

class StaticText : public Window {};

} // namespace window
