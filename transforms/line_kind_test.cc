#include "transforms/line_kind.h"

#include <gtest/gtest.h>

namespace transforms {
namespace {

struct KindCase {
  const char* line;
  LineKind kind;
};

TEST(LineKindTest, ClassifiesByColumnsThreeToSix) {
  const KindCase cases[] = {
      {"2 PLAC London", LineKind::kPlace},
      {"2 DATE 1850", LineKind::kDate},
      {"1 NAME John /Smith/", LineKind::kOther},
      {"2 PLAC", LineKind::kPlace},  // six characters: still a place line
      {"2 plac London", LineKind::kOther},
      {"2 Date 1850", LineKind::kOther},
      {"10 PLAC London", LineKind::kOther},  // tag at columns 4 to 7
      {"0 @I1@ INDI", LineKind::kOther},
      // Neither the level nor the blanks around the tag are looked at.
      {"xxPLACxLondon", LineKind::kPlace},
      {"  DATE", LineKind::kDate},
      {"2 PLA", LineKind::kOther},
      {"2 ", LineKind::kOther},
      {"", LineKind::kOther},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ClassifyLine(c.line), c.kind);
  }
}

}  // namespace
}  // namespace transforms
