// SlideSize.cpp -- infer the slide size from a slide master and the notes master
#include "SlideSize.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "MainPartParts.h"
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

// The lowest bottom edge of any placeholder of the shape tree: the slide is at least this tall.
int64_t LowestBottom(const XMLElement* tree) {
    int64_t lowest = 0;
    for (const XMLElement* sp = tree->FirstChildElement(); sp != nullptr;
         sp = sp->NextSiblingElement()) {
        const XMLElement* xfrm = Child(Child(sp, "spPr"), "xfrm");
        const auto y = Number(Child(xfrm, "off"), "y");
        const auto cy = Number(Child(xfrm, "ext"), "cy");
        if (y && cy) {
            lowest = std::max(lowest, *y + *cy);
        }
    }
    return lowest;
}

struct MasterFrame {
    int64_t width;
    int64_t lowestBottom;
};

std::optional<MasterFrame> MasterSpan(const std::string& masterPath) {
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
    return MasterFrame{width, LowestBottom(tree)};
}

// The height for a slide `width` wide: by the notes image's proportions when
// the master's placeholders fit in it (a notes master is not always redrawn
// when the slides change shape), else by the first common shape they fit in.
int64_t HeightFor(const MasterFrame& frame, std::optional<double> ratio) {
    if (ratio && std::llround(double(frame.width) / *ratio) >= frame.lowestBottom) {
        return std::llround(double(frame.width) / *ratio);
    }
    for (const double common : {16.0 / 9.0, 16.0 / 10.0, 4.0 / 3.0}) {
        const int64_t height = std::llround(double(frame.width) / common);
        if (height >= frame.lowestBottom) {
            return height;
        }
    }
    return frame.width * kWide.cy / kWide.cx;
}

// Width over height of the notes master's slide image.
std::optional<double> NotesImageRatio(const std::string& notesMasterPath) {
    tinyxml2::XMLDocument doc;
    const XMLElement* tree = ShapeTree(doc, notesMasterPath);
    const auto image = tree != nullptr ? PlaceholderBox(tree, "sldImg") : std::nullopt;
    if (!image || image->cx == 0 || image->cy == 0) {
        return std::nullopt;
    }
    // A drawn image is off by a few EMU; a common shape within half a percent is meant.
    const double ratio = double(image->cx) / double(image->cy);
    for (const double common : {16.0 / 9.0, 16.0 / 10.0, 4.0 / 3.0}) {
        if (std::abs(ratio - common) < common * 0.005) {
            return common;
        }
    }
    return ratio;
}

bool InBounds(const SlideSize& size) {
    return size.cx >= kMinSide && size.cx <= kMaxSide && size.cy >= kMinSide && size.cy <= kMaxSide;
}

}  // namespace

SlideSize InferSlideSize(const std::string& masterPath, const std::string& notesMasterPath) {
    const auto frame = MasterSpan(masterPath);
    const auto ratio = NotesImageRatio(notesMasterPath);
    SlideSize size = kWide;
    if (frame) {
        size = {frame->width, HeightFor(*frame, ratio)};
    } else if (ratio) {
        size = {std::llround(double(kWide.cy) * *ratio), kWide.cy};
    }
    return InBounds(size) ? size : kWide;
}

}  // namespace mendora
