/*
 * Declares the exception hierarchy: Exception keeps the UTF-16 message and a UTF-8 copy for
 * what(); the macro derives each named class with the base's constructor.
 */
#pragma once
// The exception classes the program raises. Messages are UTF-16; what() gives UTF-8.
#include <exception>
#include <string>

#include "platform/base/String.h"

class Exception : public std::exception {
 public:
  // FMessage is declared before FUtf8, so it is already filled when ToUtf8 reads it; the copy is
  // made once so what() can hand out a pointer without converting.
  explicit Exception(String message) : FMessage(std::move(message)), FUtf8(ToUtf8(FMessage)) {}
  const String& Message() const { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  String FMessage;
  std::string FUtf8;
};

#define KP_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  };

KP_DECLARE_EXCEPTION(EStreamError, Exception)
KP_DECLARE_EXCEPTION(EReadError, EStreamError)
KP_DECLARE_EXCEPTION(EWriteError, EStreamError)
KP_DECLARE_EXCEPTION(EConvertError, Exception)
KP_DECLARE_EXCEPTION(EListError, Exception)
KP_DECLARE_EXCEPTION(EOutOfResources, Exception)
KP_DECLARE_EXCEPTION(EInvalidOperation, Exception)
KP_DECLARE_EXCEPTION(EEncodingError, Exception)

// Messages shared by several classes.
inline constexpr char16_t kSReadError[] = u"Stream read error";
inline constexpr char16_t kSWriteError[] = u"Stream write error";
inline constexpr char16_t kSListIndexError[] = u"List index out of bounds (%d)";
