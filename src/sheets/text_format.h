// The text file format of sheets and of the files Load and Save use: the
// bytes unchanged, every line break read as CR LF.
#pragma once

#include <string>
#include <string_view>

// Turns every line break (CR LF, lone CR, lone LF) into CR LF.
std::string ToCrLf(std::string_view bytes);

// The same for bytes the caller gives up: no copy when they need no change.
std::string TakeAsCrLf(std::string&& bytes);
