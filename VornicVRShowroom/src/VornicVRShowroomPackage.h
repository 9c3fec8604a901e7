#pragma once

// The metadata of one VR package and its resources.

#include <QList>
#include <QObject>
#include <QString>

class CVornicVRShowroomResource;

class CVornicVRShowroomPackage : public QObject
{
	Q_OBJECT
public:
	CVornicVRShowroomPackage() = default;

	void SetPackageTitle(QString v) { m_title = v; }
	QString GetPackageTitle() const { return m_title; }
	void SetPackageID(QString v) { m_id = v; }
	QString GetPackageID() const { return m_id; }
	void SetPackageDescription(QString v) { m_description = v; }
	QString GetPackageDescription() const { return m_description; }
	void SetPackagePublisher(QString v) { m_publisher = v; }
	QString GetPackagePublisher() const { return m_publisher; }
	void SetPackageDate(QString v) { m_date = v; }
	QString GetPackageDate() const { return m_date; }
	void SetPackageImageID(QString v) { m_imageId = v; }
	QString GetPackageImageID() const;
	void SetPackageVersion(QString v) { m_version = v; }
	QString GetPackageVersion() const { return m_version; }
	void SetPackageTags(QList<QString> tags);
	QList<QString> GetPackageTags() const { return m_tags; }
	void SetPackageLikes(int v) { m_likes = v; }
	int GetPackageLikes() const { return static_cast<int>(m_likes); }
	void SetPackageDownloads(qint64 v) { m_downloads = v; }
	qint64 GetPackageDownloads() const { return m_downloads; }
	void SetPackageResourcesID(QList<QString> v) { m_resourceIds = v; }
	QList<QString> GetPackageResourcesID() const { return m_resourceIds; }
	void SetPackageResources(QList<CVornicVRShowroomResource*> v) { m_resources = v; }
	QList<CVornicVRShowroomResource*> GetPackageResources() const { return m_resources; }

	CVornicVRShowroomResource* GetResourse(QString id) const;
	QList<CVornicVRShowroomResource*> GetListOfResources(QList<QString> ids) const;
	void AddResource(CVornicVRShowroomResource* resource, bool addId);

private:
	QString m_title;
	QString m_id = QStringLiteral("still empty");
	QString m_description;
	QString m_publisher;
	QString m_date;
	QString m_imageId;
	QString m_version;
	QList<QString> m_tags;
	qint64 m_likes = 0;
	qint64 m_downloads = 0;
	QList<QString> m_resourceIds;
	QList<CVornicVRShowroomResource*> m_resources;
};
