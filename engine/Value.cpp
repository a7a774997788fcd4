// Value.cpp -- the bridge's script value and its simple text conversion
#include "engine/Value.h"

#include <glib.h>

#include <memory>

namespace engine {

Value Value::MakeInteger(std::int32_t number) {
    Value value;
    value.kind_ = Kind::Integer;
    value.integer_ = number;
    return value;
}

Value Value::MakeString(std::u16string text) {
    Value value;
    value.kind_ = Kind::String;
    value.string_ = std::move(text);
    return value;
}

Value Value::MakeStringUtf8(std::string_view text) {
    // g_utf8_to_utf16 stops at an invalid sequence, so make the text valid first; a NUL
    // inside the text is valid UTF-8 and is kept by converting in pieces around it.
    std::u16string wide;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\0', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::unique_ptr<gchar, decltype(&g_free)> valid(
            g_utf8_make_valid(text.data() + start, static_cast<gssize>(end - start)), g_free);
        glong count = 0;
        std::unique_ptr<gunichar2, decltype(&g_free)> units(
            g_utf8_to_utf16(valid.get(), -1, nullptr, &count, nullptr), g_free);
        if (units) {
            wide.append(reinterpret_cast<const char16_t*>(units.get()), count);
        }
        if (end == text.size()) {
            break;
        }
        wide.push_back(u'\0');
        start = end + 1;
    }
    return MakeString(std::move(wide));
}

std::u16string Value::ToText() const {
    switch (kind_) {
        case Kind::String:
            return string_;
        case Kind::Integer: {
            std::string digits = std::to_string(integer_);
            return std::u16string(digits.begin(), digits.end());
        }
        case Kind::Undefined:
            break;
    }
    return {};
}

std::string Value::ToTextUtf8() const {
    std::u16string text = ToText();
    std::string narrow;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (point >= 0xD800 && point <= 0xDFFF) {
            point = 0xFFFD;  // an unpaired surrogate has no UTF-8 form
        }
        gchar bytes[6];
        narrow.append(bytes, g_unichar_to_utf8(point, bytes));
    }
    return narrow;
}

}  // namespace engine
