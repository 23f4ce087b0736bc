// The failure of the sheet and text file operations.
#pragma once

#include <stdexcept>

// A file that could not be written or read; what() is the text the error box shows.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
