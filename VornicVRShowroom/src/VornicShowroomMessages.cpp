#include "VornicShowroomMessages.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>

namespace ShowroomMessages
{

bool CanAskUser()
{
	if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
		return false;
	const QString platform = QGuiApplication::platformName();
	return platform != "offscreen" && platform != "minimal";
}

QMessageBox::StandardButton Show(QMessageBox::Icon icon, const QString& title, const QString& text,
	QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, const QString& detail)
{
	if (detail.isEmpty())
		std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
	else
		std::fprintf(stderr, "%s: %s %s\n", title.toUtf8().constData(), text.toUtf8().constData(), detail.toUtf8().constData());
	std::fflush(stderr);
	if (!CanAskUser())
		return defaultButton;
	QMessageBox box(icon, title, text, buttons, nullptr);
	box.setDefaultButton(defaultButton);
	if (!detail.isEmpty())
		box.setInformativeText(detail);
	return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace ShowroomMessages
