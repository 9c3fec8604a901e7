#pragma once

// One file of a package, or a catalog's logo.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class CVornicVRShowroomResource : public QObject
{
	Q_OBJECT
public:
	CVornicVRShowroomResource() = default;

	void SetResourceType(QString v) { m_type = v; }
	QString GetResourceType() const { return m_type; }
	void SetResourceID(QString v) { m_id = v; }
	QString GetResourceID() const { return m_id; }
	void SetResourceLink(QString v) { m_link = v; }
	QString GetResourceLink() const { return m_link; }
	void SetResourceVersion(QString v) { m_version = v; }
	QString GetResourceVersion() const { return m_version; }
	void SetResourcePath(QString v) { m_path = v; }
	QString GetResourcePath() const { return m_path; }
	void SetResLinkWithoutDirectory(QString v) { m_linkWithoutDirectory = v; }
	QString GetResLinkWithoutDirectory() const { return m_linkWithoutDirectory; }
	void SetResourceHaveMetaData(bool v) { m_hasMetaData = v; }
	bool IsResourceHaveMetaData() const { return m_hasMetaData; }
	void SetBoundingBoxMax(QList<QVariant> v) { m_boxMax = v; }
	QList<QVariant> GetBoundingBoxMax() const { return m_boxMax; }
	void SetBoundingBoxMin(QList<QVariant> v) { m_boxMin = v; }
	QList<QVariant> GetBoundingBoxMin() const { return m_boxMin; }

private:
	QString m_type;
	QString m_id;
	QString m_link;
	QString m_version;
	QString m_path;
	QString m_linkWithoutDirectory;
	bool m_hasMetaData = false;
	QList<QVariant> m_boxMax;
	QList<QVariant> m_boxMin;
};
