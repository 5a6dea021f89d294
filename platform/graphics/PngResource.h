#pragma once
// PNG pictures kept as RCDATA resources of the executable (markers, signs, glyphs).
#include <windows.h>

#include <memory>

#include "platform/graphics/PngImage.h"

KP_DECLARE_EXCEPTION(EResNotFound, Exception)

// The PNG stored under `name` in `module` (the executable when null). A missing resource
// raises EResNotFound; bad bytes raise EInvalidGraphic as any PNG load does.
std::unique_ptr<TPngImage> LoadPngResource(const wchar_t* name, HMODULE module = nullptr);
