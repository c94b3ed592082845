#pragma once

// The screens and languages that the screenshot tests lay their windows out for.

#include <array>
#include <cstdint>
#include <string>

namespace korvel::test {

struct ShotCase
{
    int width;
    int height;
    int32_t language;
};

// 800, 1024 and 1920 pixels wide, each in English and German.
inline constexpr std::array<ShotCase, 6> kShotCases {{{800, 600, 1033},
                                                      {800, 600, 1031},
                                                      {1024, 768, 1033},
                                                      {1024, 768, 1031},
                                                      {1920, 1080, 1033},
                                                      {1920, 1080, 1031}}};

// The name of a case's test: "800English", "1920German".
inline std::string ShotCaseName(const ShotCase &shot)
{
    return std::to_string(shot.width) + (shot.language == 1031 ? "German" : "English");
}

} // namespace korvel::test
