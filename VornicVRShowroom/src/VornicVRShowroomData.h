#pragma once

// The showroom's process-wide data store: the content directory, the lists and maps through
// which catalogs, packages and viewers are found, the signed-in user and the resource flows.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QString>

#include "VornicString.h"

class QProcess;
class QWidget;
class CVornicJsonReader;
class CVornicJSONWriter;
class CVornicVRShowroomCatalog;
class CVornicVRShowroomPackage;
class CVornicVRShowroomResource;
class CVornicVRShowroomViewers;

namespace Vornic
{
class CVornicDownloadJob;
}

class CVornicVRShowroomData : public QObject
{
	Q_OBJECT
public:
	static CVornicVRShowroomData* GetInstance(QObject* parent = nullptr);
	~CVornicVRShowroomData() override;

	QList<CVornicVRShowroomPackage*> GetListofPackages() const { return m_packages; }
	void SetListofPackages(QList<CVornicVRShowroomPackage*> v) { m_packages = v; }
	void AddSharedPackage(CVornicVRShowroomPackage* p) { m_packages.append(p); }
	void SetmainWindow(QWidget* w) { m_mainWindow = w; }
	QWidget* GetMainWindow() const { return m_mainWindow; }
	CVornicJsonReader* GetJsonReader() const { return m_reader; }
	CVornicJSONWriter* GetJsonWriter() const { return m_writer; }
	void SetNetworkCatalogPackagesNumber(int v) { m_networkCatalogPackages = v; }
	int GetNetworkCatalogPackagesNumber() const { return m_networkCatalogPackages; }
	void SetSaveEditResult(bool v) { m_saveResult = v; }
	bool GetSaveEditResult() const { return m_saveResult; }
	bool IsChanged() const { return m_saveResult; }
	void SetDownloadComplete(bool v) { m_downloadComplete = v; }
	bool GetDownloadComplete() const { return m_downloadComplete; }
	void setFlagOfMissingData(bool v) { m_missingData = v; }
	bool getFlagOfMissingData() const { return m_missingData; }
	bool GetWhetherAPackageIsUploaded(QString) const { return m_packageUploaded; }
	QString GetContentDirectory() const { return m_contentDirectory; }
	void SetContentDirectory(QString v) { m_contentDirectory = v; }
	QString GetStructureVersion();
	void SetEditedImage(QString v) { m_editedImage = v; }
	QString GetEditedImage() const { return m_editedImage; }
	void SetCatalogLogo(QString v) { m_catalogLogo = v; }
	QString GetCatalogLogo() const { return m_catalogLogo; }
	void SetAddedFile(QString v) { m_addedFile = v; }
	QString GetAddedFile() const { return m_addedFile; }
	void SetSavedFile(QString v) { m_savedFile = v; }
	QString GetSavedFile() const { return m_savedFile; }
	void SetAccessToken(QString v) { m_accessToken = v; }
	QString GetAccessToken() const { return m_accessToken; }
	void SetCurrentUser(QString v) { m_currentUser = v; }
	QString GetCurrentUser() const { return m_currentUser; }
	void SetPublicCatalog(QString v) { m_publicCatalog = v; }
	QString GetPublicCatalog() const { return m_publicCatalog; }
	void SetNewAddedUserEmail(QString v) { m_newUserEmail = v; }
	QString GetNewAddedUserEmail() const { return m_newUserEmail; }
	void SetVrzimResource(QString v) { m_vrzimResource = v; }
	QString GetVrzimResource() const { return m_vrzimResource; }
	void SetAccessKey(QString v) { m_accessKey = v; }
	QString GetAccessKey() const { return m_accessKey; }
	void SetSecretAccessKey(QString v) { m_secretAccessKey = v; }
	QString GetSecretAccessKey() const { return m_secretAccessKey; }
	void SetBucketName(QString v) { m_bucketName = v; }
	QString GetBucketName() const { return m_bucketName; }
	void setUnrealViewerPath(QString v) { m_viewerPath = v; }
	QString getUnrealViewerPath() const { return m_viewerPath; }
	void setLocalCatalog(QString v) { m_localCatalog = v; }
	QString getLocalCatalog() const { return m_localCatalog; }
	void setPrivateCatalog(QString v) { m_privateCatalog = v; }
	QString getPrivateCatalog() const { return m_privateCatalog; }
	void setTempPackageGuid(QString v) { m_tempPackageGuid = v; }
	QString getTempPackageGuid() const { return m_tempPackageGuid; }
	bool findPackage(QString id) const { return m_knownPackages.contains(id); }
	QList<QString> getlistOfCatalogMetaDataExtensions() const { return m_catalogExtensions; }
	QList<QString> GetListofCatalogs() const { return m_catalogs; }
	void SetListofCatalogs(QList<QString> v) { m_catalogs = v; }
	QList<QString> GetListofViewerCatalogs() const { return m_viewerCatalogs; }
	void SetListofViewerCatalogs(QList<QString> v) { m_viewerCatalogs = v; }
	void SetCurrentUserLikedPackages(QList<QString> v) { m_likedPackages = v; }
	QList<QString> GetCurrentUserLikedPackages() const { return m_likedPackages; }
	bool GetCurrentUserLikedcurrentPackages(QString id) const { return m_likedPackages.contains(id); }
	void AddEditedPackage(CVornicVRShowroomPackage* p);
	QList<CVornicVRShowroomPackage*> GetListOfEditedPackages() const { return m_editedPackages; }
	void AddEditedPrivateCatalog(CVornicVRShowroomCatalog* c);
	QList<CVornicVRShowroomCatalog*> GetListOfEditedPrivateCatalog() const { return m_editedPrivateCatalogs; }
	void DeleteEditedPrivateCatalog(CVornicVRShowroomCatalog* c);
	void SetMapCatalogsToViewersEmail(QMap<QString, QList<QString>> v) { m_viewersEmail = v; }
	QMap<QString, QList<QString>> GetMapCatalogsToViewersEmail() const { return m_viewersEmail; }
	void SetMapCatalogsTitleToCatalogID(QString title, QString id) { m_titleToId[title] = id; }
	QString GetMapCatalogsTitleToCatalogID(QString title) const { return m_titleToId.value(title); }
	void SetIsOnServerFlag(QString id, bool v) { m_onServer[id] = v; }
	bool GetIsOnServerFlag(QString id) const { return m_onServer.value(id); }
	void SetIfCatalogOwner(QString id, bool v) { m_owner[id] = v; }
	bool GetIfCatalogOwner(QString id) const { return m_owner.value(id); }
	bool GetIfCatalogOnServer(QString id) const { return m_uploaded.value(id); }
	void SetMapPackageGuidToPackage(QString guid, CVornicVRShowroomPackage* p) { m_packageByGuid[guid] = p; }
	CVornicVRShowroomPackage* GetMapPackageGuidToPackage(QString guid) const { return m_packageByGuid.value(guid); }
	void AddEditedViewers(CVornicVRShowroomCatalog* c, CVornicVRShowroomViewers* v);
	QList<CVornicVRShowroomViewers*> GetListOfEditedViewers(CVornicVRShowroomCatalog* c) const { return m_editedViewers.value(c); }
	void ClearListOfEditedViewers(CVornicVRShowroomCatalog* c) { m_editedViewers.remove(c); }
	void SetServerCatalogViewersList(CVornicVRShowroomCatalog* c, QList<CVornicVRShowroomViewers*> l) { m_serverViewers[c] = l; }
	QList<CVornicVRShowroomViewers*> GetServerCatalogViewersList(CVornicVRShowroomCatalog* c) const { return m_serverViewers.value(c); }
	void SetCatalogIsPrivate(CVornicVRShowroomCatalog* c, bool v) { m_private[c] = v; }
	bool GetIfCurrentCatalogIsPrivate(CVornicVRShowroomCatalog* c) const { return m_private.value(c); }
	void SetIsCatalogResouceChanged(CVornicVRShowroomCatalog* c, bool v) { m_resourceChanged[c] = v; }
	bool GetIsCatalogResouceChanged(CVornicVRShowroomCatalog* c) const { return m_resourceChanged.value(c); }

