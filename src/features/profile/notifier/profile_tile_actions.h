#pragma once

#include "core/notification/toast_layer.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_failure.h"
#include "state/providers.h"

#include <QString>
#include <expected>
#include <functional>
#include <qcoro/qcorotask.h>

namespace zelno {

// What a profile's tile and its menu start. Each completes when its work is done; `stillShown` tells whether the tile
// that asked is still on screen, so an answer that arrives after it went reports nothing.
namespace profile_tile_actions {

// Nothing while the profile's update runs, or for a local profile.
QCoro::Task<> update(ProviderContainer& container, ProfileEntity profile);
// The share link on the clipboard and a success toast; nothing for a link that cannot be parsed.
QCoro::Task<> copyShareLink(ProviderContainer& container, ProfileEntity profile, std::function<bool()> stillShown);
// The share link as a QR code captioned with the profile's name; nothing for a link that cannot be parsed.
QCoro::Task<> showShareQr(ProviderContainer& container, ProfileEntity profile);
QCoro::Task<> exportJson(ProviderContainer& container, ProfileEntity profile);
// Asks first; deletes only when the user confirms.
QCoro::Task<> confirmDelete(ProviderContainer& container, ProfileEntity profile);
// Makes the profile the active one. A failure says why, and that the active profile stayed, in the tile's own error
// toast (bottom left, beside the others) on `tileLayer`: the toast layer of the tile's window while the tile is shown,
// else none.
QCoro::Task<std::expected<void, ProfileFailure>> select(ProviderContainer& container, QString id,
                                                        std::function<ToastLayer*()> tileLayer);

} // namespace profile_tile_actions

} // namespace zelno
