// A start that finds another copy of the program using the same notes: it
// opens no window and touches no file, but brings that copy to the front.
#pragma once

#include <QString>
#include <string>

#include "front_requests.h"
#include "notes_lock.h"

#include <optional>

// Asks the running copy (listening at socketPath) to come to the front, or
// with toggle to hide its shown window or bring back a hidden or minimised
// one, and returns the exit status: 0 when it did; otherwise the message box
// says how to reach it, and the status is 1. Nothing when the running copy
// ended meanwhile and this start now holds the notes lock: it starts as usual.
std::optional<int> RunSecondStart(const QString& socketPath, bool toggle = false);

// The box's text when the running copy could not be brought up.
QString AlreadyRunningText(const FrontReply& reply, const NotesLockHolder& holder, const std::string& thisHost);
