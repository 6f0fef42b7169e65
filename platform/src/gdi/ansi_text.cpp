// GBK decoding into a per-thread buffer that grows and is reused. ASCII bytes stand for
// themselves; each other character is converted by iconv once and then remembered.
#include "ansi_text.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace zqgdi {
namespace {

struct Decoder {
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  std::vector<char32_t> out;
  ~Decoder() {
    if (cd != (iconv_t)-1) iconv_close(cd);
  }
};

// What a byte of 0x80 and above decodes to depends on it and on the byte after it (or on the
// text ending there), never on more: one entry per such pair, filled on first use. An entry
// holds (code point << 2) | bytes used, 0 while unknown. Every thread computes the same value,
// so relaxed order is enough.
constexpr int kNextKinds = 257;  // the next byte, or 256 at the end of the text
std::atomic<uint32_t> gPairs[128 * kNextKinds];

uint32_t convert(Decoder& d, const char* p, size_t left) {
  if (d.cd == (iconv_t)-1) return (0xFFFDu << 2) | 1;
  // One multi-byte character at a time (at most 2 bytes in this code page).
  char32_t cp = 0;
  char* in = const_cast<char*>(p);
  size_t inLeft = left < 2 ? left : 2;
  char* o = reinterpret_cast<char*>(&cp);
  size_t oLeft = sizeof(cp);
  iconv(d.cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(d.cd, &in, &inLeft, &o, &oLeft);
  if (r == size_t(-1) && oLeft == sizeof(cp)) return (0xFFFDu << 2) | 1;
  size_t used = size_t(in - p);
  return (uint32_t(cp) << 2) | uint32_t(used ? used : 1);
}

}  // namespace

const char32_t* decodeAnsi(const char* text, int len, size_t* count) {
  thread_local Decoder d;
  size_t n = text ? (len < 0 ? std::strlen(text) : size_t(len)) : 0;
  if (d.out.size() < n + 1) d.out.resize(n + 1);
  char32_t* dst = d.out.data();
  size_t produced = 0;
  size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      dst[produced++] = c;
      ++i;
      continue;
    }
    const int next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 256;
    std::atomic<uint32_t>& slot = gPairs[(c - 0x80) * kNextKinds + next];
    uint32_t e = slot.load(std::memory_order_relaxed);
    if (e == 0) {
      e = convert(d, text + i, n - i);
      slot.store(e, std::memory_order_relaxed);
    }
    dst[produced++] = char32_t(e >> 2);
    i += e & 3;
  }
  dst[produced] = 0;
  *count = produced;
  return dst;
}

}  // namespace zqgdi
