#pragma once

#include "core/logger/logger.h"
#include "state/providers.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zelno {

// The two ways a feature hands its settings out, each reporting in toasts and answering true when it was written.
// `failureLog` is the warning written by `logger` when it fails. Everything the report needs is read before the
// first wait, so the caller may go away meanwhile.

// Puts `text` on the clipboard; a text the platform refuses (too large) shows a notice for 5 s and logs nothing.
QCoro::Task<bool> exportToClipboard(Ref& ref, QString text, Logger logger, QString failureLog);
// As above, for a text still being made: its failure is the export's.
QCoro::Task<bool> exportToClipboard(Ref& ref, QCoro::Task<QString> text, Logger logger, QString failureLog);
// Asks where to save, offering `suggestedName`, and writes `bytes` there in one step with `mode`; a path whose
// extension is not exactly ".json" writes nothing and says nothing.
QCoro::Task<bool> exportToJsonFile(Ref& ref, QByteArray bytes, QString suggestedName, QFileDevice::Permissions mode,
                                   Logger logger, QString failureLog);
// As above, for bytes still being made, awaited before the save dialog: their failure is the export's.
QCoro::Task<bool> exportToJsonFile(Ref& ref, QCoro::Task<QByteArray> bytes, QString suggestedName,
                                   QFileDevice::Permissions mode, Logger logger, QString failureLog);

// The text from the file name's last "." on; none for a name without one or starting with its only one.
QString fileExtensionOf(const QString& path);
// The open and save dialogs' filter.
QStringList jsonFileExtensions();

} // namespace zelno
