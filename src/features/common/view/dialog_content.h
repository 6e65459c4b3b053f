#pragma once

#include "features/common/data/dialog_request.h"

#include <QWidget>
#include <functional>
#include <map>

namespace zelno {

class ProviderContainer;
struct Translations;

// Completes the dialog with its answer and closes it.
using DialogClose = std::function<void(DialogAnswer)>;
// What a dialog kind shows inside the host's frame, built from its request.
using DialogContent = std::function<QWidget*(const DialogRequest& request, const Translations& t,
                                             const DialogClose& close, ProviderContainer& container)>;
// By dialog kind (see dialogKind).
using DialogContents = std::map<std::size_t, DialogContent>;

// The kind of a dialog: its place among the alternatives of DialogRequest.
template <typename Dialog> std::size_t dialogKind() {
    return DialogRequest(std::in_place_type<Dialog>).index();
}

// The row of a dialog table for the content of one kind.
template <typename Dialog>
std::pair<const std::size_t, DialogContent> dialogRow(QWidget* (*content)(const Dialog&, const Translations&,
                                                                          const DialogClose&, ProviderContainer&)) {
    return {dialogKind<Dialog>(), [content](const DialogRequest& request, const Translations& t,
                                            const DialogClose& close, ProviderContainer& container) {
                return content(std::get<Dialog>(request), t, close, container);
            }};
}

} // namespace zelno
