#pragma once

#include "state/providers.h"

#include <QString>

namespace zelno {

// The pages of the add-profile sheet.
enum class AddProfilePages { options, manual };

// "AddProfilePages.options", "AddProfilePages.manual"
QString textOf(AddProfilePages page);

// The page the add-profile sheet shows; every opening of the sheet starts on the options.
class AddProfilePageNotifier final : public Notifier<AddProfilePages> {
public:
    AddProfilePages build(Ref& ref) override;

    void goOptions();
    void goManual();
};

inline const auto addProfilePageNotifierProvider =
    NotifierProvider<AddProfilePageNotifier>("addProfilePageNotifierProvider").autoDispose();

} // namespace zelno
