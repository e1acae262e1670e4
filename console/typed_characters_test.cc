/*
 * Checks how bytes fed singly come out as wide characters under a UTF-8 and a plain ASCII locale.
 * The decoder follows the process-wide LC_CTYPE setting, so a guard object must switch it before
 * any byte is decoded and stay alive until the last result is in.
 */
#include "console/typed_characters.h"

#include <clocale>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace console {
namespace {

// Runs the tests in the locale `name`, then puts the one found back.
class InLocale {
 public:
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // points to.
  explicit InLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~InLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

// The characters of `bytes` fed one by one, and whether a character was left
// incomplete at the end.
std::pair<std::wstring, bool> Decode(std::string_view bytes) {
  TypedCharacters typed;
  std::vector<wchar_t> characters;
  for (const char byte : bytes) typed.Feed(static_cast<unsigned char>(byte), characters);
  return {std::wstring(characters.begin(), characters.end()), typed.incomplete()};
}

TEST(TypedCharactersTest, Utf8KeepsEveryByteAfterOneItCannotDecode) {
  InLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  const struct {
    const char* name;
    std::string_view bytes;
    std::wstring characters;
    bool incomplete;
  } cases[] = {
      {"ASCII", "~/jo", L"~/jo", false},
      {"two and three bytes", "j\xc3\xbcrgen \xe2\x82\xac", L"j\u00fcrgen \u20ac", false},
      {"four bytes", "\xf0\x9f\x98\x80!", L"\U0001F600!", false},
      {"a Latin-1 byte", "j\xfcrgen", L"j?rgen", false},
      {"a lone continuation byte",
       "a\x80"
       "b",
       L"a?b", false},
      {"a begun character cut short",
       "\xc3"
       "a",
       L"?a", false},
      {"a three-byte one cut after two",
       "\xe2\x82"
       "x",
       L"??x", false},
      {"an overlong slash", "\xc0\xaf/",
       L"?"
       "?/",
       false},
      {"waiting for the rest", "ab\xe2\x82", L"ab", true},
  };
  for (const auto& c : cases) {
    const auto [characters, incomplete] = Decode(c.bytes);
    EXPECT_EQ(characters, c.characters) << c.name;
    EXPECT_EQ(incomplete, c.incomplete) << c.name;
  }
}

TEST(TypedCharactersTest, AnAsciiLocaleShowsEachHighByteAsAQuestionMark) {
  InLocale ascii("C");
  ASSERT_TRUE(ascii.ok());
  // The ü is two bytes, c3 bc, hence two question marks.
  EXPECT_EQ(Decode("~/j\xc3\xbcrgen").first, L"~/j??rgen");
}

}  // namespace
}  // namespace console
