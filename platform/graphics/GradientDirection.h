#pragma once
// Which way a two-colour gradient runs: from left to right, or from top to bottom.
enum TGradientDirection { gdHorizontal, gdVertical };
