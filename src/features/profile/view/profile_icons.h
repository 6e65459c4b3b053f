#pragma once

#include "ui/theme/icons.h"

namespace zelno {

// Glyphs of the packaged icon font that only the profile pages and the JSON editor use.
namespace ProfileIcon {
inline constexpr Icon upload = Icon(0xf09b);
inline constexpr Icon download = Icon::download;
inline constexpr Icon dataUsage = Icon(0xe1af);
inline constexpr Icon event = Icon(0xe878);
inline constexpr Icon textFields = Icon(0xe262);
inline constexpr Icon pin = Icon(0xf045);
inline constexpr Icon checkBox = Icon(0xe834);
inline constexpr Icon dataObject = Icon(0xead3);
inline constexpr Icon dataArray = Icon(0xead1);
inline constexpr Icon deleteOutline = Icon(0xe872);
inline constexpr Icon extension = Icon(0xe87b);
inline constexpr Icon addBox = Icon(0xe146);
} // namespace ProfileIcon

} // namespace zelno
