#pragma once
// Shapes the drawing helpers and the layouts of the controls share (no window needed).

enum TArrowGlyph { agUp, agDown, agLeft, agRight };
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
