/*
 * Compiles a pattern in three steps: a recursive-descent parser builds a node tree, Compile
 * flattens it into an instruction program whose choices are Split and Jmp, and ComputeFirstSet
 * finds the units a match may start with. Searching then simulates the program breadth-first,
 * holding at most one thread per instruction for each position. Threads stay in priority order, so
 * the first Match reached gives the leftmost match with greedy or lazy preference and no
 * backtracking. Classes live in one vector that Class instructions index, and the marks, thread
 * lists and stack in TProgram are reused by every search.
 */
#include "platform/base/RegExpr.h"

#include <bitset>
#include <climits>
#include <utility>
#include <vector>

namespace {

// Groups may nest this deep; the fixed patterns of the program need two.
constexpr int kMaxNesting = 32;

// A set of UTF-16 units: a bitmap for ASCII, ranges beyond it.
struct TCharClass {
  // Bit c is set for each ASCII unit c in the set; units from 128 up are only ever kept in Ranges.
  std::bitset<128> Ascii;
  std::vector<std::pair<char16_t, char16_t>> Ranges;
  bool Negated = false;

  void AddRange(char16_t lo, char16_t hi) {
    for (char16_t c = lo; c <= hi && c < 128; ++c) Ascii.set(c);
    // A range crossing 127 is split: [\x41-\x{100}] keeps 'A'..0x7F as bits and 128..256 as one
    // range.
    if (hi >= 128) Ranges.emplace_back(lo < 128 ? char16_t{128} : lo, hi);
  }
  void AddClass(const TCharClass& other) {
    Ascii |= other.Ascii;
    Ranges.insert(Ranges.end(), other.Ranges.begin(), other.Ranges.end());
  }
  bool Contains(char16_t c) const {
    bool in = false;
    if (c < 128) {
      in = Ascii[c];
    } else {
      for (const auto& [lo, hi] : Ranges)
        if (c >= lo && c <= hi) {
          in = true;
          break;
        }
    }
    // Negation flips the result after the lookup, so a negated class also matches every unit above
    // 127 that no range covers.
    return in != Negated;
  }
};

// The shorthand classes \d, \w and \s are ASCII only, so a URL ends where Japanese text
// begins; with upper-case letters they stand for the complement.
TCharClass ShorthandClass(char16_t letter) {
  TCharClass set;
  // Or-ing 0x20 folds 'D', 'W' and 'S' onto lower case, so one switch builds the set that the
  // complement is then taken from.
  switch (letter | 0x20) {
    case 'd': set.AddRange('0', '9'); break;
    case 'w':
      set.AddRange('0', '9');
      set.AddRange('A', 'Z');
      set.AddRange('_', '_');
      set.AddRange('a', 'z');
      break;
    default:  // 's'
      set.AddRange(0x09, 0x0D);
      set.AddRange(' ', ' ');
      break;
  }
  if (letter >= 'A' && letter <= 'Z') {
    TCharClass complement;
    for (int c = 0; c < 128; ++c)
      if (!set.Ascii[static_cast<size_t>(c)]) complement.Ascii.set(static_cast<size_t>(c));
    // AddClass copies only bits and ranges and ignores Negated, so the complement is spelled out
    // as the missing ASCII bits plus one range for 128..0xFFFF; this lets \D work inside brackets.
    complement.Ranges.emplace_back(128, 0xFFFF);
    return complement;
  }
  return set;
}

bool IsShorthand(char16_t c) {
  return c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S';
}

int HexValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class TKind { Empty, Char, Class, Any, Bol, Eol, Concat, Alt, Star, Plus, Quest };

// Char holds the unit of a Char node, Class an index into the class vector, Greedy applies to
// Star, Plus and Quest, and Kids holds the operands: one for a quantifier, two or more for Concat
// and Alt.
struct TNode {
  explicit TNode(TKind kind) : Kind(kind) {}
  TKind Kind;
  char16_t Char = 0;
  int Class = -1;
  bool Greedy = true;
  std::vector<std::unique_ptr<TNode>> Kids;
};

using TNodePtr = std::unique_ptr<TNode>;

class TParser {
 public:
  TParser(StringView pattern, std::vector<TCharClass>& classes) : FPattern(pattern), FClasses(classes) {}

  TNodePtr Parse() {
    TNodePtr node = ParseAlt(0);
    // A ')' with no matching '(' ends ParseAlt at top level with FPos short of the end, which is
    // how it is reported.
    if (FPos < FPattern.size()) Fail(u"unmatched )");
    return node;
  }

