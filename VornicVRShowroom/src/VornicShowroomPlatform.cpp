#include "VornicShowroomPlatform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace Vornic::ShowroomPlatform
{

namespace
{

QString Home()
{
	return QString::fromLocal8Bit(qgetenv("HOME"));
}

} // namespace

QString DefaultContentFolder(const QString& organisation, const QString& application, const QString& sub)
{
#ifdef Q_OS_MACOS
	const QString base = Home() + "/Library/Application Support/";
#else
	// The same base as the viewer's data folder, so that both programs meet in one place.
	const QString base = Home() + "/.local/share/";
#endif
	return base + organisation + "/" + application + sub;
}

QString BundleInformationFile()
{
#ifdef Q_OS_MACOS
	return QCoreApplication::applicationDirPath() + "/../Info.plist";
#else
	return QCoreApplication::applicationDirPath() + "/VornicVRShowroom.ini";
#endif
}

bool ReadBundleInformation(const QString& key, QString& value)
{
#ifdef Q_OS_MACOS
	const QSettings::Format format = QSettings::NativeFormat;
#else
	const QSettings::Format format = QSettings::IniFormat;
#endif
	const QString path = BundleInformationFile();
	if (!QFileInfo(path).isFile())
		return false;
	const QSettings bundle(path, format);
	if (!bundle.contains(key))
		return false;
	value = bundle.value(key).toString();
	return true;
}

QString ViewerBesideShowroom()
{
#ifdef Q_OS_MACOS
	return QString();
#else
	const QFileInfo viewer(QCoreApplication::applicationDirPath() + "/VornicRIZiziri");
	return viewer.isFile() && viewer.isExecutable() ? viewer.absoluteFilePath() : QString();
#endif
}

} // namespace Vornic::ShowroomPlatform
