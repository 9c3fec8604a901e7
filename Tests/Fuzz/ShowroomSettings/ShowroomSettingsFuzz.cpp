// One settings file of the showroom's user (its organisation's and application's file in the
// sandbox's settings folder), read as the showroom reads its settings: the keys it uses, converted
// as it converts them, and the object store client made from the endpoint and region it names.
#include "VornicBranding.h"
#include "VornicQtS3.h"

#include "ShowroomSandbox.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace
{
QString SettingsFile()
{
	Vornic::CVornicBranding* Branding = Vornic::CVornicBranding::getInstance();
	const QSettings Probe(QSettings::UserScope, QString::fromStdString(Branding->getString(Vornic::CVornicBranding::OrganizationName)),
		QString::fromStdString(Branding->getString(Vornic::CVornicBranding::ApplicationName)));
	return Probe.fileName();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	VornicFuzz::StartShowroomSandbox();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const QString Path = SettingsFile();
	QDir().mkpath(QFileInfo(Path).path());
	{
		QFile File(Path);
		if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
		{
			return 0;
		}
		File.write(reinterpret_cast<const char*>(Data), qint64(Size));
	}
	Vornic::CVornicBranding* Branding = Vornic::CVornicBranding::getInstance();
	{
		QSettings Settings(QSettings::UserScope, QString::fromStdString(Branding->getString(Vornic::CVornicBranding::OrganizationName)),
			QString::fromStdString(Branding->getString(Vornic::CVornicBranding::ApplicationName)));
		for (const char* Key : {"ContentDirectory", "InstallDir", "CanDownloadSecretKey", "ObjectStoreEndpoint", "ObjectStoreRegion", "Version"})
		{
			Settings.contains(Key);
			Settings.value(Key).toString();
		}
		for (const QString& Key : Settings.allKeys())
		{
			Settings.value(Key).toString();
		}
	}
	Vornic::CVornicQtS3 Store(QStringLiteral("AKID"), QStringLiteral("secret"));
	Store.setData(QStringLiteral("AKID"), QStringLiteral("secret"));
	VornicFuzz::SettleShowroom();
	return 0;
}
