// What became of a step that the program may refuse to take: done, or
// refused with the reason in plain words for the user. A refusal is an
// answer the dialogue shows and goes on from; a failure that ends the
// program is a Failure.
#ifndef PLACEFIX_BASE_OUTCOME_H_
#define PLACEFIX_BASE_OUTCOME_H_

#include <ostream>
#include <string>
#include <utility>

namespace base {

class [[nodiscard]] Outcome {
 public:
  // Done.
  Outcome() = default;
  static Outcome Done() { return Outcome(); }
  static Outcome Refused(std::string reason) { return Outcome(std::move(reason)); }

  bool done() const { return !refused_; }
  bool refused() const { return refused_; }
  // Why the step was refused; "" when it was done.
  const std::string& reason() const { return reason_; }

  bool operator==(const Outcome&) const = default;

 private:
  explicit Outcome(std::string reason) : refused_(true), reason_(std::move(reason)) {}

  bool refused_ = false;
  std::string reason_;
};

// "done" or "refused: <reason>", for test failure messages.
inline std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return outcome.done() ? out << "done" : out << "refused: " << outcome.reason();
}

}  // namespace base

#endif  // PLACEFIX_BASE_OUTCOME_H_
