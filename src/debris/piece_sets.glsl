// A set of pieces in four words of 24 (word w, bit b is piece 24 w + b): a
// 32-bit float holds a 24-bit integer exactly, so a set is one texel of a
// float target.
const int kPiecesPerWord = 24;

void addPiece(inout uvec4 set, int i) {
  set[i / kPiecesPerWord] |= 1u << uint(i % kPiecesPerWord);
}

// Takes the lowest piece out of a set; -1 once the set is empty. Without a
// loop or a return inside one: a CPU rasteriser ran every turn of the loop
// over the words under a mask, at each piece of each pixel, where here it
// picks the word by selects.
int takeFirst(inout uvec4 set) {
  bvec4 some = notEqual(set, uvec4(0u));
  int w = some.x ? 0 : some.y ? 1 : some.z ? 2 : 3;
  uint word = some.x ? set.x : some.y ? set.y : some.z ? set.z : set.w;
  int b = findLSB(word);  // -1 for an empty set, whose last word is 0
  uint rest = word & (word - 1u);
  set = uvec4(w == 0 ? rest : set.x, w == 1 ? rest : set.y, w == 2 ? rest : set.z,
              w == 3 ? rest : set.w);
  return b < 0 ? -1 : w * kPiecesPerWord + b;
}
