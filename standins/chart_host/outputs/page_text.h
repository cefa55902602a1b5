// Texts on their way into the chart page (and the SVG). Every text from outside (file names, the
// login's user and zone file, the study's names and labels) passes through CleanPageText once,
// inside the two escapes below, so the outputs hold only valid UTF-8 without control characters,
// and no text can end an element or a script.
#pragma once

#include <string>
#include <string_view>

namespace bz::chart_host {

// `raw` with every C0 control character (tab and line ends included) and DEL as a space, then made
// valid UTF-8 as every output's text is (standins::ValidUtf8Text).
std::string CleanPageText(std::string_view raw);

// The clean text for HTML or XML element content or a quoted attribute: & < > " ' as character
// references.
std::string HtmlText(std::string_view raw);

// The clean text as a JSON string literal that is safe inside a <script> element: besides JSON's
// own escapes, < > & and the line separators U+2028 and U+2029 are \u escapes, so neither
// "</script" nor "<!--" can appear.
std::string ScriptString(std::string_view raw);

}  // namespace bz::chart_host
