#pragma once

// Small text builders over caller-supplied, zero-terminated byte buffers. Each
// returns the position of the terminator it wrote, so that calls chain.
// The destination must be large enough: CopyText needs the source length (or
// `limit`) plus one, FormatInt 40 bytes, FormatReal 64 bytes.

namespace kelvo {

// Copies `source` up to its terminator, or at most `limit` characters when
// limit > 0, and terminates the copy.
char* CopyText(const char* source, char* destination, int limit);
// CopyText onto the end of the text already in `destination`.
char* AppendText(const char* source, char* destination, int limit);

// Writes `value` in decimal. The low byte of `flags` is the width n (0 means 11,
// more than 38 means 38): a text of more than n characters keeps its last n
// with the first of them replaced by "~". Flag 0x200 puts "+" before a value
// that is not negative. There is no padding.
char* FormatInt(char* destination, int value, int flags);
inline constexpr int FORMAT_PLUS = 0x200;

// Writes `value` with d significant digits (the low byte of `flags`, 0 means 18,
// more than 63 means 63; a negative flags value counts as 0): no digit before
// the point below 1, an exponent outside three digits around the point, the
// last mantissa character cut rather than rounded, trailing zeros of the
// fraction removed. The text has at most d characters. Every value and every
// flags value is allowed; with fewer than 5 digits the text may show only the
// first digits of the whole number.
char* FormatReal(char* destination, double value, int flags);
inline constexpr int kMaxRealDigits = 63;

}  // namespace kelvo
