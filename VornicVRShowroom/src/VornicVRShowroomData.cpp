/*
 * Holds the showroom's single data store, which picks the content folder, tracks edited items,
 * packs archives, and runs downloads and uploads. A download starts in downloadResource, which
 * records the job with its resource and package; downloadComplete finds them again through the
 * sender, unpacks archives and writes the package once its counts match. Uploads work likewise,
 * with one uploader mapped to each catalog. Results reach the rest of the program through the
 * signals container. The viewer and catalog members at the end are those that call back into the
 * store.
 */
#include "VornicVRShowroomData.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QWidget>

#include "VornicBranding.h"
#include "VornicConfinedPath.h"
#include "VornicConvert.h"
#include "VornicDownloadJob.h"
#include "VornicJSONWriter.h"
#include "VornicJsonReader.h"
#include "VornicNetworkDownloadService.h"
#include "VornicQtS3.h"
#include "VornicShowroomMessages.h"
#include "VornicShowroomPlatform.h"
#include "VornicUUID.h"
#include "VornicVRShowroomCatalog.h"
#include "VornicVRShowroomPackage.h"
#include "VornicVRShowroomResource.h"
#include "VornicVRShowroomSignalsContainer.h"
#include "VornicVRShowroomViewers.h"
#include "VornicZDecoder.h"
#include "VornicZip.h"

using Vornic::CVornicBranding;
using Vornic::CVornicConvert;

CVornicVRShowroomData* CVornicVRShowroomData::m_instance = nullptr;

// The parent matters just on the call that creates the store; later calls ignore it and return the
// existing object.
CVornicVRShowroomData* CVornicVRShowroomData::GetInstance(QObject* parent)
{
	if (!m_instance)
		m_instance = new CVornicVRShowroomData(parent);
	return m_instance;
}

// Reads the content folder from the user's settings, creates it if needed, and wires the store to
// the signals container.
CVornicVRShowroomData::CVornicVRShowroomData(QObject* parent) : QObject(parent)
{
	m_writer = new CVornicJSONWriter(nullptr);
	m_saveResult = false;
	m_accessToken = "0";

	CVornicBranding* branding = CVornicBranding::getInstance();
	const QString organisation = QString::fromStdString(branding->getString(CVornicBranding::OrganizationName));
	const QString application = QString::fromStdString(branding->getString(CVornicBranding::ApplicationName));
	QString suffix = "/data";
	if (branding->getString(CVornicBranding::OrganizationName) == "Vornic")
		suffix += "/Showroom";

	QSettings settings(QSettings::UserScope, organisation, application);
	if (settings.contains("ContentDirectory"))
		m_contentDirectory = settings.value("ContentDirectory").toString();
	else
	{
		m_contentDirectory = Vornic::ShowroomPlatform::DefaultContentFolder(organisation, application, suffix);
		// Writes the default back, so that later readers of this setting find the same folder.
		settings.setValue("ContentDirectory", m_contentDirectory);
	}
	if (!QFileInfo(m_contentDirectory).isDir())
		QDir(m_contentDirectory).mkpath(".");

	m_catalogExtensions.append("*.json");
	m_reader = new CVornicJsonReader(this);

	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	connect(container, SIGNAL(endEditMood()), this, SLOT(ClearEditedImage()));
	// Signals chained to signals: a missing catalog also reports a missing tag button, and that in
	// turn reports a missing package button.
	connect(container, SIGNAL(currentCatalogIsNULL()), container, SIGNAL(currentTagButtonIsNULL()));
	connect(container, SIGNAL(currentTagButtonIsNULL()), container, SIGNAL(currentPackageButtonIsNULL()));
	connect(container, SIGNAL(startSearchingForNetworkCatalogs()), container, SIGNAL(startModifyingComboBoxList()));
	connect(container, SIGNAL(thisPackageIsAlreadyUploadedOnServer(QString)), this, SLOT(SetThisPackageIsOnServer(QString)));
}

CVornicVRShowroomData::~CVornicVRShowroomData()
{
	// The writer was created without a parent, so nothing else would delete it.
	delete m_writer;
	delete m_mainWindow;
	// Covers the viewer started last; earlier ones still present go as children of the store.
	delete m_viewerProcess.data();
	// Lets a later GetInstance create a new store instead of returning a dangling pointer.
	if (m_instance == this)
		m_instance = nullptr;
}

QString CVornicVRShowroomData::GetStructureVersion()
{
	m_structureVersion = "2.0";
	return m_structureVersion;
}

