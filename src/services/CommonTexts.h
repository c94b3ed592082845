#pragma once

// Ids of texts that many parts of the system show (GetResString in StringRes.h).

#include <cstdint>

namespace korvel {

// The title of the system's notices and of its questions to the operator ("Notice").
inline constexpr int32_t kTextNoticeTitle = 42050;

} // namespace korvel
