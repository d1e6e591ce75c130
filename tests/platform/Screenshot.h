#pragma once
// Screenshots of X windows as 8-bit RGB (from `xwd | convert xwd:- ppm:-`), and the buttons
// of a message box found by their pixels, so that a test clicks a button wherever the fonts
// of the machine have put it.

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace screenshot {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

struct Image {
    int width = 0, height = 0;
    std::string rgb;
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
        return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2])};
    }
};

// Reads a binary PPM (P6, maximum 255); comments ("#" to the line end) may stand between
// the header fields, as xwd's conversion writes one.
inline std::optional<Image> ParsePpm(const std::string& data) {
    size_t at = 0;
    auto field = [&]() -> std::string {
        for (;;) {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
            if (at < data.size() && data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
                continue;
            }
            break;
        }
        const size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        return data.substr(start, at - start);
    };
    if (field() != "P6") return std::nullopt;
    Image image;
    try {
        image.width = std::stoi(field());
        image.height = std::stoi(field());
        if (std::stoi(field()) != 255) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    ++at; // The one blank after the maximum.
    const size_t size = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3;
    if (image.width <= 0 || image.height <= 0 || data.size() < at + size) return std::nullopt;
    image.rgb = data.substr(at, size);
    return image;
}

// A rectangle of pixels, edges included.
struct Rect {
    int left, top, right, bottom;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
    bool Contains(const Rect& r) const {
        return left <= r.left && top <= r.top && right >= r.right && bottom >= r.bottom;
    }
    bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

// The buttons of a message box, left to right. A button is framed by a rectangle of one
// colour, other than the box's background (its corner pixel); its label lies inside, so
// the frame's outline stays whole whatever the font. Every such outline of at least
// `minSize` pixels a side that lies in no other one is taken for a button: the parts of
// a button's face between the letters lie inside its frame, and a wider frame around the
// default button holds its own.
inline std::vector<Rect> FindButtons(const Image& box, int minSize = 10) {
    const Rgb back = box.At(0, 0);
    std::vector<Rect> outlines;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const Rgb c = box.At(x, y);
            // An outline starts at its top left corner only.
            if (c == back || box.At(x - 1, y) == c || box.At(x, y - 1) == c) continue;
            Rect r{x, y, x, y};
            while (box.At(r.right + 1, y) == c) ++r.right;
            while (box.At(x, r.bottom + 1) == c) ++r.bottom;
            if (r.right - r.left + 1 < minSize || r.bottom - r.top + 1 < minSize) continue;
            bool closed = true;
            for (int i = r.left; closed && i <= r.right; ++i) closed = box.At(i, r.bottom) == c;
            for (int j = r.top; closed && j <= r.bottom; ++j) closed = box.At(r.right, j) == c;
            if (closed) outlines.push_back(r);
        }
    }
    std::vector<Rect> buttons;
    for (const Rect& r : outlines) {
        if (std::none_of(outlines.begin(), outlines.end(),
                         [&](const Rect& o) { return !(o == r) && o.Contains(r); }))
            buttons.push_back(r);
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const Rect& a, const Rect& b) { return a.left < b.left; });
    return buttons;
}

} // namespace screenshot