// Null is ignored, but a package added twice is listed twice, unlike the catalogs below.
void CVornicVRShowroomData::AddEditedPackage(CVornicVRShowroomPackage* p)
{
	if (p)
		m_editedPackages.append(p);
}

void CVornicVRShowroomData::AddEditedPrivateCatalog(CVornicVRShowroomCatalog* c)
{
	if (c && !m_editedPrivateCatalogs.contains(c))
		m_editedPrivateCatalogs.append(c);
}

// Matches by id rather than by pointer, so a copy of the catalog with the same id is removed too.
// The catalogs themselves are not deleted.
void CVornicVRShowroomData::DeleteEditedPrivateCatalog(CVornicVRShowroomCatalog* c)
{
	if (!c)
		return;
	const QString id = c->GetCatalogID();
	m_editedPrivateCatalogs.removeIf([&](CVornicVRShowroomCatalog* entry) { return entry && entry->GetCatalogID() == id; });
}

// The first viewer for a catalog creates its list through operator[]; a viewer already listed is
// not added again.
void CVornicVRShowroomData::AddEditedViewers(CVornicVRShowroomCatalog* c, CVornicVRShowroomViewers* v)
{
	if (!c || !v)
		return;
	QList<CVornicVRShowroomViewers*>& list = m_editedViewers[c];
	if (!list.contains(v))
		list.append(v);
}

QString CVornicVRShowroomData::GetNewGuid() const
{
	Vornic::CVornicUUID uuid;
	uuid.Generate();
	return CVornicConvert::CVornicStringToQString(static_cast<Vornic::CVornicString>(uuid)).toLower();
}

// Tries the bundle information first, then the system-wide settings, and last the major version
// number from the branding, which gives just "3" for a major version of 3.
QString CVornicVRShowroomData::getShowroomVersion() const
{
	QString version;
	if (Vornic::ShowroomPlatform::ReadBundleInformation("Version", version))
		return version;
	CVornicBranding* branding = CVornicBranding::getInstance();
	QSettings system(QSettings::SystemScope, QString::fromStdString(branding->getString(CVornicBranding::OrganizationName)),
		QString::fromStdString(branding->getString(CVornicBranding::ApplicationName)));
	if (system.contains("Version"))
		return system.value("Version").toString();
	return QString::number(branding->getInteger(CVornicBranding::VersionMajor), 10);
}

