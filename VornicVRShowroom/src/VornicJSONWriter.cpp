/*
 * Writes packages and catalogs as indented JSON below the content folder. A package goes to
 * "Shared Packages/<id>/<id>.json" with its resource files beside it, a catalog to the folder its
 * own path names. WritePackage can first give the package a new identity and unpack its scene
 * through CopyFiles, then brings in local resource files through copyImage while it builds the
 * document, and saves at the end. Both writers return true on every path, so the result does not
 * tell whether a file was saved; refusals of an identifier and failed saves go to the log.
 */
#include "VornicJSONWriter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "VornicConfinedPath.h"
#include "VornicConvert.h"
#include "VornicJsonReader.h"
#include "VornicSavedFile.h"
#include "VornicShowroomMessages.h"
#include "VornicVRShowroomCatalog.h"
#include "VornicVRShowroomData.h"
#include "VornicVRShowroomPackage.h"
#include "VornicVRShowroomResource.h"
#include "VornicVRShowroomViewers.h"
#include "VornicZip.h"

namespace
{

QString ContentDirectory()
{
	return CVornicVRShowroomData::GetInstance(nullptr)->GetContentDirectory();
}

QString SuffixOf(const QString& path)
{
	// Only the file name is searched, so a dot in a folder name does not count. The suffix comes
	// without its dot: "a.tar.gz" gives "gz", and a name without a dot gives an empty string.
	const QString name = QFileInfo(path).fileName();
	const qsizetype dot = name.lastIndexOf('.');
	return dot < 0 ? QString() : name.mid(dot + 1);
}

// A failed save keeps the previous file.
void SaveDocument(const QString& path, const QJsonObject& root)
{
	if (!VornicSavedFile::Save(path, QJsonDocument(root).toJson(QJsonDocument::Indented)))
		qWarning() << "Couldn't open save file.";
}

QJsonArray FirstThree(const QList<QVariant>& values)
{
	// Always yields three numbers: 1.5 and 2 become [1.5, 2, 0], extra values are dropped, and a
	// value that is no number counts as 0.
	QJsonArray array;
	for (int i = 0; i < 3; ++i)
		array.append(i < values.size() ? values[i].toDouble() : 0.0);
	return array;
}

} // namespace

CVornicJSONWriter::CVornicJSONWriter(QObject* parent) : QObject(parent)
{
}

