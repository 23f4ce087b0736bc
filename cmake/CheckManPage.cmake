# Renders the man page with groff and checks that it formats without a
# warning and carries the sections a reader looks for.
#   cmake -DGROFF=/usr/bin/groff -DMAN_PAGE=data/pindoble.1 -P CheckManPage.cmake

execute_process(
  COMMAND ${GROFF} -man -Tutf8 -ww -P-cbou ${MAN_PAGE}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "groff failed (${rc}): ${warnings}")
endif()
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff warns about ${MAN_PAGE}:\n${warnings}")
endif()

foreach(expected
    "PINDOBLE(1)" "NAME" "SYNOPSIS" "DESCRIPTION" "SWITCHES" "BUTTONS"
    "FILES" "ENVIRONMENT" "SIGNALS"
    "On top" "Title" "Keep"
    "$XDG_STATE_HOME/pindoble/N.pnb" "~/.local/state/pindoble/"
    "$XDG_CONFIG_HOME/pindoble/control.ini" "~/.config/pindoble/control.ini"
    "[pindoble]" "SIGTERM" "SIGHUP" "SIGINT")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered man page lacks \"${expected}\":\n${text}")
  endif()
endforeach()
