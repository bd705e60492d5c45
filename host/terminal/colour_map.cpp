// The terminal's colour numbers for the PC's colours: the nearest of the 256-colour cube and grey
// ramp, and the nearest of the 16 standard colours.
#include "host/terminal/colour_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace magazin {

namespace {

// The cube's six component levels. The first step is 95 and the later ones 40, so Nearest256
// searches the table instead of dividing, and Colour256 reads the same table to turn an index back
// into a colour.
constexpr int CubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Squared(int value) { return value * value; }

int Distance(Rgb a, Rgb b) { return Squared(a.red - b.red) + Squared(a.green - b.green) + Squared(a.blue - b.blue); }

// Up to 0.04045 the curve is a straight line, above it a power: component 10 (0.039) takes the
// first branch, 11 (0.043) the second.
double Linear(std::uint8_t component) {  // the sRGB transfer curve undone
  const double value = component / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// A cube root with a straight piece near zero, where the root would be too steep. A ratio of 0
// gives 4/29, which LabOf turns into lightness 116 * 4/29 - 16 = 0.
double LabCurve(double ratio) {
  constexpr double Edge = 6.0 / 29.0;
  return ratio > Edge * Edge * Edge ? std::cbrt(ratio) : ratio / (3 * Edge * Edge) + 4.0 / 29.0;
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The hue angle of (a, b) in degrees, 0 to 360.
double Hue(double a, double b) {
  // A grey has no hue; 0 stands in, and ColourDifference relies on it when it adds the two hues.
  if (a == 0 && b == 0) return 0;
  const double degrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
  return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace

// Squared distance is a sum over the components, so picking the nearest level for each one
// separately gives the nearest cube colour. The result is 16 or more, never one of the first
// sixteen numbers.
std::uint8_t Nearest256(Rgb colour) {
  auto nearest_level = [](int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (Squared(CubeLevels[i] - value) < Squared(CubeLevels[best] - value)) best = i;
    }
    return best;
  };
  const int r = nearest_level(colour.red), g = nearest_level(colour.green), b = nearest_level(colour.blue);
  const int cube = 16 + 36 * r + 6 * g + b;
  const int average = (colour.red + colour.green + colour.blue) / 3;
  // Ramp greys run 8, 18, ... 238, and subtracting 3 makes the division round to the nearest: an
  // average of 127 gives 124 / 10 = 12, index 244, level 128. The clamp holds white (25) at the
  // last step, 23.
  const int grey = 232 + std::clamp((average - 3) / 10, 0, 23);
  const Rgb from_cube = Colour256(static_cast<std::uint8_t>(cube));
  const Rgb from_ramp = Colour256(static_cast<std::uint8_t>(grey));
  // On a tie the cube wins. For (128, 128, 128) the ramp has the exact grey at 244, while the
  // cube's closest is 135 in each component.
  return static_cast<std::uint8_t>(Distance(from_ramp, colour) < Distance(from_cube, colour) ? grey : cube);
}

// Meant for 16 to 255; a lower index comes out as the cube's black. Index 196 gives n = 180, so
// levels 5, 0, 0: (255, 0, 0).
Rgb Colour256(std::uint8_t index) {
  if (index >= 232) {
    auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {level, level, level};
  }
  const int n = std::max(index - 16, 0);
  return {static_cast<std::uint8_t>(CubeLevels[n / 36]), static_cast<std::uint8_t>(CubeLevels[n / 6 % 6]),
          static_cast<std::uint8_t>(CubeLevels[n % 6])};
}

// Dividing by the white point brings white to lightness 100 with a and b about 0, so greys lie on
// the axis where chroma vanishes.
Lab LabOf(Rgb colour) {
  const double r = Linear(colour.red), g = Linear(colour.green), b = Linear(colour.blue);
  // CIE XYZ of the sRGB primaries, each over the D65 white's.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ColourDifference(const Lab& first, const Lab& second) {
  // CIEDE2000, as the CIE defines it (with kL = kC = kH = 1): lightness, chroma and hue
  // differences, each weighted by where on the colour solid the pair lies.
  const double chroma_mean = (std::hypot(first.a, first.b) + std::hypot(second.a, second.b)) / 2;
  const double chroma_mean7 = std::pow(chroma_mean, 7);
  // Stretches a for weak colours: by half near grey, hardly at all at high chroma. Two greys give
  // 0 / 25^7, so nothing divides by zero.
  const double g = 0.5 * (1 - std::sqrt(chroma_mean7 / (chroma_mean7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
  const double c1 = std::hypot(a1, first.b), c2 = std::hypot(a2, second.b);
  const double h1 = Hue(a1, first.b), h2 = Hue(a2, second.b);

  const double delta_l = second.lightness - first.lightness;
  const double delta_c = c2 - c1;
  double delta_h = 0;
  if (c1 * c2 != 0) {
    delta_h = h2 - h1;
    // The short way round the circle: from 350 to 10 degrees is -340, corrected to 20.
    if (delta_h > 180) delta_h -= 360;
    if (delta_h < -180) delta_h += 360;
  }
  // The hue angle as a distance, scaled by both chromas; it is 0 when either colour is grey.
  const double delta_big_h = 2 * std::sqrt(c1 * c2) * std::sin(Radians(delta_h / 2));

  const double l_mean = (first.lightness + second.lightness) / 2;
  const double c_mean = (c1 + c2) / 2;
  // With a grey in the pair the plain sum stays, which is the other colour's hue because the
  // grey's is 0.
  double h_mean = h1 + h2;
  if (c1 * c2 != 0) {
    if (std::abs(h1 - h2) <= 180) {
      h_mean = (h1 + h2) / 2;
    } else {
      // Hues on both sides of 0 average across it: 340 and 10 give (350 + 360) / 2 = 355, not 175.
      h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
  }
  const double t = 1 - 0.17 * std::cos(Radians(h_mean - 30)) + 0.24 * std::cos(Radians(2 * h_mean)) +
                   0.32 * std::cos(Radians(3 * h_mean + 6)) - 0.20 * std::cos(Radians(4 * h_mean - 63));
  const double rotation_degrees = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double c_mean7 = std::pow(c_mean, 7);
  const double r_c = 2 * std::sqrt(c_mean7 / (c_mean7 + std::pow(25.0, 7)));
  const double s_l = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
  const double s_c = 1 + 0.045 * c_mean;
  const double s_h = 1 + 0.015 * c_mean * t;
  // Couples chroma and hue differences, mainly for blues around hue 275. Its size stays below 2 *
  // sin(60°), about 1.73, so the sum under the final root cannot turn negative.
  const double r_t = -std::sin(Radians(2 * rotation_degrees)) * r_c;

  const double l = delta_l / s_l, c = delta_c / s_c, h = delta_big_h / s_h;
  return std::sqrt(l * l + c * c + h * h + r_t * c * h);
}

// The sixteen Lab values are computed on the first call and kept. The strict comparison leaves
// equal matches with the lower number.
int NearestStandardColour(Rgb colour) {
  static const std::array<Lab, 16> standard = [] {
    std::array<Lab, 16> labs{};
    for (std::size_t n = 0; n < labs.size(); ++n) labs[n] = LabOf(StandardColours[n]);
    return labs;
  }();
  const Lab lab = LabOf(colour);
  int nearest = 0;
  double nearest_difference = ColourDifference(lab, standard[0]);
  for (int n = 1; n < 16; ++n) {
    const double difference = ColourDifference(lab, standard[static_cast<std::size_t>(n)]);
    if (difference < nearest_difference) {
      nearest = n;
      nearest_difference = difference;
    }
  }
  return nearest;
}

// Compares only with the first eight standard colours, so the result is 0 to 7.
int NearestOfEight(Rgb colour) {
  const Lab lab = LabOf(colour);
  int nearest = 0;
  double nearest_difference = ColourDifference(lab, LabOf(StandardColours[0]));
  for (int n = 1; n < 8; ++n) {
    const double difference = ColourDifference(lab, LabOf(StandardColours[static_cast<std::size_t>(n)]));
    if (difference < nearest_difference) {
      nearest = n;
      nearest_difference = difference;
    }
  }
  return nearest;
}

// Backgrounds are assigned first, greedily, because each foreground choice depends on the number
// its background received. The first eight colours serve as backgrounds, all sixteen as
// foregrounds.
EightColours EightColourRendition(const std::array<Rgb, 16>& colours) {
  // Worked out for every frame, and the colours seldom change.
  thread_local std::optional<std::pair<std::array<Rgb, 16>, EightColours>> last;
  // All sixteen colours must match, since one changed entry can shift the assignment of others.
  // Each thread keeps just its latest result.
  if (last && last->first == colours) return last->second;
  std::array<Lab, 8> eight{};
  for (std::size_t n = 0; n < eight.size(); ++n) eight[n] = LabOf(StandardColours[n]);
  std::array<Lab, 16> labs{};
  for (std::size_t n = 0; n < labs.size(); ++n) labs[n] = LabOf(colours[n]);
  // The nearest of the eight, leaving out those `taken` says.
  auto nearest = [&](std::size_t colour, auto taken) {
    // Stays -1 only if all eight are taken. That cannot happen here: at most seven backgrounds are
    // placed before a round, so a number is left.
    int best = -1;
    double best_difference = 0;
    for (int n = 0; n < 8; ++n) {
      if (taken(n)) continue;
      const double difference = ColourDifference(labs[colour], eight[static_cast<std::size_t>(n)]);
      if (best < 0 || difference < best_difference) {
        best = n;
        best_difference = difference;
      }
    }
    return std::pair{best, best_difference};
  };

  EightColours rendition;
  std::array<bool, 8> placed{};
  rendition.background.fill(-1);
  for (int round = 0; round < 8; ++round) {
    // Of the backgrounds not yet placed, the one closest to a colour still free goes first; a
    // colour already placed takes the same again.
    std::size_t chosen = 8;
    std::pair<int, double> chosen_fit{-1, 0};
    for (std::size_t background = 0; background < 8; ++background) {
      if (placed[background]) continue;
      const auto fit = nearest(background, [&](int n) {
        // A number is closed only to a different colour. Two equal palette entries share one, so
        // what looked the same on the PC still does.
        for (std::size_t other = 0; other < 8; ++other) {
          if (placed[other] && rendition.background[other] == n && !(colours[other] == colours[background])) return true;
        }
        return false;
      });
      // The fits are recomputed each round because every placement can take away another
      // background's best number. Ties go to the lower background.
      if (chosen == 8 || fit.second < chosen_fit.second) {
        chosen = background;
        chosen_fit = fit;
      }
    }
    placed[chosen] = true;
    rendition.background[chosen] = chosen_fit.first;
  }
  // Foregrounds from all sixteen: bright ones are the eight's in bold.
  static const std::array<Lab, 16> standard = [] {
    std::array<Lab, 16> labs16{};
    for (std::size_t n = 0; n < labs16.size(); ++n) labs16[n] = LabOf(StandardColours[n]);
    return labs16;
  }();
  for (std::size_t background = 0; background < 8; ++background) {
    const int under = rendition.background[background];
    for (std::size_t foreground = 0; foreground < 16; ++foreground) {
      // Must come before the search, which excludes the background's number and would make such
      // text visible.
      if (colours[foreground] == colours[background]) {
        rendition.foreground[background][foreground] = under;  // hidden on purpose: stays hidden
        continue;
      }
      int best = -1;
      double best_difference = 0;
      for (int n = 0; n < 16; ++n) {
        // Rules out the background's number and its bright twin: under 4, both 4 and 12 are
        // skipped. Text therefore stays readable even where bold does not brighten the colour.
        // Fourteen candidates remain, so best is always set.
        if ((n & 7) == under) continue;
        const double difference = ColourDifference(labs[foreground], standard[static_cast<std::size_t>(n)]);
        if (best < 0 || difference < best_difference) {
          best = n;
          best_difference = difference;
        }
      }
      rendition.foreground[background][foreground] = best;
    }
  }
  last.emplace(colours, rendition);
  return rendition;
}

}  // namespace magazin
