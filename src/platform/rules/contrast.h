// Text colours that stay readable on the theme's background.
#pragma once

#include <QColor>

// The contrast ratio of two colours by the WCAG formula, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// Below this ratio text counts as unreadable on its background.
inline constexpr double kMinReadableContrast = 3.0;

// The colour to draw text of the wanted colour in on the given background:
// the wanted one while it is readable there, else the theme's text colour.
QColor ReadableTextColor(const QColor& wanted, const QColor& background, const QColor& themeText);