 private:
  [[noreturn]] void Fail(StringView what) const {
    throw ERegExprError(u"Invalid regular expression (" + String(what) + u") at " +
                        IntToStr(static_cast<int64_t>(FPos)) + u": " + String(FPattern));
  }
  bool AtEnd() const { return FPos >= FPattern.size(); }
  char16_t Peek() const { return FPattern[FPos]; }

  TNodePtr ParseAlt(int depth) {
    // Each '(' recurses through ParseAlt with depth + 1, so this caps native stack use: 32 nested
    // groups parse and a 33rd fails.
    if (depth > kMaxNesting) Fail(u"groups nested too deep");
    auto alt = std::make_unique<TNode>(TKind::Alt);
    alt->Kids.push_back(ParseConcat(depth));
    while (!AtEnd() && Peek() == '|') {
      ++FPos;
      alt->Kids.push_back(ParseConcat(depth));
    }
    // A single alternative is returned unwrapped, so only real choices compile to Split
    // instructions.
    return alt->Kids.size() == 1 ? std::move(alt->Kids[0]) : std::move(alt);
  }

  TNodePtr ParseConcat(int depth) {
    auto concat = std::make_unique<TNode>(TKind::Concat);
    while (!AtEnd() && Peek() != '|' && Peek() != ')') concat->Kids.push_back(ParseRepeat(depth));
    // An empty branch, as in 'a|' or '()', becomes an Empty node that compiles to no instructions.
    if (concat->Kids.empty()) return std::make_unique<TNode>(TKind::Empty);
    return concat->Kids.size() == 1 ? std::move(concat->Kids[0]) : std::move(concat);
  }

  TNodePtr ParseRepeat(int depth) {
    TNodePtr atom = ParseAtom(depth);
    if (AtEnd()) return atom;
    const char16_t c = Peek();
    // '{' followed by a digit is refused so a counted repetition fails at construction instead of
    // matching the braces literally; any other '{' stays a literal.
    if (c == '{' && FPos + 1 < FPattern.size() && FPattern[FPos + 1] >= '0' && FPattern[FPos + 1] <= '9')
      Fail(u"counted repetition is not supported");
    if (c != '*' && c != '+' && c != '?') return atom;
    ++FPos;
    auto repeat = std::make_unique<TNode>(c == '*' ? TKind::Star : c == '+' ? TKind::Plus : TKind::Quest);
    if (!AtEnd() && Peek() == '?') {
      repeat->Greedy = false;
      ++FPos;
    }
    // A quantifier right after another, such as 'a**' or 'a+?+', is rejected.
    if (!AtEnd() && (Peek() == '*' || Peek() == '+' || Peek() == '?')) Fail(u"nested quantifier");
    repeat->Kids.push_back(std::move(atom));
    return repeat;
  }

  TNodePtr ParseAtom(int depth) {
    // FPos is always inside the pattern here because ParseConcat checks AtEnd before calling.
    const char16_t c = FPattern[FPos++];
    switch (c) {
      case '(': {
        if (!AtEnd() && Peek() == '?') {
          // '(?' is accepted only as '(?:'; it parses the same as a plain group, since no captures
          // are kept.
          if (FPos + 1 >= FPattern.size() || FPattern[FPos + 1] != ':') Fail(u"unsupported group");
          FPos += 2;
        }
        TNodePtr inner = ParseAlt(depth + 1);
        if (AtEnd() || Peek() != ')') Fail(u"missing )");
        ++FPos;
        // A group yields its inner tree directly; it only binds alternation and quantifiers.
        return inner;
      }
      case '*':
      case '+':
      // Fail never returns, so this case does not fall into '['.
      case '?': Fail(u"nothing to repeat");
      case '[': return ParseClass();
      case '.': return std::make_unique<TNode>(TKind::Any);
      case '^': return std::make_unique<TNode>(TKind::Bol);
      case '$': return std::make_unique<TNode>(TKind::Eol);
      case '\\': {
        TCharClass set;
        char16_t ch = 0;
        if (ParseEscape(ch, set)) return CharNode(ch);
        return ClassNode(std::move(set));
      }
      default: return CharNode(c);
    }
  }

  TNodePtr CharNode(char16_t c) {
    auto node = std::make_unique<TNode>(TKind::Char);
    node->Char = c;
    return node;
  }

  TNodePtr ClassNode(TCharClass set) {
    auto node = std::make_unique<TNode>(TKind::Class);
    node->Class = static_cast<int>(FClasses.size());
    FClasses.push_back(std::move(set));
    return node;
  }

