// Text of the SVG fitted to the picture: its width reckoned from its characters, as no font is
// at hand to measure it, and what does not fit wrapped or shortened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bz::chart_host {

// About how wide `text` (UTF-8) runs in a sans-serif font of `font_size` pixels, reckoned on the
// wide side: 0.6 of the size a character, a full size for East Asian wide ones.
double TextWidth(std::string_view text, double font_size);

// `text` cut at a character and ended with "…" so that it runs at most `width`; as it is when it
// fits.
std::string ShortenedText(std::string_view text, double font_size, double width);

// `text` in lines that each run at most `width`, broken at its blanks; a word too long for a line
// alone is shortened. One line when it fits.
std::vector<std::string> WrappedText(std::string_view text, double font_size, double width);

}  // namespace bz::chart_host
