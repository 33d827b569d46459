/*
 * Feeds terminal bytes and curses key codes to KeyDecoder and compares the keys that come out. A
 * table of named cases sends each input through a new decoder, one unit at a time. Later tests
 * keep one decoder over several pieces of input, to check what outlasts endOfInput: a character
 * received by half and an open paste. One test sends random units and asks only that the decoder
 * recovers.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/KeyDecoder.h"

namespace morfeta {

// GoogleTest finds this through the namespace of Key when it reports a failed comparison, so it
// has to stand outside the unnamed namespace below. The conversions to int print codes as numbers;
// a byte-sized type would stream as a character.
void PrintTo(const Key& key, std::ostream* out) {
  *out << "{" << int{key.code} << " " << int{key.scan} << (key.pasted ? " pasted}" : "}");
}

namespace {

// Input as the terminal library hands it over: bytes, then library codes.
struct Input {
  // May hold a zero byte, but then the string must be built with an explicit length, because a
  // plain literal would end there.
  std::string bytes;
  // Fed after the bytes, so a case cannot put a library code between two of them.
  std::vector<int> codes = {};
};

// Runs one complete input through a decoder of its own. The closing endOfInput matters: for the
// single byte 27 no key appears until that call, because more units could still turn the escape
// into something else.
std::vector<Key> decode(const std::vector<int>& units) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  for (int unit : units) decoder.feed(unit, keys);
  decoder.endOfInput(keys);
  return {keys.begin(), keys.end()};
}

std::vector<int> unitsOf(const Input& input) {
  std::vector<int> units;
  // The step through unsigned char is needed where plain char is signed: 0xC3 would otherwise
  // arrive as -61 instead of 195.
  for (char c : input.bytes) units.push_back(static_cast<unsigned char>(c));
  units.insert(units.end(), input.codes.begin(), input.codes.end());
  return units;
}

// An expected key that carries a character code. Accented letters use code page 437, so ch(133) is
// what the UTF-8 bytes C3 A0 must give.
Key ch(int code) { return Key::ordinary(static_cast<std::uint8_t>(code)); }
// Changes its own copy, so it can wrap a key built in place, as in pasted(ch(13)).
Key pasted(Key key) {
  key.pasted = true;
  return key;
}
// An expected key that carries a scan code, as cursor, function and Alt keys do: ext(72) is cursor
// up and ext(45) is Alt with x.
Key ext(int scan) { return Key::withScan(static_cast<std::uint8_t>(scan)); }

// Whole vectors are compared, so input that should be dropped fails its case if it yields even one
// extra key.
struct Case {
  const char* name;
  Input input;
  std::vector<Key> expected;
};

// Many cases put a plain letter after input that must vanish, which shows that decoding resumes at
// the right unit. Some literals are split because a hexadecimal escape takes in the hex digits
// after it: "\xAC" followed directly by b would be read as one escape. In a sequence with
// parameters the number after the semicolon is the modifier, so ESC [ 1 ; 5 C gives scan code 116,
// while ESC [ 1 ; 2 C gives 77, the same as the cursor key alone.
const Case kCases[] = {
    {"ascii letters and digits", {"aZ9 "}, {ch('a'), ch('Z'), ch('9'), ch(' ')}},
    {"accented letters to code page 437",
     {"\xC3\xA0\xC3\xA8\xC3\xA9\xC3\xAC\xC3\xB2\xC3\xB9"},
     {ch(133), ch(138), ch(130), ch(141), ch(149), ch(151)}},
    {"capitals without a code as their small letter, as Caps Lock gave them",
     {"ÀÈÌÒÙÁÂÊËÍÎÏÓÔÛÚŸΠ"},
     {ch(133), ch(138), ch(141), ch(149), ch(151), ch(160), ch(131), ch(136), ch(137), ch(161),
      ch(140), ch(139), ch(162), ch(147), ch(150), ch(163), ch(152), ch(227)}},
    {"capitals with a code keep it",
     {"ÉÄÖÜÇÑÅÆΣ"},
     {ch(144), ch(142), ch(153), ch(154), ch(128), ch(165), ch(143), ch(146), ch(228)}},
    {"box and block characters typed", {"\xE2\x95\x94\xE2\x96\x84"}, {ch(201), ch(220)}},
    {"characters without a code are dropped",
     {"a\xE2\x82\xAC"
      "b\xF0\x9F\x98\x80"
      "c"},
     {ch('a'), ch('b'), ch('c')}},
    {"backspace in every form", {"\x7F\x08", {KEY_BACKSPACE}}, {ch(8), ch(8), ch(8)}},
    {"enter in every form", {"\r\n", {KEY_ENTER}}, {ch(13), ch(13), ch(13)}},
    {"control keys keep their codes", {"\x03\x09\x01"}, {ch(3), ch(9), ch(1)}},
    {"a lone escape", {"\x1B"}, {ch(27)}},
    {"escape then a key at once is alt with it", {"\x1Bx"}, {ext(45)}},
    {"alt with letters in either case, digits and signs",
     {"\x1Bs\x1BS\x1Bn\x1Bq\x1Bm\x1B"
      "1\x1B"
      "9\x1B"
      "0\x1B-\x1B=\x1B!\x1B/\x1B\\\x1B`\x1B "},
     {ext(31), ext(31), ext(49), ext(16), ext(50), ext(120), ext(128), ext(129), ext(130), ext(131),
      ext(120), ext(53), ext(43), ext(41), ext(57)}},
    {"alt with enter, backspace, tab and a control letter",
     {"\x1B\r\x1B\x7F\x1B\t\x1B\x01"},
     {ext(28), ext(14), ext(165), ext(30)}},
    {"alt with an accented letter is the key it is on",
     {"\x1B\xC3\xA0\x1B\xC3\xB2\x1B\xC3\xACx"},
     {ext(40), ext(39), ext(131), ch('x')}},
    {"alt with a character of no key is no key", {"\x1B\xE2\x95\x94\x1B\x1Cx"}, {ch('x')}},
    {"two escapes", {"\x1B\x1B"}, {ch(27), ch(27)}},
    {"nul is no key", {std::string("a\0b", 3)}, {ch('a'), ch('b')}},
    {"library cursor and editing keys",
     {"",
      {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END, KEY_PPAGE, KEY_NPAGE, KEY_IC,
       KEY_DC}},
     {ext(72), ext(80), ext(75), ext(77), ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)}},
    {"library function keys",
     {"", {KEY_F(1), KEY_F(2), KEY_F(10), KEY_F(11), KEY_F(12)}},
     {ext(59), ext(60), ext(68), ext(133), ext(134)}},
    {"library keypad corners are digits",
     {"", {KEY_A1, KEY_A3, KEY_B2, KEY_C1, KEY_C3}},
     {ch('7'), ch('9'), ch('5'), ch('1'), ch('3')}},
    {"unknown library codes are dropped", {"", {KEY_MOUSE, KEY_MAX + 5}}, {}},
    {"library keys held with modifiers",
     {"",
      {KEY_SRIGHT, KEY_SLEFT, KEY_SR, KEY_SF, KEY_SHOME, KEY_SEND, KEY_SPREVIOUS, KEY_SNEXT,
       KEY_SIC, KEY_SDC, KEY_F(13), KEY_F(24), KEY_F(29), KEY_F(37), KEY_F(49), KEY_F(60),
       KEY_F(63)}},
     {ext(77), ext(75), ext(72), ext(80), ext(71), ext(79), ext(73), ext(81), ext(82), ext(83),
      ext(84), ext(136), ext(98), ext(94), ext(104), ext(140), ext(106)}},
    {"cursor keys held with ctrl, shift or alt",
     {"\x1B[1;5C\x1B[1;2C\x1B[1;3C\x1B[1;6D\x1B[1;5H\x1B[1;3F\x1B[1;7A\x1B[1;9B\x1B[1;4D"},
     {ext(116), ext(77), ext(157), ext(115), ext(119), ext(159), ext(152), ext(160), ext(155)}},
    {"editing and function keys held with modifiers",
     {"\x1B[5;5~\x1B[6;3~\x1B[3;5~\x1B[2;2~\x1B[2;3~\x1B[15;2~\x1B[24;5~\x1B[17;3~\x1B[23;2~"},
     {ext(132), ext(161), ext(147), ext(82), ext(162), ext(88), ext(138), ext(109), ext(135)}},
    {"F1 to F4 held with modifiers in both forms",
     {"\x1B[1;2P\x1B[1;5S\x1BO3Q\x1BO1;5R"},
     {ext(84), ext(97), ext(105), ext(96)}},
    {"cursor sequences in both forms",
     {"\x1B[A\x1B[B\x1B[C\x1B[D\x1BOA\x1BOB\x1B[H\x1B[F\x1BOH\x1BOF"},
     {ext(72), ext(80), ext(77), ext(75), ext(72), ext(80), ext(71), ext(79), ext(71), ext(79)}},
    {"tilde sequences",
     {"\x1B[1~\x1B[2~\x1B[3~\x1B[4~\x1B[5~\x1B[6~\x1B[7~\x1B[8~"},
     {ext(71), ext(82), ext(83), ext(79), ext(73), ext(81), ext(71), ext(79)}},
    {"function key sequences",
     {"\x1BOP\x1BOS\x1B[11~\x1B[15~\x1B[17~\x1B[21~\x1B[23~\x1B[24~"},
     {ext(59), ext(62), ext(59), ext(63), ext(64), ext(68), ext(133), ext(134)}},
    {"keypad in application mode",
     {"\x1BOp\x1BOq\x1BOr\x1BOw\x1BOy\x1BOM\x1BOk\x1BOm\x1BOj\x1BOo\x1BOn"},
     {ch('0'), ch('1'), ch('2'), ch('7'), ch('9'), ch(13), ch('+'), ch('-'), ch('*'), ch('/'),
      ch('.')}},
    {"unknown sequences and modifiers are dropped whole",
     {"\x1B[1;99A"
      "a\x1B[?1;2c"
      "b\x1B[1;0C"
      "c\x1B[99~"
      "d\x1BO555P"
      "e\x1B[Z"},
     {ch('a'), ch('b'), ch('c'), ch('d'), ch('e')}},
    {"a sequence broken by a control byte gives way to it", {"\x1B[1\r"}, {ch(13)}},
    {"alt with O, then a word typed quickly",
     {"\x1BOLIVE"},
     {ext(24), ch('L'), ch('I'), ch('V'), ch('E')}},
    {"alt with a bracket and no more", {"\x1B["}, {ext(26)}},
    {"alt with O at the end", {"\x1BO"}, {ext(24)}},
    {"alt with O, blank", {"\x1BO a"}, {ext(24), ch(' '), ch('a')}},
    {"alt with a bracket, accented letter", {"\x1B[\xC3\xA0"}, {ext(26), ch(133)}},
    {"an unfinished sequence at the end is dropped", {"\x1B[12;"}, {}},
    {"an overlong parameter list matches nothing",
     {"\x1B[" + std::string(40, '1') + "~x"},
     {ch('x')}},
    {"stray continuation and impossible bytes",
     {"\x80"
      "a\xBF\xC0\xC1\xF5\xFF"
      "b"},
     {ch('a'), ch('b')}},
    {"overlong forms and surrogates are refused",
     {"\xC0\xA0\xE0\x80\xA0\xED\xA0\x80\xF0\x80\x80\xA0\xF4\x90\x80\x80"
      "z"},
     {ch('z')}},
    {"a character cut short gives way to the next byte",
     {"\xC3"
      "a\xE2\x95"
      "b"},
     {ch('a'), ch('b')}},
    {"a character cut short by a library key", {"\xC3", {KEY_UP}}, {ext(72)}},
    {"escape before a library key is alt with it",
     {"\x1B", {KEY_DOWN, KEY_F(2)}},
     {ext(160), ext(60)}},
};

TEST(KeyDecoder, DecodesTerminalInputIntoKeys) {
  // A failed case does not stop the loop, so the name is what tells the failures apart.
  for (const Case& c : kCases) {
    EXPECT_EQ(decode(unitsOf(c.input)), c.expected) << c.name;
  }
}

TEST(KeyDecoder, EscapeWaitsForTheEndOfTheInputOnly) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  decoder.feed(27, keys);
  // An escape may begin a sequence or an Alt combination, so it has to be held back for now.
  EXPECT_TRUE(keys.empty());
  decoder.endOfInput(keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.front(), ch(27));
  // After the end of the input, '[' is a key again.
  decoder.feed('[', keys);
  decoder.feed('A', keys);
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()),
            (std::vector<Key>{ch(27), ch('['), ch('A')}));
}

TEST(KeyDecoder, ACharacterSplitAcrossReadsStillArrives) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  decoder.feed(0xC3, keys);
  // Unlike a lone escape, half a character outlasts the end of the input: 0xC3 waits here and
  // joins 0xB9 to give code 151.
  decoder.endOfInput(keys);
  decoder.feed(0xB9, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.front(), ch(151));
}

TEST(KeyDecoder, ArbitraryInputNeverBreaksTheDecoder) {
  // Whatever came before, the decoder recovers: after the end of the input
  // a plain letter is that letter.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> unit(0, 300);
  // The seed is fixed, so with the same standard library a reported round number leads back to the
  // same input.
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder decoder;
    std::deque<Key> keys;
    // Each unit is KEY_UP with one chance in 301; otherwise a second draw is reduced to a byte.
    // Draws from 256 to 300 wrap to 0 to 44, so those bytes, with escape (27) among them, come up
    // twice as often as the rest.
    for (int i = 0; i < 20; ++i)
      decoder.feed(unit(random) == 300 ? KEY_UP : unit(random) % 256, keys);
    decoder.endOfInput(keys);
    // The keys from the random units do not matter. Half a character may still be pending at this
    // point, and 'q' must displace it without an extra key.
    keys.clear();
    decoder.feed('q', keys);
    decoder.endOfInput(keys);
    ASSERT_EQ(std::vector<Key>(keys.begin(), keys.end()), std::vector<Key>{ch('q')}) << round;
  }
}

TEST(KeyDecoder, APasteArrivesWholeAndInOrder) {
  std::string text;
  std::vector<Key> expected;
  // Every seventh character takes two bytes: i = 6 gives code 133 and i = 7 gives 'H'. The 10000
  // characters make 11428 bytes. There are no paste brackets around them, so the expected keys
  // carry no paste mark.
  for (int i = 0; i < 10000; ++i) {
    if (i % 7 == 6) {
      text += "\xC3\xA0";
      expected.push_back(ch(133));
    } else {
      char c = static_cast<char>('A' + i % 26);
      text += c;
      expected.push_back(ch(c));
    }
  }
  EXPECT_EQ(decode(unitsOf({text})), expected);
}

TEST(KeyDecoder, KeysBetweenThePasteBracketsArePasted) {
  // Inside the brackets an escape and the x after it are two pasted keys, not Alt with x. After
  // the closing bracket the same form is Alt again, so escape and c give scan code 46. The
  // brackets themselves yield no keys.
  EXPECT_EQ(decode(unitsOf({"a\x1B[200~bS\r\x1Bx\x1B[201~c\x1B"
                            "c"})),
            (std::vector<Key>{ch('a'), pasted(ch('b')), pasted(ch('S')), pasted(ch(13)),
                              pasted(ch(27)), pasted(ch('x')), ch('c'), ext(46)}));
}

TEST(KeyDecoder, APasteGoesOnOverPiecesOfInput) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  // The closing bracket is spread over three pieces, with an end of input after each. Its first
  // parts must be held over those ends, or the escape that closes the first piece would come out
  // as key 27.
  for (std::string piece : {"\x1B[200~ab\x1B", "[20", "1~c"}) {
    for (char c : piece) decoder.feed(static_cast<unsigned char>(c), keys);
    decoder.endOfInput(keys);
  }
  EXPECT_FALSE(decoder.inPaste());
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()),
            (std::vector<Key>{pasted(ch('a')), pasted(ch('b')), ch('c')}));
}

TEST(KeyDecoder, APasteWithoutItsEndIsEndedByTheReader) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  for (char c : std::string("\x1B[200~a\x1B[")) decoder.feed(static_cast<unsigned char>(c), keys);
  decoder.endOfInput(keys);
  // The end of the input alone does not close a paste, since its remainder may come with the next
  // piece.
  EXPECT_TRUE(decoder.inPaste());
  // No closing bracket will follow now, so the unfinished ESC [ is handed out as two pasted keys.
  // The paste is over after this call, and 'b' comes out unmarked.
  decoder.endPaste(keys);
  decoder.feed('b', keys);
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()),
            (std::vector<Key>{pasted(ch('a')), pasted(ch(27)), pasted(ch('[')), ch('b')}));
}

}  // namespace
}  // namespace morfeta