bool CVornicVRShowroomData::CreateZip(Vornic::CVornicString& archive, Vornic::CVornicString& folder, bool relative)
{
	const QString title = "Packing Failed";
	const QString text = "Packing this scene failed there might be some missing data!\ncheck your data and try again!";
	Vornic::CVornicZDecoder zip;
	if (!zip.CreateZip(archive))
	{
		ShowroomMessages::Show(QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
		return false;
	}
	zip.SetParentDirectory(folder);
	// An empty folder name packs an empty archive. The close is the pack's outcome: it fails after a
	// failed addition too, and then leaves an earlier archive at the path as it was. Every pack that
	// fails says so, with the box and false, also when only its close failed: a second close of an
	// archive no longer open would report success for a pack that wrote nothing.
	const bool added = folder.IsEmpty() || zip.AddFolderToZip(folder, Vornic::CVornicString(L"json"), relative);
	// CloseZip stands first so that it runs even when adding the folder failed; with the operands
	// swapped, && would skip it.
	const bool packed = zip.CloseZip() && added;
	if (!packed)
		ShowroomMessages::Show(QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
	return packed;
}

// Fetches one resource into its package's folder. A resource "R1" of type "vrsim" in package "P1"
// is requested as "Shared Packages/P1/R1.vrzim", and becomes "R1.vrsim" once downloadComplete has
// unpacked it.
void CVornicVRShowroomData::downloadResource(CVornicVRShowroomPackage* package, CVornicVRShowroomResource* resource)
{
	if (!package || !resource)
		return;
	m_requestedDownloads[package] += 1;
	m_downloadComplete = false;

	// Works on a local copy of the type. The resource keeps its own until the archive has been
	// extracted.
	QString type = resource->GetResourceType();
	if (type == "vrsim")
		type = "vrzim";
	else if (type == "360sim")
		type = "360zim";
	// Names from the package file must stay plain names inside the content folder.
	if (!VornicConfinedPath::IsSafeFileIdentifier(package->GetPackageID()) ||
		!VornicConfinedPath::IsSafeFileIdentifier(resource->GetResourceID()) ||
		(!type.isEmpty() && !VornicConfinedPath::IsSafeFileIdentifier(type)))
	{
		qWarning() << "refused a resource whose identifier cannot name a file";
		return;
	}
	const QString local = m_contentDirectory + "/Shared Packages/" + package->GetPackageID() + "/" + resource->GetResourceID() + "." + type;
	qDebug() << local;
	// A file already in place is not fetched again: no job is made, and the progress bar is ended
	// here because downloadComplete will not run for it.
	if (QFileInfo(local).isFile())
	{
		emit CVornicVRShowroomSignalsContainer::GetInstance(nullptr)->endTheProgressBarForLoading();
		m_downloadComplete = true;
		return;
	}
	Vornic::CVornicDownloadJob* job = Vornic::CVornicNetworkDownloadService::getInstance()->download(
		CVornicConvert::QStringToCVornicString(local), CVornicConvert::QStringToCVornicString(resource->GetResourceLink()), this,
		SLOT(downloadComplete(bool, QString)));
	// The store owns the jobs it starts (the service keeps none); each goes once it has ended.
	job->setParent(this);
	// Keyed by job, because the completion slot receives just a result and a text and has to find
	// the resource through its sender.
	m_downloadResources[job] = qMakePair(resource, CVornicConvert::QStringToCVornicString(local));
	m_downloadPackages[job] = package;
	if (type == "vrzim" || type == "360zim")
	{
		// Counts archives alone, as they have to be unpacked; downloadComplete lowers it when one
		// arrives.
		++m_pendingArchives;
		emit CVornicVRShowroomSignalsContainer::GetInstance(nullptr)->disableTheBackground();
	}
}

// Slot for the jobs started in downloadResource. A failure is signalled and leaves the resource
// unchanged; a success updates its type and links. Both end by releasing a known job and enabling
// the background.
void CVornicVRShowroomData::downloadComplete(bool val, QString text)
{
	qDebug() << text << (val ? "true" : "false");
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	auto* job = qobject_cast<Vornic::CVornicDownloadJob*>(sender());
	if (!val)
		emit container->downloadingFailed();
	else if (job && m_downloadResources.contains(job))
	{
		CVornicVRShowroomResource* resource = m_downloadResources[job].first;
		CVornicVRShowroomPackage* package = m_downloadPackages.value(job);
		QString path = CVornicConvert::CVornicStringToQString(m_downloadResources[job].second);
		if (path.contains("vrzim") || path.contains("360zim"))
		{
			--m_pendingArchives;
			// Keeps the final slash: ".../P1/R1.vrzim" gives ".../P1/", so the archive is unpacked
			// beside itself.
			const QString folder = path.left(path.lastIndexOf('/') + 1);
			// If extraction fails, path and type keep their archive form, no viewer is started,
			// and the link set below names the archive.
			if (Vornic::CVornicZip::Extract(CVornicConvert::QStringToCVornicString(path), CVornicConvert::QStringToCVornicString(folder), {}))
			{
				if (path.contains("vrzim"))
				{
					path.replace("vrzim", "vrsim");
					resource->SetResourceType("vrsim");
				}
				else
				{
					path.replace("360zim", "360sim");
					resource->SetResourceType("360sim");
				}
				if (!m_viewerPath.isEmpty())
				{
					// A process for each viewer started, owned by the data store: one that an earlier
					// completion started keeps running, none outlives the store, and each goes once it
					// has ended (a completion that starts nothing makes none, so downloads leave no
					// processes behind).
					auto* process = new QProcess(this);
					connect(process, &QProcess::finished, process, &QObject::deleteLater);
					connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
						if (error == QProcess::FailedToStart)
							process->deleteLater();
					});
					m_viewerProcess = process;
					process->start(m_viewerPath, {"-scene=" + path}, QIODevice::ReadWrite);
				}
			}
		}
		// The resource now refers to the local file instead of the address it was fetched from.
		resource->SetResourceLink(path);
		const QString withoutDirectory = "Shared Packages/" + package->GetPackageID() + "/" + resource->GetResourceID() + "." + resource->GetResourceType();
		qDebug() << withoutDirectory;
		resource->SetResLinkWithoutDirectory(withoutDirectory);
		m_finishedDownloads[package] += 1;
		// Writes the package when its last requested download arrives. With two requested, the
		// first completion compares 1 with 2 and writes nothing; the second compares 2 with 2 and
		// writes.
		if (m_finishedDownloads[package] == m_requestedDownloads[package])
			m_writer->WritePackage(package, false);
		// While other archives are pending, neither the completion flag nor the count of network
		// packages changes.
		if (m_pendingArchives == 0)
		{
			m_downloadComplete = true;
			--m_networkCatalogPackages;
			if (m_networkCatalogPackages == 0)
				emit container->endTheProgressBarForLoading();
		}
	}
	if (job && m_downloadResources.contains(job))
	{
		m_downloadResources.remove(job);
		m_downloadPackages.remove(job);
		// The job is the sender of the slot now running, so its deletion is left to the event
		// loop.
		job->deleteLater();
	}
	emit container->enableTheBackground();
}

