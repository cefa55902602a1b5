#include "standins/common/line_parts.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bz::standins {

std::size_t CountLines(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool unended = p != end && end[-1] != '\n';
    std::size_t lines = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each byte lane counting up to 255 line ends: on the 32-bit build
    // under Wine four times quicker than memchr from line end to line end (as quick natively).
    const __m128i newline = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const std::ptrdiff_t blocks = std::min<std::ptrdiff_t>((end - p) / 16, 255);
        __m128i lanes = _mm_setzero_si128();
        for (std::ptrdiff_t b = 0; b < blocks; ++b, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        lines += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p != end; ++p) lines += *p == '\n' ? 1 : 0;
    return lines + (unended ? 1 : 0);
}

void LineParts::Cut(std::string_view lines, std::size_t parts) {
    parts = std::max<std::size_t>(parts, 1);
    const char* const begin = lines.data();
    const char* const end = begin + lines.size();
    starts.assign(parts + 1, end);
    starts[0] = begin;
    for (std::size_t c = 1; c < parts; ++c) {
        // Reckoned in 64 bits, which a large text's size times a part's number may need.
        const auto offset =
            static_cast<std::size_t>(static_cast<unsigned long long>(lines.size()) * c / parts);
        const char* at = std::max(begin + offset, starts[c - 1]);
        if (at == end) break;
        const auto* newline =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        starts[c] = newline == nullptr ? end : newline + 1;
    }
    lines_before.clear();
}

void LineParts::Count(WorkerPool* pool) {
    lines_before.assign(starts.size(), 0);
    RunParts(pool, parts(), [&](std::size_t c) { lines_before[c + 1] = CountLines(part(c)); });
    for (std::size_t c = 0; c < parts(); ++c) lines_before[c + 1] += lines_before[c];
}

}  // namespace bz::standins
