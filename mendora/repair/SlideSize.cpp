// SlideSize.cpp -- infer the slide size from a slide master and the notes master
#include "SlideSize.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "StrictXml.h"
#include "platform/Files.h"

namespace mendora {
namespace {

using tinyxml2::XMLElement;

// The bounds a presentation's slide size must keep to.
constexpr int64_t kMinSide = 914400;
constexpr int64_t kMaxSide = 51206400;
constexpr SlideSize kWide{12192000, 6858000};

struct Box {
    int64_t x, cx, cy;
};

std::string_view LocalName(const XMLElement* e) {
    const std::string_view name = e->Name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const XMLElement* Child(const XMLElement* parent, std::string_view local) {
    for (const XMLElement* e = parent != nullptr ? parent->FirstChildElement() : nullptr;
         e != nullptr; e = e->NextSiblingElement()) {
        if (LocalName(e) == local) {
            return e;
        }
    }
    return nullptr;
}

std::optional<int64_t> Number(const XMLElement* e, const char* attribute) {
    const char* text = e != nullptr ? e->Attribute(attribute) : nullptr;
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string_view view(text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc() || end != view.data() + view.size() || value < 0 || value > kMaxSide) {
        return std::nullopt;
    }
    return value;
}

// The position of the shape in `tree` whose placeholder is of `type`.
std::optional<Box> PlaceholderBox(const XMLElement* tree, std::string_view type) {
    for (const XMLElement* sp = tree->FirstChildElement(); sp != nullptr;
         sp = sp->NextSiblingElement()) {
        const XMLElement* ph = Child(Child(Child(sp, "nvSpPr"), "nvPr"), "ph");
        const char* phType = ph != nullptr ? ph->Attribute("type") : nullptr;
        if (phType == nullptr || type != phType) {
            continue;
        }
        const XMLElement* xfrm = Child(Child(sp, "spPr"), "xfrm");
        const auto x = Number(Child(xfrm, "off"), "x");
        const auto cx = Number(Child(xfrm, "ext"), "cx");
        const auto cy = Number(Child(xfrm, "ext"), "cy");
        if (x && cx && cy) {
            return Box{*x, *cx, *cy};
        }
    }
    return std::nullopt;
}

// The shape tree of the slide, master or notes part at `path`.
const XMLElement* ShapeTree(tinyxml2::XMLDocument& doc, const std::string& path) {
    if (path.empty() || !IsStrictXmlFile(path, nullptr, XmlNamespaces::kIgnored)) {
        return nullptr;
    }
    const auto text = platform::ReadWholeFile(path);
    if (!text || doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS) {
        return nullptr;
    }
    return Child(Child(doc.RootElement(), "cSld"), "spTree");
}

std::optional<int64_t> MasterWidth(const std::string& masterPath) {
    tinyxml2::XMLDocument doc;
    const XMLElement* tree = ShapeTree(doc, masterPath);
    if (tree == nullptr) {
        return std::nullopt;
    }
    const auto title = PlaceholderBox(tree, "title");
    const auto body = PlaceholderBox(tree, "body");
    if (!title || !body) {
        return std::nullopt;
    }
    const int64_t width = 2 * title->x + title->cx;
    if (width != 2 * body->x + body->cx || width < kMinSide) {
        return std::nullopt;
    }
    return width;
}

// Width over height of the notes master's slide image.
std::optional<double> NotesImageRatio(const std::string& notesMasterPath) {
    tinyxml2::XMLDocument doc;
    const XMLElement* tree = ShapeTree(doc, notesMasterPath);
    const auto image = tree != nullptr ? PlaceholderBox(tree, "sldImg") : std::nullopt;
    if (!image || image->cx == 0 || image->cy == 0) {
        return std::nullopt;
    }
    return double(image->cx) / double(image->cy);
}

bool InBounds(const SlideSize& size) {
    return size.cx >= kMinSide && size.cx <= kMaxSide && size.cy >= kMinSide && size.cy <= kMaxSide;
}

}  // namespace

SlideSize InferSlideSize(const std::string& masterPath, const std::string& notesMasterPath) {
    const auto width = MasterWidth(masterPath);
    const auto ratio = NotesImageRatio(notesMasterPath);
    SlideSize size = kWide;
    if (width && ratio) {
        size = {*width, std::llround(double(*width) / *ratio)};
    } else if (width) {
        size = {*width, *width * kWide.cy / kWide.cx};
    } else if (ratio) {
        size = {std::llround(double(kWide.cy) * *ratio), kWide.cy};
    }
    return InBounds(size) ? size : kWide;
}

}  // namespace mendora
