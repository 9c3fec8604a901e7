#pragma once

// Shared set-up of the showroom's in-process tests: one widget application for the whole run,
// with the user's home, settings and temporary folders moved into a private folder.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

#include "VornicBranding.h"
#include "VornicConvert.h"
#include "VornicString.h"
#include "VornicVRShowroomApplication.h"

namespace ShowroomTest
{

inline const QString& SandboxRoot()
{
	// Removed when the test program ends.
	static QTemporaryDir root;
	static const QString path = []() {
		// Without a folder of its own the tests would take / for their home and /tmp for their
		// temporary folder.
		if (!root.isValid())
			qFatal("The showroom tests have no private folder: %s", qPrintable(root.errorString()));
		const QString dir = root.path();
		qputenv("HOME", dir.toUtf8());
		qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
		QDir().mkpath(dir + "/tmp");
		qputenv("VORNIC_TEMP_DIR", (dir + "/tmp/").toUtf8());
		return dir;
	}();
	return path;
}

inline Vornic::CVornicVRShowroomApplication* App()
{
	static Vornic::CVornicVRShowroomApplication* app = []() {
		SandboxRoot();
		qputenv("QT_QPA_PLATFORM", "offscreen");
		Vornic::CVornicBranding::setBrandingType(Vornic::CVornicBranding::TypeViewer);
		static int argc = 1;
		static char name[] = "VornicVRShowroomTests";
		static char* argv[] = {name, nullptr};
		return new Vornic::CVornicVRShowroomApplication(argc, argv);
	}();
	return app;
}

// The string conversions of the showroom's own code.
using Vornic::Q;
using Vornic::V;

// A fresh folder inside the sandbox.
inline QString NewFolder(const QString& name)
{
	static int counter = 0;
	const QString path = SandboxRoot() + "/work/" + name + QString::number(++counter);
	QDir().mkpath(path);
	return path;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
	QDir().mkpath(QFileInfo(path).path());
	QFile file(path);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
		return false;
	return file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One of the showroom's limits (its user settings, group "Limits") for the test's time.
class ScopedLimit
{
public:
	ScopedLimit(const char* key, const QVariant& value) : m_key(QStringLiteral("Limits/") + QLatin1String(key))
	{
		QSettings(QSettings::UserScope, "Vornic", "Vornic VR Showroom").setValue(m_key, value);
	}
	~ScopedLimit() { QSettings(QSettings::UserScope, "Vornic", "Vornic VR Showroom").remove(m_key); }
	ScopedLimit(const ScopedLimit&) = delete;
	ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
	QString m_key;
};

// Keeps the messages the program writes through qDebug, qInfo and qWarning, from any thread, while
// it lives.
class MessageCapture
{
public:
	MessageCapture() { m_previous = qInstallMessageHandler(&MessageCapture::Keep); }
	~MessageCapture()
	{
		qInstallMessageHandler(m_previous);
		QMutexLocker lock(&Lock());
		Kept().clear();
	}
	static QStringList Lines()
	{
		QMutexLocker lock(&Lock());
		return Kept();
	}

private:
	static QMutex& Lock()
	{
		static QMutex mutex;
		return mutex;
	}
	static QStringList& Kept()
	{
		static QStringList lines;
		return lines;
	}
	static void Keep(QtMsgType, const QMessageLogContext&, const QString& message)
	{
		QMutexLocker lock(&Lock());
		Kept().append(message);
	}
	QtMessageHandler m_previous = nullptr;
};

} // namespace ShowroomTest