// Uploads the catalog's logo file. The catalog is announced later, in UploadingResourceFinished,
// and just when the upload succeeded.
void CVornicVRShowroomData::UploadResourceOnServer(CVornicVRShowroomCatalog* catalog)
{
	if (!catalog)
		return;
	m_awaitingUpload.append(catalog);
	CVornicVRShowroomResource* logo = catalog->GetCatalogLogoResources();
	auto* uploader = new Vornic::CVornicQtS3(m_accessKey, m_secretAccessKey, nullptr);
	uploader->setData(m_accessKey, m_secretAccessKey);
	// Recorded before the upload starts, since the completion slot ignores an uploader it cannot
	// find here.
	m_uploadOfCatalog[uploader] = catalog;
	connect(uploader, &Vornic::CVornicQtS3::UploadingFinished, this, &CVornicVRShowroomData::UploadingResourceFinished);
	qDebug() << m_bucketName;
	const QString storagePath = logo ? logo->GetResourcePath() : QString();
	// The storage path is written from the content folder's root ("/Private Catalogs/...").
	QString inside = storagePath;
	// Makes the path relative: "/Private Catalogs/c1/logo.png" becomes "Private
	// Catalogs/c1/logo.png" before it is resolved inside the content folder.
	while (inside.startsWith('/'))
		inside.remove(0, 1);
	const QString local = VornicConfinedPath::ResolveInside(m_contentDirectory, inside);
	// The key is the bare file name, "logo.png" for the path above. Without any separator both
	// searches give -1, so mid(0) keeps the whole string.
	const QString key = storagePath.mid(std::max(storagePath.lastIndexOf('/'), storagePath.lastIndexOf('\\')) + 1);
	if (logo && !local.isEmpty() && QFileInfo(local).isFile())
		uploader->StartUploading(m_bucketName.toUtf8(), key, local, false);
	else
	{
		// Nothing to upload: the completion is reported as a failure right away.
		QMetaObject::invokeMethod(uploader, "UploadingFinished", Qt::QueuedConnection, Q_ARG(bool, false));
	}
}

void CVornicVRShowroomData::UploadingResourceFinished(bool success)
{
	// Each completion belongs to the uploader that reports it.
	QObject* uploader = sender();
	// take() also removes the entry, so a second report from the same uploader finds no catalog
	// and ends at the null check.
	CVornicVRShowroomCatalog* catalog = m_uploadOfCatalog.take(uploader);
	if (uploader)
		uploader->deleteLater();
	if (!catalog)
		return;
	// Removes one entry, matching the one that this upload appended; a catalog uploaded twice
	// stays listed until its second completion.
	m_awaitingUpload.removeOne(catalog);
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	if (success)
		emit container->SendAddNewCatalogRequest(catalog);
	else
		emit container->uploadingFailed();
}

// Fetches the store's current map, replaces the entry for this key and writes the whole map back.
// Fetching it afresh keeps entries that other viewers objects have written since.
void CVornicVRShowroomViewers::SetViwerCatalogList(QString key, QList<QString> list)
{
	CVornicVRShowroomData* data = CVornicVRShowroomData::GetInstance(nullptr);
	m_mapCopy = data->GetMapCatalogsToViewersEmail();
	m_currentKey = key;
	m_currentList = list;
	m_mapCopy[m_currentKey] = m_currentList;
	data->SetMapCatalogsToViewersEmail(m_mapCopy);
}

// Refreshes the local copy first. An unknown key yields an empty list, and the entry this creates
// stays in that copy, as the map is not written back.
QList<QString> CVornicVRShowroomViewers::GetViwerCatalogList(QString key)
{
	m_mapCopy = CVornicVRShowroomData::GetInstance(nullptr)->GetMapCatalogsToViewersEmail();
	return m_mapCopy[key];
}

// Null and an id already listed both return false, and the data store is then left untouched.
// Comparison is by id, so a different package object with a listed id is refused as well.
bool CVornicVRShowroomCatalog::AddPackage(CVornicVRShowroomPackage* package)
{
	if (!package)
		return false;
	const QString id = package->GetPackageID();
	if (m_packages.contains(id))
	{
		qDebug() << "this package already exist!";
		return false;
	}
	m_packages.append(id);
	CVornicVRShowroomData::GetInstance(nullptr)->AddSharedPackage(package);
	return true;
}
