#pragma once

// Message boxes of the showroom. Every box is also written to standard error, so that scripts
// see it; where nobody can answer (no widget application, or a platform without a screen such as
// "offscreen" or "minimal") the box is not shown and its default button is the answer.

#include <QMessageBox>
#include <QString>

namespace ShowroomMessages
{

// The detail, when given, is shown under the text.
QMessageBox::StandardButton Show(QMessageBox::Icon icon, const QString& title, const QString& text,
	QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, const QString& detail = QString());

// True when a message box could be seen and answered by a user.
bool CanAskUser();

} // namespace ShowroomMessages
