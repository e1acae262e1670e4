// Turns the bytes a terminal sends into the characters of the locale's
// character set (LC_CTYPE), one byte at a time, so that a byte the locale
// cannot decode costs only itself and never the input after it.
#ifndef PLACEFIX_CONSOLE_TYPED_CHARACTERS_H_
#define PLACEFIX_CONSOLE_TYPED_CHARACTERS_H_

#include <string>
#include <vector>

namespace console {

class TypedCharacters {
 public:
  // Appends to `characters` what `byte` completes: nothing while the bytes
  // so far may still begin a character, else the characters they make, each
  // byte that begins none of them as '?'.
  void Feed(unsigned char byte, std::vector<wchar_t>& characters);

  // True while the bytes fed so far end in the beginning of a character.
  bool incomplete() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_TYPED_CHARACTERS_H_