bool CVornicJSONWriter::WritePackage(CVornicVRShowroomPackage* package, bool copyToNewPackage)
{
	if (!package)
		return true;
	m_package = package;
	QJsonObject root;
	QJsonObject description;
	description.insert("Title", package->GetPackageTitle());

	// Has to run before the identity and the resource list are read below. The new identity is set
	// on the caller's package object itself, which keeps it after the call.
	if (copyToNewPackage)
	{
		m_newIdentity = CVornicVRShowroomData::GetInstance(nullptr)->GetNewGuid();
		package->SetPackageID(m_newIdentity);
		// The first resource is taken as the scene, and its archive is the one that gets unpacked
		// into the new folder. The other resources go through the loop below.
		const QList<QString> ids = package->GetPackageResourcesID();
		CVornicVRShowroomResource* scene = ids.isEmpty() ? nullptr : package->GetResourse(ids.first());
		if (scene)
			CopyFiles(m_newIdentity, scene);
	}

	// The identity becomes both a folder name and a file name, so it is checked before any path is
	// built from it. Reading it here covers a newly made identity as well as an existing one.
	const QString id = package->GetPackageID();
	if (!VornicConfinedPath::IsSafeFileIdentifier(id))
	{
		qWarning() << "refused to write a package whose identifier cannot name a folder";
		return true;
	}
	description.insert("GUID", id);
	description.insert("Description", package->GetPackageDescription());
	description.insert("Publisher", package->GetPackagePublisher());
	description.insert("_Date", package->GetPackageDate());
	description.insert("ImageID", package->GetPackageImageID());
	description.insert("Version", package->GetPackageVersion());
	description.insert("Tags", QJsonArray::fromStringList(package->GetPackageTags()));
	description.insert("Likes", package->GetPackageLikes());
	description.insert("Downloads", static_cast<double>(package->GetPackageDownloads()));
	description.insert("ResourcesID", QJsonArray::fromStringList(package->GetPackageResourcesID()));
	root.insert("Package", description);

	// Listed after CopyFiles and before the loop, so a scene file that was just unpacked counts as
	// present. The listing is not refreshed while resources are copied.
	const QString folder = ContentDirectory() + "/Shared Packages/" + id;
	const QStringList listing = QDir(folder).exists() ? QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
													  : QStringList();
	QDir().mkpath(folder);

	QJsonArray resources;
	for (CVornicVRShowroomResource* resource : package->GetPackageResources())
	{
		if (!resource)
			continue;
		QJsonObject object;
		object.insert("GUID", resource->GetResourceID());
		object.insert("Type", resource->GetResourceType());
		object.insert("Version", resource->GetResourceVersion());
		const QString fileName = resource->GetResourceID() + "." + resource->GetResourceType();
		const QString link = resource->GetResourceLink();
		// A copy is made only for a local link whose "<id>.<type>" is not in the folder yet. A
		// file that is already there is kept, even if the source has changed since.
		if (!listing.contains(fileName) && !link.isEmpty() && !CVornicJsonReader::IsRemoteLink(link))
			copyImage(id, resource);
		// Read after copyImage, which replaces the stored link with one relative to the content
		// folder. In the reverse order the document would hold the former link.
		object.insert("Link", resource->GetResLinkWithoutDirectory());
		if (resource->IsResourceHaveMetaData())
		{
			QJsonObject box;
			box.insert("Min", FirstThree(resource->GetBoundingBoxMin()));
			box.insert("Max", FirstThree(resource->GetBoundingBoxMax()));
			QJsonObject meta;
			meta.insert("BoundingBox", box);
			object.insert("MetaData", meta);
		}
		resources.append(object);
	}
	root.insert("Resources", resources);
	// Saved after the loop, so the copies have been attempted before the document that refers to
	// them is replaced.
	SaveDocument(folder + "/" + id + ".json", root);
	return true;
}

void CVornicJSONWriter::CopyFiles(QString newIdentity, CVornicVRShowroomResource* resource)
{
	if (!resource || !VornicConfinedPath::IsSafeFileIdentifier(newIdentity))
		return;
	const QString destination = ContentDirectory() + "/Shared Packages/" + newIdentity;
	QString archive = resource->GetResourceLink();
	// The link names the scene, while the archive is looked for beside it under the other suffix:
	// "/a/room.vrsim" leads to "/a/room.vrzim". A link without ".vrsim" is used unchanged.
	archive.replace(".vrsim", ".vrzim");
	QDir().mkpath(destination);
	// A missing archive ends the call quietly; the message at the end is kept for an archive that
	// was unpacked but brought no scene.
	if (!QFileInfo(archive).isFile())
		return;
	if (!Vornic::CVornicZip::Extract(Vornic::CVornicConvert::QStringToCVornicString(archive),
			Vornic::CVornicConvert::QStringToCVornicString(destination), {}))
		return;
	const QStringList listing = QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
	bool renamed = false;
	// This filter also lists "." and "..", hence the start at 2. For the same reason a listing of
	// fewer than three entries further down means an empty folder.
	for (qsizetype i = 2; i < listing.size(); ++i)
	{
		if (SuffixOf(listing[i]) == "vrsim")
		{
			// Named after the resource, the scene matches the "<id>.<type>" name that WritePackage
			// looks for in its listing, provided the type is "vrsim". Only the first scene found
			// is taken.
			QFile::rename(destination + "/" + listing[i], destination + "/" + resource->GetResourceID() + ".vrsim");
			renamed = true;
			break;
		}
	}
	if (listing.size() < 3 || !renamed)
		ShowroomMessages::Show(QMessageBox::NoIcon, QString(), "This file does not have enough resources which the showroom needs!\n\n",
			QMessageBox::Ok, QMessageBox::Ok);
}

