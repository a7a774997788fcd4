// ScriptArguments.cpp -- argument text and the keyword test
#include "ScriptArguments.h"

namespace mendora::shell {

// Text is cut before it is compared, so "chart", NUL, "x" still matches the keyword "chart", which
// is widened one char at a time for the comparison.
std::u16string ArgumentText(const Value& argument) {
    std::u16string text = argument.ToText();
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) {
        text.resize(nul);
    }
    return text;
}

bool EqualsKeyword(const std::u16string& text, const char* keyword) {
    const std::u16string wide(keyword, keyword + std::char_traits<char>::length(keyword));
    return text == wide;
}

}  // namespace mendora::shell
