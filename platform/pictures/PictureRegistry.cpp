/*
 * Keeps an ordered list of picture classes guarded by one mutex. It answers lookups by extension,
 * image format or exact class by scanning from the newest entry, so later registrations shadow
 * earlier ones. Lookups return copies, and factories run after the lock is released.
 */
#include "platform/pictures/PictureRegistry.h"

#include <algorithm>
#include <typeinfo>

#include "platform/graphics/Bitmap.h"
#include "platform/pictures/GdiPlusImage.h"
#include "platform/pictures/GifImage.h"
#include "platform/pictures/Jp2Image.h"
#include "platform/pictures/JpegImage.h"
#include "platform/pictures/Metafile.h"

namespace {

// Lower-cases only ASCII letters and drops one leading dot, so ".JPG" and "jpg" both give the key
// "jpg".
String Lower(StringView text) {
  String result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
  if (!result.empty() && result[0] == u'.') result.erase(0, 1);
  return result;
}

}  // namespace

// Both JPEG and both TIFF extensions map to one class, and only the second entry of each carries a
// format code. Format lookups and CreateLike therefore land on the "jpg" or "tif" entry.
TPictureRegistry::TPictureRegistry() {
  RegisterFileFormat<TBitmap>(u"bmp", u"Bitmaps", {ifBmp});
  RegisterFileFormat<TGIFImage>(u"gif", u"GIF Image", {ifGif});
  RegisterFileFormat<TJPEGImage>(u"jpeg", u"JPEG Image File", {});
  RegisterFileFormat<TJPEGImage>(u"jpg", u"JPEG Image File", {ifJpeg});
  RegisterFileFormat<TJP2Image>(u"jp2", u"JPEG 2000 Image", {ifJp2});
  RegisterFileFormat<TSynPicture>(u"png", u"Portable Network Graphics", {ifPng});
  RegisterFileFormat<TTiffImage>(u"tiff", u"TIFF Image", {});
  RegisterFileFormat<TTiffImage>(u"tif", u"TIFF Image", {ifTiff});
  RegisterFileFormat<TMetafile>(u"wmf", u"Metafiles", {ifWmf});
  RegisterFileFormat<TMetafile>(u"emf", u"Enhanced Metafiles", {ifEmf});
}

void TPictureRegistry::RegisterFileFormat(StringView extension, StringView description,
                                          std::initializer_list<ImageFormatCode> formats, std::type_index type,
                                          TGraphicFactory create) {
  std::lock_guard<std::mutex> guard(FLock);
  FClasses.push_back(TPictureClass{Lower(extension), String(description), formats, type, std::move(create)});
}

void TPictureRegistry::UnregisterGraphicClass(std::type_index type) {
  std::lock_guard<std::mutex> guard(FLock);
  // Removes all of a class's entries, so earlier entries they were shadowing become visible to
  // lookups again.
  std::erase_if(FClasses, [type](const TPictureClass& c) { return c.Type == type; });
}

// Returns the match by value, so the caller holds no reference into the vector after the lock is
// released and other threads change it.
std::optional<TPictureClass> TPictureRegistry::FindLast(const std::function<bool(const TPictureClass&)>& match) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = std::find_if(FClasses.rbegin(), FClasses.rend(), match);
  if (found == FClasses.rend()) return std::nullopt;
  return *found;
}

std::optional<TPictureClass> TPictureRegistry::FindByExtension(StringView extension) const {
  const String key = Lower(extension);
  return FindLast([&key](const TPictureClass& c) { return c.Extension == key; });
}

std::optional<TPictureClass> TPictureRegistry::FindByFormat(ImageFormatCode format) const {
  return FindLast([format](const TPictureClass& c) {
    return std::find(c.Formats.begin(), c.Formats.end(), format) != c.Formats.end();
  });
}

std::optional<TPictureClass> TPictureRegistry::FindByType(std::type_index type) const {
  return FindLast([type](const TPictureClass& c) { return c.Type == type; });
}

std::unique_ptr<TGraphic> TPictureRegistry::CreateByFormat(ImageFormatCode format) const {
  std::optional<TPictureClass> found = FindByFormat(format);
  if (!found) throw EInvalidGraphic(kSInvalidImage);
  return found->Create();
}

std::unique_ptr<TGraphic> TPictureRegistry::CreateLike(const TGraphic& graphic) const {
  // typeid of a polymorphic reference gives the object's dynamic class, so only an exact
  // registration matches, and a registered base class does not stand in for a subclass.
  std::optional<TPictureClass> found = FindByType(typeid(graphic));
  if (!found) throw EInvalidGraphic(u"Unknown picture class");
  return found->Create();
}

std::vector<TPictureClass> TPictureRegistry::Classes() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FClasses;
}

// A function-local static is initialised once even under concurrent first calls, and that first
// call registers the built-in classes.
TPictureRegistry& PictureRegistry() {
  static TPictureRegistry registry;
  return registry;
}