  // After a backslash: true with the character it stands for, or false after adding a
  // shorthand class to `set`.
  bool ParseEscape(char16_t& ch, TCharClass& set) {
    if (AtEnd()) Fail(u"trailing backslash");
    const char16_t c = FPattern[FPos++];
    switch (c) {
      case 't': ch = 0x09; return true;
      case 'n': ch = 0x0A; return true;
      case 'v': ch = 0x0B; return true;
      case 'f': ch = 0x0C; return true;
      case 'r': ch = 0x0D; return true;
      case 'e': ch = 0x1B; return true;
      case 'x':
        if (!AtEnd() && Peek() == '{') {
          ++FPos;
          ch = ParseHex(1, 4);
          if (AtEnd() || Peek() != '}') Fail(u"missing }");
          ++FPos;
        } else {
          ch = ParseHex(2, 2);
        }
        return true;
      case 'u': ch = ParseHex(4, 4); return true;
      default:
        if (IsShorthand(c)) {
          set.AddClass(ShorthandClass(c));
          return false;
        }
        // Other escaped digits and letters are refused, while escaped punctuation such as \. or \[
        // stands for itself.
        if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) Fail(u"unknown escape");
        ch = c;
        return true;
    }
  }

  char16_t ParseHex(int minDigits, int maxDigits) {
    int value = 0;
    int digits = 0;
    // Reads at most maxDigits digits and stops at the first non-hex unit: \x{1F600} reads 1F60 and
    // then fails on the missing '}'.
    while (digits < maxDigits && !AtEnd() && HexValue(Peek()) >= 0) {
      value = value * 16 + HexValue(FPattern[FPos++]);
      ++digits;
    }
    if (digits < minDigits) Fail(u"bad hex escape");
    return static_cast<char16_t>(value);
  }

  // One member of a bracket expression: true with a character, false after a shorthand.
  bool ParseClassChar(char16_t& ch, TCharClass& set) {
    ch = FPattern[FPos++];
    // A backslash inside brackets takes the same escapes as outside; a shorthand adds its class to
    // the bracket's set and returns false.
    return ch != '\\' || ParseEscape(ch, set);
  }

  TNodePtr ParseClass() {
    TCharClass set;
    if (!AtEnd() && Peek() == '^') {
      set.Negated = true;
      ++FPos;
    }
    for (bool first = true;; first = false) {
      if (AtEnd()) Fail(u"missing ]");
      // A ']' right after '[' or '[^' is a literal member, so '[]a]' holds ']' and 'a'.
      if (Peek() == ']' && !first) {
        ++FPos;
        break;
      }
      char16_t lo = 0;
      // A shorthand has already been merged into set and cannot start a range.
      if (!ParseClassChar(lo, set)) continue;
      // '-' starts a range only when a member follows it; before ']' it is literal, as in '[a-]'.
      if (FPos + 1 < FPattern.size() && Peek() == '-' && FPattern[FPos + 1] != ']') {
        ++FPos;
        char16_t hi = 0;
        // A shorthand as the upper end, as in '[a-\d]', or a reversed range such as 'z-a' fails.
        if (!ParseClassChar(hi, set) || hi < lo) Fail(u"bad range");
        set.AddRange(lo, hi);
      } else {
        set.AddRange(lo, lo);
      }
    }
    return ClassNode(std::move(set));
  }

  StringView FPattern;
  std::vector<TCharClass>& FClasses;
  size_t FPos = 0;
};

// Char, Class and Any read one unit and go on at pc + 1; Bol and Eol test the position without
// reading; Split and Jmp redirect.
enum class TOp : uint8_t { Char, Class, Any, Split, Jmp, Bol, Eol, Match };

struct TInst {
  TOp Op;
  char16_t Char = 0;
  int Class = -1;
  int X = 0;  // Split: the preferred branch; Jmp: the target
  int Y = 0;  // Split: the other branch
};

struct TThread {
  // Start is where the thread's attempt began, carried along so the winning thread reports the
  // match start.
  int Pc;
  size_t Start;
};

}  // namespace

struct TRegExpr::TProgram {
  std::vector<TInst> Insts;
  std::vector<TCharClass> Classes;
  // The units a match can begin with, when that set is small enough to skip ahead by.
  bool HasFirstSet = false;
  TCharClass FirstSet;

  // Scratch of the simulation, kept between runs.
  std::vector<uint32_t> Marks;
  // Marks start at 0 and NewGeneration never returns 0, so a fresh mark vector counts as
  // unvisited.
  uint32_t Generation = 0;
  std::vector<TThread> Current;
  std::vector<TThread> Next;
  std::vector<int> Stack;

  int Emit(TInst inst) {
    Insts.push_back(inst);
    return static_cast<int>(Insts.size()) - 1;
  }
  int Here() const { return static_cast<int>(Insts.size()); }

