// Small pure rules the controls share: integer scaling, font sizes, the
// application title and the error box's full stop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// Whether a * b / c, rounded as MulDiv rounds, lies outside 32 bits (where
// MulDiv answers -1); c of 0 counts as overflow too.
bool MulDivOverflows(std::int32_t a, std::int32_t b, std::int32_t c);

// A font of size s points is kept as the pixel height -MulDiv(s, ppi, 72).
inline std::int32_t FontSizeToHeight(std::int32_t size, std::int32_t ppi) { return -MulDiv(size, ppi, 72); }
inline std::int32_t FontHeightToSize(std::int32_t height, std::int32_t ppi) { return -MulDiv(height, 72, ppi); }

// The program file's name without folder, cut at its first ".", every
// character after the first in lower case.
std::string ApplicationTitleFromPath(std::string_view programPath);

// Adds "." when the text is not empty and its last character's code is above ".".
std::string WithFullStop(std::string text);
