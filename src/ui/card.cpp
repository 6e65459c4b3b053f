/*
 * Sets up a plain frame that a style sheet can select by name or role.
 */
#include "ui/card.h"

namespace zelno {

Card::Card(const QString& objectName, QWidget* parent)
    : QFrame(parent) {
    setObjectName(objectName);
    setProperty("role", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);
}

} // namespace zelno

#include "moc_card.cpp"