  // Emits code at the end of Insts; branch targets are patched once the body's length is known.
  void Compile(const TNode& node) {
    switch (node.Kind) {
      case TKind::Empty: break;
      case TKind::Char: Emit({TOp::Char, node.Char}); break;
      case TKind::Class: Emit({TOp::Class, 0, node.Class}); break;
      case TKind::Any: Emit({TOp::Any}); break;
      case TKind::Bol: Emit({TOp::Bol}); break;
      case TKind::Eol: Emit({TOp::Eol}); break;
      case TKind::Concat:
        for (const TNodePtr& kid : node.Kids) Compile(*kid);
        break;
      case TKind::Alt: {
        std::vector<int> jumps;
        for (size_t i = 0; i + 1 < node.Kids.size(); ++i) {
          // For n alternatives, n-1 Splits each prefer their own branch and fall to the next;
          // 'a|b' compiles to Split(1,3), Char a, Jmp(4), Char b, with 4 the instruction after.
          const int split = Emit({TOp::Split});
          Insts[split].X = Here();
          Compile(*node.Kids[i]);
          jumps.push_back(Emit({TOp::Jmp}));
          Insts[split].Y = Here();
        }
        Compile(*node.Kids.back());
        for (int jump : jumps) Insts[jump].X = Here();
        break;
      }
      case TKind::Star: {
        const int split = Emit({TOp::Split});
        const int body = Here();
        Compile(*node.Kids[0]);
        // The loop jumps back to the Split so each pass chooses again between another round and
        // leaving.
        Emit({TOp::Jmp, 0, -1, split});
        SetBranches(split, body, Here(), node.Greedy);
        break;
      }
      case TKind::Plus: {
        const int body = Here();
        Compile(*node.Kids[0]);
        // The body comes first so it runs at least once; the Split after it loops back or falls
        // through.
        const int split = Emit({TOp::Split});
        SetBranches(split, body, Here(), node.Greedy);
        break;
      }
      case TKind::Quest: {
        const int split = Emit({TOp::Split});
        const int body = Here();
        Compile(*node.Kids[0]);
        SetBranches(split, body, Here(), node.Greedy);
        break;
      }
    }
  }

  void SetBranches(int split, int body, int after, bool greedy) {
    // X is the body for greedy and the exit for lazy; AddThread follows X first, so its threads
    // come earlier in the list.
    Insts[split].X = greedy ? body : after;
    Insts[split].Y = greedy ? after : body;
  }

  uint32_t NewGeneration() {
    // On wrap-around old marks could equal a new generation, so all marks are cleared and counting
    // restarts at 1.
    if (++Generation == 0) {
      std::fill(Marks.begin(), Marks.end(), 0);
      Generation = 1;
    }
    return Generation;
  }

  // Adds the thread at `pc` and everything it reaches without reading, in priority order.
  void AddThread(std::vector<TThread>& list, uint32_t generation, int pc, size_t start, size_t pos,
                 size_t size) {
    Stack.clear();
    Stack.push_back(pc);
    while (!Stack.empty()) {
      const int p = Stack.back();
      Stack.pop_back();
      // Each instruction joins a list at most once per generation; the first visit, with the
      // highest priority, wins, and loops with an empty body such as '(a*)*' stop here.
      if (Marks[static_cast<size_t>(p)] == generation) continue;
      Marks[static_cast<size_t>(p)] = generation;
      const TInst& inst = Insts[static_cast<size_t>(p)];
      switch (inst.Op) {
        case TOp::Jmp: Stack.push_back(inst.X); break;
        case TOp::Split:
          // Y is pushed before X so X is popped and followed first.
          Stack.push_back(inst.Y);
          Stack.push_back(inst.X);
          break;
        case TOp::Bol:
          // Anchors are checked while expanding because they read nothing; a failed anchor drops
          // that path.
          if (pos == 0) Stack.push_back(p + 1);
          break;
        case TOp::Eol:
          if (pos == size) Stack.push_back(p + 1);
          break;
        // Only reading instructions and Match become threads.
        default: list.push_back({p, start});
      }
    }
  }

  bool Accepts(const TInst& inst, char16_t c) const {
    switch (inst.Op) {
      case TOp::Char: return c == inst.Char;
      case TOp::Class: return Classes[static_cast<size_t>(inst.Class)].Contains(c);
      // '.' matches every unit except line feed.
      case TOp::Any: return c != 0x0A;
      default: return false;
    }
  }