	static QString GetPublicCatalogGuid() { return QStringLiteral("EE5FD18E-89AC-45C1-A52F-3DD951GU33"); }
	static QString GetLocalCatalogGuid() { return QStringLiteral("EE5FD18E-89AC-45C1-A52F-3DD9511AE005"); }
	static QString GetPrivateTempCatalogGuid() { return QStringLiteral("L2DN7EC5-A3C8-4CKA-BFDM-960DCE400S84"); }

	QString GetNewGuid() const;
	QString getShowroomVersion() const;
	bool CreateZip(Vornic::CVornicString& archive, Vornic::CVornicString& folder, bool relative);

	void downloadResource(CVornicVRShowroomPackage* package, CVornicVRShowroomResource* resource);
	void UploadResourceOnServer(CVornicVRShowroomCatalog* catalog);

public slots:
	void downloadComplete(bool val, QString text);
	void UploadingResourceFinished(bool success);
	void Clear() { m_packages.clear(); }
	void SetThisPackageIsOnServer(QString id) { m_uploaded[id] = true; }
	void ClearEditedImage() { m_editedImage.clear(); }

private:
	explicit CVornicVRShowroomData(QObject* parent);

	static CVornicVRShowroomData* m_instance;

	QList<CVornicVRShowroomPackage*> m_packages;
	QWidget* m_mainWindow = nullptr;
	QPointer<QProcess> m_viewerProcess;
	CVornicJsonReader* m_reader = nullptr;
	CVornicJSONWriter* m_writer = nullptr;
	int m_networkCatalogPackages = 0;
	int m_pendingArchives = 0;
	bool m_saveResult = false;
	bool m_downloadComplete = false;
	bool m_missingData = false;
	bool m_packageUploaded = false;
	QString m_contentDirectory;
	QString m_structureVersion;
	QString m_editedImage;
	QString m_catalogLogo;
	QString m_addedFile;
	QString m_savedFile;
	QString m_accessToken = QStringLiteral("0");
	QString m_currentUser;
	QString m_publicCatalog;
	QString m_newUserEmail;
	QString m_vrzimResource;
	QString m_accessKey;
	QString m_secretAccessKey;
	QString m_bucketName;
	QString m_viewerPath;
	QString m_localCatalog;
	QString m_privateCatalog;
	QString m_tempPackageGuid;
	QList<QString> m_knownPackages;
	QList<QString> m_catalogExtensions;
	QList<QString> m_catalogs;
	QList<QString> m_viewerCatalogs;
	QList<QString> m_likedPackages;
	QList<CVornicVRShowroomPackage*> m_editedPackages;
	QList<CVornicVRShowroomCatalog*> m_editedPrivateCatalogs;
	QList<CVornicVRShowroomCatalog*> m_awaitingUpload;
	QMap<QObject*, CVornicVRShowroomCatalog*> m_uploadOfCatalog;
	QMap<QString, QList<QString>> m_viewersEmail;
	QMap<QString, QString> m_titleToId;
	QMap<QString, bool> m_onServer;
	QMap<QString, bool> m_owner;
	QMap<QString, bool> m_uploaded;
	QMap<QString, CVornicVRShowroomPackage*> m_packageByGuid;
	QMap<Vornic::CVornicDownloadJob*, QPair<CVornicVRShowroomResource*, Vornic::CVornicString>> m_downloadResources;
	QMap<Vornic::CVornicDownloadJob*, CVornicVRShowroomPackage*> m_downloadPackages;
	QMap<CVornicVRShowroomCatalog*, QList<CVornicVRShowroomViewers*>> m_editedViewers;
	QMap<CVornicVRShowroomCatalog*, QList<CVornicVRShowroomViewers*>> m_serverViewers;
	QMap<CVornicVRShowroomPackage*, int> m_requestedDownloads;
	QMap<CVornicVRShowroomPackage*, int> m_finishedDownloads;
	QMap<CVornicVRShowroomCatalog*, bool> m_private;
	QMap<CVornicVRShowroomCatalog*, bool> m_resourceChanged;
};
