// The host's error type and the calls that raise it.
#include "QORHostError.h"

#include <string>

#include "QORListVal.h"

// Builds the message for a call through a null handle or a bad list position and throws it as
// QORHostError. Position 4 in a three-element list reads "list position 4 outside 1..3".
QORHostError::QORHostError(char const* what) : std::runtime_error(what) {}
QORHostError::~QORHostError() = default;

void ThrowErrorNullVar(char const* interfaceName) {
  std::string message = "call through a null handle of ";
  message += interfaceName != nullptr ? interfaceName : "an unknown interface";
  throw QORHostError(message.c_str());
}

void QORThrowListIndexError(int index, int size) {
  std::string message = "list position " + std::to_string(index) + " outside 1.." + std::to_string(size);
  throw QORHostError(message.c_str());
}
