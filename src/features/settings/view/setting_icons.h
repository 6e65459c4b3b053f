/*
 * Adds named, compile-time Icon values to those Icon itself declares, so that SettingIcon::dns can
 * be passed wherever an Icon is expected, as the settings rows and the section list do. The
 * compiler cannot tell whether the font has a glyph for a number, so a new entry has to be checked
 * on screen. Being inline, each constant is a single object however many sources include the
 * header.
 */
#pragma once

#include "ui/theme/icons.h"

namespace zelno {

// Glyphs of the packaged icon font that only the settings and chain pages use.
namespace SettingIcon {
inline constexpr Icon layers = Icon(0xe53b);
inline constexpr Icon webhook = Icon(0xeb92);
inline constexpr Icon route = Icon(0xeacd);
inline constexpr Icon dns = Icon(0xe875);
inline constexpr Icon input = Icon(0xe890);
inline constexpr Icon contentCut = Icon(0xe14e);
inline constexpr Icon flag = Icon(0xe153);
inline constexpr Icon visibilityOff = Icon(0xe8f5);
inline constexpr Icon memory = Icon(0xe322);
inline constexpr Icon bugReport = Icon(0xe868);
inline constexpr Icon link = Icon(0xe157);
inline constexpr Icon timer = Icon(0xe425);
inline constexpr Icon api = Icon(0xf1b7);
inline constexpr Icon extension = Icon(0xe87b);
inline constexpr Icon tune = Icon(0xe429);
inline constexpr Icon mergeType = Icon(0xe252);
inline constexpr Icon hub = Icon(0xe9f4);
inline constexpr Icon qrCode = Icon(0xef6b);
inline constexpr Icon block = Icon(0xe14b);
inline constexpr Icon arrowDownward = Icon(0xe5db);
inline constexpr Icon laptop = Icon(0xe31e);
inline constexpr Icon shield = Icon(0xe9e0);
inline constexpr Icon lan = Icon(0xeb2f);
inline constexpr Icon lockOpen = Icon(0xe898);
inline constexpr Icon wifi = Icon(0xe63e);
inline constexpr Icon localParking = Icon(0xe54f);
inline constexpr Icon settingsEthernet = Icon(0xe8be);
inline constexpr Icon style = Icon(0xe41d);
inline constexpr Icon schedule = Icon(0xe8b5);
} // namespace SettingIcon

} // namespace zelno
