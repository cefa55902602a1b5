#include "standins/chart_host/outputs/page_text.h"

#include <gtest/gtest.h>

namespace bz::chart_host {
namespace {

struct TextCase {
    std::string raw, clean, html, script;
};

TEST(PageText, MakesEveryTextValidUtf8AndEscapesItForHtmlAndScript) {
    const TextCase cases[] = {
        {"plain", "plain", "plain", "\"plain\""},
        {"</script><img src=x onerror=alert(1)>", "</script><img src=x onerror=alert(1)>",
         "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;",
         "\"\\u003c/script\\u003e\\u003cimg src=x onerror=alert(1)\\u003e\""},
        {"a&b \"q\" 'r' \\", "a&b \"q\" 'r' \\", "a&amp;b &quot;q&quot; &#39;r&#39; \\",
         "\"a\\u0026b \\\"q\\\" 'r' \\\\\""},
        {"<!--", "<!--", "&lt;!--", "\"\\u003c!--\""},
        // Control characters become spaces.
        {std::string("tab\tnl\ncr\rnul") + '\0' + "del\x7F", "tab nl cr nul del ",
         "tab nl cr nul del ", "\"tab nl cr nul del \""},
        // Well-formed UTF-8 stays; the line separators are escapes in a script.
        {"Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\x88",
         "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\x88",
         "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\x88",
         "\"Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\x88\""},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "\"a\\u2028b\\u2029\""},
        // Each maximal part outside a well-formed sequence is one U+FFFD: a lone continuation
        // byte, a cut sequence (one part), an overlong "/", a surrogate, a code point above
        // U+10FFFF (each byte its own part), Latin-1, and U+FFFF, which is no character.
        {"\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        {"x\xE2\x82", "x\xEF\xBF\xBD", "x\xEF\xBF\xBD", "\"x\xEF\xBF\xBD\""},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD",
         "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"caf\xE9", "caf\xEF\xBF\xBD", "caf\xEF\xBF\xBD", "\"caf\xEF\xBF\xBD\""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(CleanPageText(c.raw), c.clean) << c.raw;
        EXPECT_EQ(HtmlText(c.raw), c.html) << c.raw;
        EXPECT_EQ(ScriptString(c.raw), c.script) << c.raw;
    }
}

}  // namespace
}  // namespace bz::chart_host
