#pragma once
// Errors and user texts of the graphics layer (portable).
#include "platform/base/Exception.h"

KP_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
KP_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

// Texts of the graphics layer, shown to the user as they stand.
inline constexpr char16_t kSInvalidImage[] = u"画像が不正です";
inline constexpr char16_t kSChangeIconSize[] = u"アイコンの大きさは変更できません";
inline constexpr char16_t kSIconToClipboard[] = u"クリップボードはアイコンには対応していません";
