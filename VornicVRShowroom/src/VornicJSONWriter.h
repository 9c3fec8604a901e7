#pragma once

// Writing of the showroom's package and catalog JSON files.

#include <QObject>
#include <QString>

class CVornicVRShowroomCatalog;
class CVornicVRShowroomPackage;
class CVornicVRShowroomResource;

class CVornicJSONWriter : public QObject
{
	Q_OBJECT
public:
	explicit CVornicJSONWriter(QObject* parent = nullptr);

	bool WritePackage(CVornicVRShowroomPackage* package, bool copyToNewPackage);
	void CopyFiles(QString newIdentity, CVornicVRShowroomResource* resource);
	bool copyImage(QString packageIdentity, CVornicVRShowroomResource* resource);
	bool WriteCatalog(CVornicVRShowroomCatalog* catalog);

private:
	CVornicVRShowroomPackage* m_package = nullptr;
	QString m_newIdentity;
};
