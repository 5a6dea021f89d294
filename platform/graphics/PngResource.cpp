/*
 * Finds a PNG stored as an RCDATA resource, copies its bytes into a memory stream and loads a new
 * TPngImage from them.
 */
#include "platform/graphics/PngResource.h"

#include "platform/base/Format.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"

std::unique_ptr<TPngImage> LoadPngResource(const wchar_t* name, HMODULE module) {
  if (module == nullptr) module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL handle = info != nullptr ? LoadResource(module, info) : nullptr;
  const void* bytes = handle != nullptr ? LockResource(handle) : nullptr;
  // A resource that cannot be found, loaded or locked all end in EResNotFound.
  if (bytes == nullptr) throw EResNotFound(Format(u"Resource %s not found", {ToString(name)}));
  // Resources are mapped read-only with the module and never freed: copy them once.
  TMemoryStream stream;
  stream.LoadFromBytes(bytes, SizeofResource(module, info));
  auto png = std::make_unique<TPngImage>();
  png->LoadFromStream(stream);
  return png;
}
