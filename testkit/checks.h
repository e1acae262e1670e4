// Small helpers for test checks: the message of a failure, visible blanks.
#ifndef PLACEFIX_TESTKIT_CHECKS_H_
#define PLACEFIX_TESTKIT_CHECKS_H_

#include <functional>
#include <string>

namespace testkit {

// The message of the base::Failure that `action` throws, or "" when it
// throws none.
std::string FailureOf(const std::function<void()>& action);

// `text` with every '_' turned into a blank, so that test lines can show
// their trailing blanks.
std::string WithBlanks(std::string text);

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_CHECKS_H_
