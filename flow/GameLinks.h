#pragma once
// The outgoing link addresses, in one place.  Scene builders copy them into the
// components that open them; change them here.
namespace GameLinks {
inline constexpr const char* PrivacyPolicy = "https://example.com/freekick/privacy-policy";
inline constexpr const char* MoreGames = "https://play.google.com/store/apps/developer?id=FreekickStudio";
inline constexpr const char* RateUs = "https://play.google.com/store/apps/details?id=com.freekick.game";
} // namespace GameLinks
