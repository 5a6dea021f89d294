#pragma once
// The registry of picture classes: which class reads a file extension or an image
// format, and how to make one. The classes of the platform are registered when the
// registry is first used; the program adds its own at start-up (the animated-cursor
// class for "ani", then the cursor/icon class for "cur").
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <vector>

#include "platform/pictures/ImageHeaders.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/String.h"

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TPictureClass {
  String Extension;    // lower case, without the dot: "gif"
  String Description;  // "Animation Pointer"
  std::vector<ImageFormatCode> Formats;
  std::type_index Type = typeid(void);
  TGraphicFactory Create;
};

class TPictureRegistry {
 public:
  TPictureRegistry();
  TPictureRegistry(const TPictureRegistry&) = delete;
  TPictureRegistry& operator=(const TPictureRegistry&) = delete;

  // Adds a class for an extension (matched without regard to case) and the image
  // formats it reads. A later registration wins over an earlier one for the same
  // extension or format.
  void RegisterFileFormat(StringView extension, StringView description, std::initializer_list<ImageFormatCode> formats,
                          std::type_index type, TGraphicFactory create);
  template <class T>
  void RegisterFileFormat(StringView extension, StringView description,
                          std::initializer_list<ImageFormatCode> formats = {}) {
    RegisterFileFormat(extension, description, formats, typeid(T), [] { return std::make_unique<T>(); });
  }
  // Removes every registration of the class.
  void UnregisterGraphicClass(std::type_index type);
  template <class T>
  void UnregisterGraphicClass() {
    UnregisterGraphicClass(typeid(T));
  }

  std::optional<TPictureClass> FindByExtension(StringView extension) const;
  std::optional<TPictureClass> FindByFormat(ImageFormatCode format) const;
  std::optional<TPictureClass> FindByType(std::type_index type) const;
  // An empty picture of the class that reads the format; EInvalidGraphic when no
  // class does.
  std::unique_ptr<TGraphic> CreateByFormat(ImageFormatCode format) const;
  // An empty picture of the same class as graphic; EInvalidGraphic when the class is
  // not registered.
  std::unique_ptr<TGraphic> CreateLike(const TGraphic& graphic) const;
  std::vector<TPictureClass> Classes() const;

 private:
  std::optional<TPictureClass> FindLast(const std::function<bool(const TPictureClass&)>& match) const;

  mutable std::mutex FLock;
  std::vector<TPictureClass> FClasses;
};

// The registry of the process.
TPictureRegistry& PictureRegistry();
