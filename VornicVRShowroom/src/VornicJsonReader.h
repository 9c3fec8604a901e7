#pragma once

// Reading of the showroom's package and catalog JSON files.

#include <QByteArray>
#include <QJsonValue>
#include <QObject>
#include <QString>

class CVornicVRShowroomCatalog;
class CVornicVRShowroomPackage;

class CVornicJsonReader : public QObject
{
	Q_OBJECT
public:
	explicit CVornicJsonReader(QObject* parent = nullptr);

	static int readPackageVersion(QByteArray bytes);
	bool ReadcatPackages(QByteArray bytes, CVornicVRShowroomPackage* package, QString folder);
	static bool backupReady(CVornicVRShowroomPackage* package);
	bool ReadCatalog(QByteArray data, CVornicVRShowroomCatalog* catalog, QString folder);
	bool RearrangeLocalCatalog(QByteArray data, CVornicVRShowroomCatalog* catalog, QString folder);

	// Shared rules of the showroom's JSON files.
	static QString UndoTextMarkers(QString text);
	static bool IsRemoteLink(const QString& link);
	static bool IsImageType(const QString& type);
	// A whole number within the signed 32-bit range, else 0.
	static int ReadInt32(const QJsonValue& value);
};