bool CVornicJSONWriter::copyImage(QString packageIdentity, CVornicVRShowroomResource* resource)
{
	// Both identifiers become parts of the destination path, so each has to pass before anything
	// is removed or copied.
	if (!resource || !VornicConfinedPath::IsSafeFileIdentifier(packageIdentity) ||
		!VornicConfinedPath::IsSafeFileIdentifier(resource->GetResourceID()))
		return false;
	const QString source = resource->GetResourceLink();
	const QString suffix = SuffixOf(source);
	// Built relative to the content folder, because this text is what gets stored on the resource.
	// For package P1 and resource R1 with a png source it is "Shared Packages/P1/R1.png".
	const QString relative = "Shared Packages/" + packageIdentity + "/" + resource->GetResourceID() + "." + suffix;
	const QString destination = ContentDirectory() + "/" + relative;
	// QFile::copy does not replace an existing file, so an earlier copy has to be removed first.
	QFile::remove(destination);
	const bool copied = QFile::copy(source, destination);
	resource->SetResLinkWithoutDirectory(relative);
	return copied;
}

bool CVornicJSONWriter::WriteCatalog(CVornicVRShowroomCatalog* catalog)
{
	if (!catalog)
		return true;
	QJsonObject root;
	root.insert("Title", catalog->GetCatalogTitle());
	root.insert("GUID", catalog->GetCatalogID());
	root.insert("Version", catalog->GetCatalogVersion());
	root.insert("StructureVersion", QString("2.0"));
	root.insert("VisibleTags", QJsonArray::fromStringList(catalog->GetCatalogVisibleTags()));
	root.insert("Packages IDs", QJsonArray::fromStringList(catalog->GetCatalogPackages()));

	// Without a logo the object stays empty but is still written, so the key is present in each
	// catalog.
	QJsonObject logo;
	if (CVornicVRShowroomResource* resource = catalog->GetCatalogLogoResources())
	{
		logo.insert("GUID", resource->GetResourceID());
		logo.insert("Type", resource->GetResourceType());
		logo.insert("Version", resource->GetResourceVersion());
		logo.insert("Link", resource->GetResLinkWithoutDirectory());
		// Put together from the identifiers, unlike "Link", which repeats what the resource has
		// stored: catalog C1 with logo R1 of type png gives "/Private Catalogs/C1/R1.png".
		logo.insert("Path", "/Private Catalogs/" + catalog->GetCatalogID() + "/" + resource->GetResourceID() + "." +
				resource->GetResourceType());
	}
	root.insert("Logo Resources", logo);

	QJsonArray packages;
	// Repeats the identifiers already written under "Packages IDs", this time with the counts the
	// catalog holds for each package.
	for (const QString& id : catalog->GetCatalogPackages())
	{
		QJsonObject entry;
		entry.insert("GUID", id);
		entry.insert("Likes", catalog->GetPackageLikes(id));
		entry.insert("Downloads", catalog->GetPackageDownloads(id));
		packages.append(entry);
	}
	root.insert("Packages", packages);

	QJsonArray viewers;
	for (CVornicVRShowroomViewers* viewer : catalog->GetCatalogViewersList())
	{
		if (!viewer)
			continue;
		QJsonObject entry;
		entry.insert("FirstName", viewer->GetViewerFirstName());
		entry.insert("LastName", viewer->GetViewerLastName());
		// The viewer's email address serves as the user name in the document.
		entry.insert("UserName", viewer->GetViewerEmail());
		viewers.append(entry);
	}
	root.insert("Viewers", viewers);

	const QString id = catalog->GetCatalogID();
	// The identifier is used as the file name below, so one that cannot serve as such stops the
	// write before any folder is made.
	if (!id.isEmpty() && !VornicConfinedPath::IsSafeFileIdentifier(id))
	{
		qWarning() << "refused to write a catalog whose identifier cannot name a file";
		return true;
	}
	// The catalog's folder lies inside the content folder; a path that would leave it names none.
	const QString folder = VornicConfinedPath::ResolveInside(ContentDirectory(), catalog->GetCatalogPath());
	if (folder.isEmpty())
		return true;
	// mkdir makes a single level, so the parent of the catalog's folder has to exist already. For
	// a folder that is already there it changes nothing, and its result is not needed.
	QDir().mkdir(folder);
	SaveDocument(folder + "/" + id + ".json", root);
	return true;
}