  // The first set exists when every way into the pattern reads a character first from a
  // plain character or a non-negated class.
  void ComputeFirstSet() {
    // This also sizes Marks for searching, so it has to run before the first AddThread.
    Marks.assign(Insts.size(), 0);
    const uint32_t generation = NewGeneration();
    Stack.clear();
    Stack.push_back(0);
    HasFirstSet = true;
    while (!Stack.empty() && HasFirstSet) {
      const int p = Stack.back();
      Stack.pop_back();
      if (Marks[static_cast<size_t>(p)] == generation) continue;
      Marks[static_cast<size_t>(p)] = generation;
      const TInst& inst = Insts[static_cast<size_t>(p)];
      switch (inst.Op) {
        case TOp::Jmp: Stack.push_back(inst.X); break;
        case TOp::Split:
          Stack.push_back(inst.Y);
          Stack.push_back(inst.X);
          break;
        case TOp::Char: FirstSet.AddRange(inst.Char, inst.Char); break;
        case TOp::Class: {
          const TCharClass& set = Classes[static_cast<size_t>(inst.Class)];
          // A negated class can start with almost any unit, so no skip set is kept.
          if (set.Negated) HasFirstSet = false;
          else FirstSet.AddClass(set);
          break;
        }
        default: HasFirstSet = false;  // any character, an anchor or an empty match
      }
    }
  }
};

TRegExpr::TRegExpr(StringView APattern) : FProgram(std::make_unique<TProgram>()) {
  TNodePtr tree = TParser(APattern, FProgram->Classes).Parse();
  FProgram->Compile(*tree);
  // Match is appended after the tree so every path ends there, and the first set is computed on
  // the finished program.
  FProgram->Emit({TOp::Match});
  FProgram->ComputeFirstSet();
}

TRegExpr::~TRegExpr() = default;

bool TRegExpr::Exec(StringView ASubject) {
  // MatchPos and MatchLen return positions as int, so longer subjects are refused.
  if (ASubject.size() > static_cast<size_t>(INT_MAX)) throw ERegExprError(u"Subject too long");
  FSubject = ASubject;
  return SearchFrom(0);
}

bool TRegExpr::ExecNext() {
  if (!FMatched) return false;
  // After an empty match the search moves one unit on, or it would find the same match again; 'x*'
  // on 'ab' yields empty matches at 0, 1 and 2, then false.
  const size_t from = FMatchEnd + (FMatchEnd == FMatchStart ? 1 : 0);
  if (from > FSubject.size()) {
    FMatched = false;
    return false;
  }
  return SearchFrom(from);
}

bool TRegExpr::SearchFrom(size_t AFrom) {
  TProgram& p = *FProgram;
  const size_t size = FSubject.size();
  FMatched = false;
  p.Current.clear();
  uint32_t generation = 0;
  // Each pass handles one position: it starts an attempt at pc 0 while nothing has matched, steps
  // every live thread over FSubject[pos] into Next, and stops when threads run out after a match
  // or the end is passed.
  for (size_t pos = AFrom;; ++pos) {
    if (!FMatched) {
      if (p.Current.empty()) {
        if (p.HasFirstSet) {
          while (pos < size && !p.FirstSet.Contains(FSubject[pos])) ++pos;
          if (pos == size) break;
        }
        generation = p.NewGeneration();  // marks of an earlier position must not count here
      }
      // The new attempt is added after the surviving threads and with their generation, so earlier
      // starts keep priority and instructions they hold are not added twice; this gives the
      // leftmost match.
      p.AddThread(p.Current, generation, 0, pos, pos, size);
    }
    if (p.Current.empty()) {
      if (FMatched || pos >= size) break;
      // No threads and no match yet, as with '^a' past position 0: the next position is tried.
      continue;
    }
    p.Next.clear();
    // Threads for pos + 1 get a fresh generation so marks made at this position do not block them.
    const uint32_t nextGeneration = p.NewGeneration();
    for (const TThread& thread : p.Current) {
      const TInst& inst = p.Insts[static_cast<size_t>(thread.Pc)];
      if (inst.Op == TOp::Match) {
        // Threads after this one have lower priority: drop them.
        FMatched = true;
        FMatchStart = thread.Start;
        // Match reads nothing, so the match covers units Start..pos-1.
        FMatchEnd = pos;
        break;
      }
      // A thread at the end of the subject cannot read and dies here.
      if (pos < size && p.Accepts(inst, FSubject[pos]))
        p.AddThread(p.Next, nextGeneration, thread.Pc + 1, thread.Start, pos + 1, size);
    }
    std::swap(p.Current, p.Next);
    generation = nextGeneration;
    // The pass at pos == size can only find Match, so searching stops after it.
    if (pos >= size) break;
  }
  return FMatched;
}
