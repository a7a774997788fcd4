// Value.h -- the script value that crosses the bridge: undefined, integer or string
//
// A page calls `view.Name(arg, ...)`. Before the call leaves the page, every argument becomes
// one of three kinds, by one simple conversion done in the page:
//
//   a whole number that fits in 32 bits  -> integer
//   a string                             -> string (all its characters, NUL included)
//   undefined                            -> undefined
//   anything else                        -> string of its text: other numbers in decimal as
//                                           script prints them ("2.5", "NaN"), true/false as
//                                           "true"/"false", null as "", objects as String(x)
//
// A method's result goes back the same way: integer -> number, string -> string,
// undefined -> undefined.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Value {
public:
    enum class Kind { Undefined, Integer, String };

    // A new value is undefined.
    Value() = default;
    static Value MakeInteger(std::int32_t number);
    static Value MakeString(std::u16string text);
    // UTF-8 text; invalid sequences become U+FFFD.
    static Value MakeStringUtf8(std::string_view text);

    Kind kind() const { return kind_; }
    bool IsUndefined() const { return kind_ == Kind::Undefined; }
    bool IsInteger() const { return kind_ == Kind::Integer; }
    bool IsString() const { return kind_ == Kind::String; }
    // 0 unless IsInteger().
    std::int32_t integer() const { return integer_; }
    // Empty unless IsString().
    const std::u16string& string() const { return string_; }

    // The simple text conversion: a string gives its characters (an embedded NUL is kept; the
    // caller cuts at it when it wants to), an integer its decimal digits with a leading '-'
    // when negative, undefined the empty text.
    std::u16string ToText() const;
    // The same text in UTF-8 (an unpaired surrogate becomes U+FFFD).
    std::string ToTextUtf8() const;

    // Equal when the kinds are equal and so are the contents; an integer never equals a
    // string, even "0" and 0.
    friend bool operator==(const Value& a, const Value& b) = default;

private:
    Kind kind_ = Kind::Undefined;
    std::int32_t integer_ = 0;
    std::u16string string_;
};

}  // namespace engine
