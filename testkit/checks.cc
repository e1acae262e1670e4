/*
 * Gives tests the message of a thrown base::Failure and texts with visible blanks; exceptions of
 * other types pass through.
 */
#include "testkit/checks.h"

#include "base/failure.h"

namespace testkit {

std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const base::Failure& failure) {
    return failure.what();
  }
  return "";
}

std::string WithBlanks(std::string text) {
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

}  // namespace testkit
