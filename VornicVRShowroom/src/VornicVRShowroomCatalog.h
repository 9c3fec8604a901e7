/*
 * Keeps one catalog's state behind simple accessors. Packages are held by id, and the same ids key
 * the separate maps of likes and downloads, so changing the package list leaves the counts alone.
 * AddPackage is the one member that also reaches the data store.
 */
#pragma once

// A titled, versioned catalog of packages with its logo, counts and viewers.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CVornicVRShowroomPackage;
class CVornicVRShowroomResource;
class CVornicVRShowroomViewers;

// Declares no destructor of its own, so destroying a catalog does not by itself delete the logo or
// the viewers it points to.
class CVornicVRShowroomCatalog : public QObject
{
	Q_OBJECT
public:
	explicit CVornicVRShowroomCatalog(QObject* parent = nullptr);

	void SetCatalogTitle(QString v) { m_title = v; }
	QString GetCatalogTitle() const { return m_title; }
	void SetCatalogID(QString v) { m_id = v; }
	QString GetCatalogID() const { return m_id; }
	void SetCatalogVersion(QString v) { m_version = v; }
	QString GetCatalogVersion() const { return m_version; }
	void SetCatalogStructureVersion(QString v) { m_structureVersion = v; }
	QString GetCatalogStructureVersion() const { return m_structureVersion; }
	void SetCatalogVisibleTags(QList<QString> v) { m_visibleTags = v; }
	QList<QString> GetCatalogVisibleTags() const { return m_visibleTags; }
	// Replaces the list as given, with no check for duplicates and no registration with the data
	// store; AddPackage does both.
	void SetCatalogPackages(QList<QString> v) { m_packages = v; }
	QList<QString> GetCatalogPackages() const { return m_packages; }
	void SetCatalogLogoResources(CVornicVRShowroomResource* v) { m_logo = v; }
	CVornicVRShowroomResource* GetCatalogLogoResources() const { return m_logo; }
	void SetCatalogPath(QString v) { m_path = v; }
	// Not const, because reading the path may rewrite it.
	QString GetCatalogPath();
	void SetCatalogSaveChangesFlag(bool v) { m_saveChanges = v; }
	bool GetCatalogSaveChangesFlag() const { return m_saveChanges; }
	// A number set by the caller; it does not follow the length of the package list.
	void SetCatalogPackagesNumber(int v) { m_packagesNumber = v; }
	int GetCatalogPackagesNumber() const { return m_packagesNumber; }
	void SetPackageLikes(QString id, int v) { m_likes[id] = v; }
	// An unknown id gives 0 and is also inserted into the map with that value, which is why this
	// getter is not const.
	int GetPackageLikes(QString id) { return m_likes[id]; }
	void SetPackageDownloads(QString id, int v) { m_downloads[id] = v; }
	// Inserts a 0 for an unknown id, as GetPackageLikes does.
	int GetPackageDownloads(QString id) { return m_downloads[id]; }
	void SetIsNewCatalog(bool v) { m_isNew = v; }
	bool GetIsNewCatalog() const { return m_isNew; }
	void SetCatalogViewersList(QList<CVornicVRShowroomViewers*> v) { m_viewers = v; }
	QList<CVornicVRShowroomViewers*> GetCatalogViewersList() const { return m_viewers; }
	void SetCatalogOwner(QString v) { m_owner = v; }
	QString GetCatalogOwner() const { return m_owner; }

	// Removes the first matching id and does nothing when there is none. The package's likes and
	// downloads stay in their maps.
	void DeletePackage(QString id);
	// The caller receives a new object, which its QObject parent deletes if there is one.
	CVornicVRShowroomCatalog* CopyCatalog();
	void SetPackagesLikesAndDownLoads(QString id, int likes, int downloads);
	// Registers the package with the data store as a shared package; false when already listed.
	bool AddPackage(CVornicVRShowroomPackage* package);

private:
	QString m_title;
	QString m_id;
	QString m_version;
	QString m_structureVersion;
	QList<QString> m_visibleTags;
	QList<QString> m_packages;
	// May be null, and is shared between a catalog and its copies.
	CVornicVRShowroomResource* m_logo = nullptr;
	QString m_path;
	bool m_saveChanges = false;
	int m_packagesNumber = 0;
	QMap<QString, int> m_likes;
	QMap<QString, int> m_downloads;
	bool m_isNew = false;
	QList<CVornicVRShowroomViewers*> m_viewers;
	QString m_owner;
};
