#include "title_band.h"

#include <algorithm>

namespace {
constexpr int kMinHeight = 24;
constexpr int kWordMargin = 10;  // above and below the word together
constexpr int kEdge = 4;
constexpr int kIcon = 16;
constexpr int kIconLeft = 8;  // ends well before the word's start, 32
constexpr int kButtonGap = 2;
constexpr int kButtonInset = 3;  // above and below a button, and right of the last
constexpr int kCaptionGap = 16;  // from the lettering, and before the buttons
constexpr int kCaptionMin = 24;  // less room than this shows no caption
// A corner holds both its edges this far along each side.
constexpr int kCorner = 16;
}  // namespace

int TitleBandHeight(int wordHeight) { return std::max(kMinHeight, wordHeight + kWordMargin); }

QMargins TitleBandFrame(int bandHeight) { return QMargins(kEdge, bandHeight, kEdge, kEdge); }

TitleBandLayout LayOutTitleBand(int width, int height, int letteringEnd) {
  TitleBandLayout l{};
  const int side = std::max(height - 2 * kButtonInset, 1);
  const int top = (height - side) / 2;
  l.close = QRect(width - kButtonInset - side, top, side, side);
  l.maximise = l.close.translated(-(side + kButtonGap), 0);
  l.minimise = l.maximise.translated(-(side + kButtonGap), 0);
  l.icon = QRect(kIconLeft, (height - kIcon) / 2, kIcon, kIcon);
  l.letteringRight = l.minimise.left() - kButtonGap;
  const int left = std::max(letteringEnd, l.icon.right() + 1) + kCaptionGap;
  const int right = l.minimise.left() - kCaptionGap;
  if (right - left >= kCaptionMin) l.caption = QRect(left, 0, right - left, height);
  return l;
}

int SizingEdgesAt(int x, int y, int width, int height, const QMargins& frame) {
  if (frame.isNull() || x < 0 || y < 0 || x >= width || y >= height) return 0;
  // The band's own top rows size the window as a title bar's upper edge does.
  const int top = std::min(frame.top(), kEdge);
  const bool inLeft = x < frame.left(), inRight = x >= width - frame.right();
  const bool inTop = y < top, inBottom = y >= height - frame.bottom();
  if (!inLeft && !inRight && !inTop && !inBottom) return 0;
  int edges = 0;
  if (inLeft || ((inTop || inBottom) && x < kCorner)) edges |= Qt::LeftEdge;
  if (inRight || ((inTop || inBottom) && x >= width - kCorner)) edges |= Qt::RightEdge;
  if (inTop || ((inLeft || inRight) && y < kCorner)) edges |= Qt::TopEdge;
  if (inBottom || ((inLeft || inRight) && y >= height - kCorner)) edges |= Qt::BottomEdge;
  return edges;
}
