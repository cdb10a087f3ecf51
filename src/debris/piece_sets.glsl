// A set of pieces in four words of 24 (word w, bit b is piece 24 w + b): a
// 32-bit float holds a 24-bit integer exactly, so a set is one texel of a
// float target.
const int kPiecesPerWord = 24;

void addPiece(inout uvec4 set, int i) {
  set[i / kPiecesPerWord] |= 1u << uint(i % kPiecesPerWord);
}

// Takes the lowest piece out of a set; -1 once the set is empty.
int takeFirst(inout uvec4 set) {
  for (int w = 0; w < 4; ++w) {
    if (set[w] != 0u) {
      int b = findLSB(set[w]);
      set[w] &= set[w] - 1u;
      return w * kPiecesPerWord + b;
    }
  }
  return -1;
}
