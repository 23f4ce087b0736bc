// Where the parts of the window's own title band go: the band that stands in
// for the window manager's title bar and sizing frame where what the program
// letters on the screen cannot reach the manager's (see TTitleBand).
#pragma once

#include <QMargins>
#include <QRect>

// The band's height for the lettering's word font, whose height the
// lettering centres in it; never lower than a usual title bar.
int TitleBandHeight(int wordHeight);

// The frame the band and the sizing edges make inside the window, as the
// window manager's frame would lie around it: the band on top, the edges on
// the other three sides.
QMargins TitleBandFrame(int bandHeight);

struct TitleBandLayout {
  QRect icon;
  // The caption's room: after the lettering and before the buttons; empty
  // where none is left.
  QRect caption;
  QRect minimise;
  QRect maximise;
  QRect close;
  // Right of this x nothing of the lettering is drawn (the buttons are there).
  int letteringRight;
};

// width, height: the band's; letteringEnd: the right end of what was
// lettered (0 when nothing was).
TitleBandLayout LayOutTitleBand(int width, int height, int letteringEnd);

// Which edges of the window a press at (x, y) in a window of the given size
// takes hold of, through its frame; corners take two. Qt::Edges as int bits.
int SizingEdgesAt(int x, int y, int width, int height, const QMargins& frame);
