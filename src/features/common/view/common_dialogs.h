/*
 * Declares one builder function for each general dialog kind. They share one signature apart from
 * the request type, which is what lets dialogRow() wrap each of them into a row of a
 * DialogContents table. A builder returns the widget to show and reports the result later through
 * the close callback.
 */
#pragma once

#include "features/common/view/dialog_content.h"

namespace zelno {

// The contents of the general dialogs: messages, confirmations, the settings' value dialogs and a QR code.
QWidget* confirmationDialog(const dialog::Confirmation& request, const Translations& t, const DialogClose& close,
                            ProviderContainer& container);
QWidget* okDialog(const dialog::Ok& request, const Translations& t, const DialogClose& close,
                  ProviderContainer& container);
QWidget* customAlertDialog(const dialog::CustomAlert& request, const Translations& t, const DialogClose& close,
                           ProviderContainer& container);
// A refused text keeps the dialog open with the problem shown under the field.
QWidget* settingTextDialog(const dialog::SettingText& request, const Translations& t, const DialogClose& close,
                           ProviderContainer& container);
QWidget* settingSliderDialog(const dialog::SettingSlider& request, const Translations& t, const DialogClose& close,
                             ProviderContainer& container);
QWidget* settingInputDialog(const dialog::SettingInput& request, const Translations& t, const DialogClose& close,
                            ProviderContainer& container);
// Answers with the index of the chosen label, as the radio dialog does, and can also show flags.
QWidget* settingPickerDialog(const dialog::SettingPicker& request, const Translations& t, const DialogClose& close,
                             ProviderContainer& container);
QWidget* settingRadioDialog(const dialog::SettingRadio& request, const Translations& t, const DialogClose& close,
                            ProviderContainer& container);
QWidget* settingCheckboxDialog(const dialog::SettingCheckbox& request, const Translations& t, const DialogClose& close,
                               ProviderContainer& container);
// Uses neither the translations nor the close callback, so it never closes itself.
QWidget* qrCodeDialog(const dialog::QrCode& request, const Translations& t, const DialogClose& close,
                      ProviderContainer& container);

} // namespace zelno
