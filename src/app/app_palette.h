#pragma once

#include <QPalette>

// The application is always dark: the palette the standard controls draw with.
namespace AppPalette {

QPalette dark();

} // namespace AppPalette
