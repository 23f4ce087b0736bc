// Makes the program take the folders of this test for another user's, as if
// someone else had created them (tests often run as root, who owns anything).
#pragma once

#include <unistd.h>

#include <optional>

#include "folders.h"

class ScopedAnotherUser {
 public:
  ScopedAnotherUser() { OverrideOwnUidForTesting(geteuid() + 4242); }
  ~ScopedAnotherUser() { OverrideOwnUidForTesting(std::nullopt); }
  ScopedAnotherUser(const ScopedAnotherUser&) = delete;
  ScopedAnotherUser& operator=(const ScopedAnotherUser&) = delete;
};
