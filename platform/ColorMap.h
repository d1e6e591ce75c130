#pragma once
// A screen's shared colour map: 256 pens with their RGB colours. Pens 0 to 7 carry the
// classic desktop palette and are shared by everyone; the others are free until a
// program obtains one for a colour, and free again when every user has given it back.

#include <array>
#include <cstdint>

namespace platform {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// How close a shared pen must be to the colour asked for before it is used instead of a
// new pen: Exact needs the same colour; the others allow this much difference in each
// 8-bit component: Image 8, Icon 32, Gui 64.
enum class Precision { Exact, Image, Icon, Gui };

class ColorMap {
  public:
    static constexpr int NumPens = 256;
    static constexpr int NumFixedPens = 8;

    // The default palette on pens 0 to 7: grey, black, white, blue, dark grey, light
    // grey, beige, pink. The free pens start black.
    ColorMap();

    Rgb GetRGB(int pen) const { return colors_[static_cast<uint8_t>(pen)]; }
    // Sets the colour of any pen (the palette editor's right).
    void SetRGB(int pen, Rgb color);

    // A shared pen for a colour given as 32-bit left-justified components (only the top
    // 8 bits count). A shared pen within the precision is used; otherwise a free pen
    // is set to the colour. With no free pen left, Exact fails (-1) and the other
    // precisions give the nearest shared pen. Every success counts one user.
    int ObtainBestPen(uint32_t r32, uint32_t g32, uint32_t b32,
                      Precision precision = Precision::Image);
    // Gives back one use of a pen; a pen without users becomes free (pens 0 to 7 never
    // do). Returns false for a pen that nobody obtained.
    bool ReleasePen(int pen);

    int Users(int pen) const;
    bool IsFree(int pen) const;
    // Colours of all pens as 0x00RRGGBB, for showing a bitmap.
    std::array<uint32_t, NumPens> Table() const;
    // Changes whenever a colour changes, so that windows can show them again.
    uint64_t Changes() const { return changes_; }

  private:
    std::array<Rgb, NumPens> colors_{};
    std::array<int, NumPens> users_{};
    std::array<bool, NumPens> shared_{};
    uint64_t changes_ = 0;
};

} // namespace platform
