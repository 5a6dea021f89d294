/*
 * Plain value types with defaulted equality; TRect keeps edges rather than a size, so Width and
 * Height are differences and the right and bottom edges lie outside.
 */
#pragma once
// Points, sizes and rectangles in device pixels. Rectangles exclude their right and
// bottom edges, as GDI's do.

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Rect(0, 0, 10, 10) contains (9, 9) but not (10, 0).
  bool Contains(const TPoint& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  void Offset(int dx, int dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; }
  // Negative amounts shrink the rectangle; both opposite edges move, so the width changes by 2 *
  // dx.
  void Inflate(int dx, int dy) { Left -= dx; Right += dx; Top -= dy; Bottom += dy; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
// Bounds(10, 20, 30, 40) is Rect(10, 20, 40, 60).
constexpr TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
