#include "VornicJsonReader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

#include "VornicConfinedPath.h"
#include "VornicVRShowroomCatalog.h"
#include "VornicVRShowroomData.h"
#include "VornicVRShowroomPackage.h"
#include "VornicVRShowroomResource.h"
#include "VornicVRShowroomViewers.h"
#include "VornicNetworkErrorText.h"

namespace
{

QList<QString> StringList(const QJsonValue& value, bool undoMarkers)
{
	QList<QString> list;
	const QJsonArray array = value.toArray();
	for (const QJsonValue& entry : array)
		list.append(undoMarkers ? CVornicJsonReader::UndoTextMarkers(entry.toString()) : entry.toString());
	return list;
}

// Joins a local link to its folder; a link that would leave the folder is treated as missing.
QString ResolveLink(const QString& folder, const QString& separator, const QString& link)
{
	if (link.isEmpty() || CVornicJsonReader::IsRemoteLink(link))
		return link;
	if (VornicConfinedPath::Normalised(link).isEmpty())
		return QString();
	return folder + separator + link;
}

QList<CVornicVRShowroomViewers*> ReadViewers(const QJsonObject& root)
{
	QList<CVornicVRShowroomViewers*> viewers;
	for (const QJsonValue& entry : root.value("Viewers").toArray())
	{
		const QJsonObject object = entry.toObject();
		auto* viewer = new CVornicVRShowroomViewers();
		viewer->SetViewerFirstName(object.value("FirstName").toString());
		viewer->SetViewerLastName(object.value("LastName").toString());
		viewer->SetViewerEmail(object.value("UserName").toString());
		viewers.append(viewer);
	}
	return viewers;
}

} // namespace

CVornicJsonReader::CVornicJsonReader(QObject* parent) : QObject(parent)
{
}

QString CVornicJsonReader::UndoTextMarkers(QString text)
{
	text.replace("#$@", "\\");
	text.replace("@$#", "\n");
	return text;
}

bool CVornicJsonReader::IsRemoteLink(const QString& link)
{
	return link.contains("http://") || link.contains("https://") || link.contains("ftp://");
}

bool CVornicJsonReader::IsImageType(const QString& type)
{
	const QString t = type.toLower();
	return t == "png" || t == "jpg" || t == "jpeg" || t == "gif" || t == "bmp";
}

int CVornicJsonReader::ReadInt32(const QJsonValue& value)
{
	if (!value.isDouble())
		return 0;
	const double d = value.toDouble();
	if (!std::isfinite(d) || std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0)
		return 0;
	return static_cast<int>(d);
}

int CVornicJsonReader::readPackageVersion(QByteArray bytes)
{
	if (bytes.isEmpty())
	{
		qDebug() << "QByteArray is empty, can not parse it to QJsonDocument.";
		return 0;
	}
	const QJsonDocument document = QJsonDocument::fromJson(bytes);
	if (document.isNull())
	{
		qDebug() << "Failed to parse QByteArray to QJsonDocument.";
		return 0;
	}
	const QJsonObject root = document.object();
	const QJsonArray ids = root.value("Package").toObject().value("ResourcesID").toArray();
	const QJsonArray resources = root.value("Resources").toArray();
	QString version;
	for (const QJsonValue& id : ids)
	{
		const QString wanted = id.toString();
		for (const QJsonValue& resource : resources)
		{
			const QJsonObject object = resource.toObject();
			if (object.value("GUID").toString() == wanted)
			{
				version = object.value("Version").toString();
				break;
			}
		}
	}
	std::printf("Package version: %s\n", version.toUtf8().constData());
	std::fflush(stdout);
	bool ok = false;
	const int result = version.toInt(&ok, 10);
	return ok ? result : 0;
}

bool CVornicJsonReader::ReadcatPackages(QByteArray bytes, CVornicVRShowroomPackage* package, QString folder)
{
	qDebug() << folder;
	if (bytes.isEmpty())
	{
		qDebug() << "QByteArray is empty, can not parse it to QJsonDocument.";
		return false;
	}
	const QJsonDocument document = QJsonDocument::fromJson(bytes);
	if (document.isNull())
	{
		qDebug() << "Failed to parse QByteArray to QJsonDocument.";
		return false;
	}
	if (!package)
		return false;
	const QJsonObject root = document.object();
	const QJsonObject description = root.value("Package").toObject();
	QString id = description.value("GUID").toString();
	if (id.isEmpty())
		id = description.value("ID").toString();

	package->SetPackageTitle(UndoTextMarkers(description.value("Title").toString()));
	package->SetPackageID(id);
	package->SetPackageDescription(UndoTextMarkers(description.value("Description").toString()));
	package->SetPackagePublisher(UndoTextMarkers(description.value("Publisher").toString()));
	package->SetPackageDate(description.value("_Date").toString());
	package->SetPackageImageID(description.value("ImageID").toString());
	package->SetPackageVersion(description.value("Version").toString());
	package->SetPackageTags(StringList(description.value("Tags"), true));
	package->SetPackageLikes(ReadInt32(description.value("Likes")));
	package->SetPackageDownloads(ReadInt32(description.value("Downloads")));
	package->SetPackageResourcesID(StringList(description.value("ResourcesID"), false));

	QList<CVornicVRShowroomResource*> resources;
	for (const QJsonValue& entry : root.value("Resources").toArray())
	{
		auto* resource = new CVornicVRShowroomResource();
		const QJsonObject object = entry.toObject();
		resource->SetResourceType(object.value("Type").toString());
		QString resourceId = object.value("GUID").toString();
		if (resourceId.isEmpty())
			resourceId = object.value("ID").toString();
		resource->SetResourceID(resourceId);
		const QString link = object.value("Link").toString();
		qDebug() << Vornic::AddressForLog(link);
		resource->SetResLinkWithoutDirectory(link);
		resource->SetResourceLink(link);
		resource->SetResourceVersion(object.value("Version").toString());
		if (!link.isEmpty() && !IsRemoteLink(link))
		{
			resource->SetResourceLink(ResolveLink(folder, "/", link));
			qDebug() << Vornic::AddressForLog(resource->GetResourceLink());
		}
		else if (!link.isEmpty() && IsImageType(resource->GetResourceType()))
			CVornicVRShowroomData::GetInstance(nullptr)->downloadResource(package, resource);
		const QJsonObject meta = object.value("MetaData").toObject();
		if (!meta.isEmpty())
		{
			resource->SetResourceHaveMetaData(true);
			const QJsonObject box = meta.value("BoundingBox").toObject();
			resource->SetBoundingBoxMin(box.value("Min").toArray().toVariantList());
			resource->SetBoundingBoxMax(box.value("Max").toArray().toVariantList());
		}
		else
			resource->SetResourceHaveMetaData(false);
		resources.append(resource);
	}
	package->SetPackageResources(resources);
	return true;
}

bool CVornicJsonReader::backupReady(CVornicVRShowroomPackage* package)
{
	if (!package || !VornicConfinedPath::IsSafeFileIdentifier(package->GetPackageID()))
		return false;
	const QString content = CVornicVRShowroomData::GetInstance(nullptr)->GetContentDirectory();
	const QString id = package->GetPackageID();
	const QString backup = content + "/BackUp/" + id + "BackUp" + ".json";
	const QString source = content + "/Shared Packages/" + id + "/" + id + ".json";
	QFile::remove(backup);
	return QFile::copy(source, backup);
}

bool CVornicJsonReader::ReadCatalog(QByteArray data, CVornicVRShowroomCatalog* catalog, QString folder)
{
	if (data.isEmpty())
	{
		qDebug() << "QByteArray is empty, can not parse it to QJsonDocument.";
		return false;
	}
	const QJsonDocument document = QJsonDocument::fromJson(data);
	if (document.isNull())
	{
		// The catalog is left alone; the showroom goes on without it.
		qDebug() << "Failed to parse QByteArray to QJsonDocument.";
		return false;
	}
	if (!catalog)
		return false;
	const QJsonObject root = document.object();
	const QString structure = root.value("StructureVersion").toString();
	catalog->SetCatalogStructureVersion(structure);
	catalog->SetCatalogTitle(UndoTextMarkers(root.value("Title").toString()));
	catalog->SetCatalogID(root.value("GUID").toString());
	catalog->SetCatalogVersion(root.value("Version").toString());
	if (structure != "2.0")
		qWarning() << "this version can't read this json file there might be some problems!";
	catalog->SetCatalogVisibleTags(StringList(root.value("VisibleTags"), true));
	const QList<QString> packages = StringList(root.value("Packages IDs"), false);
	catalog->SetCatalogPackages(packages);

	auto* logo = new CVornicVRShowroomResource();
	const QJsonObject logoObject = root.value("Logo Resources").toObject();
	logo->SetResourceID(logoObject.value("GUID").toString());
	logo->SetResourceType(logoObject.value("Type").toString());
	const QString link = logoObject.value("Link").toString();
	logo->SetResLinkWithoutDirectory(link);
	logo->SetResourceLink(ResolveLink(folder, QString(), link));
	logo->SetResourceVersion(logoObject.value("Version").toString());
	if (link.contains("Private"))
		logo->SetResourcePath(logoObject.value("Path").toString());
	catalog->SetCatalogLogoResources(logo);

	for (const QJsonValue& entry : root.value("Packages").toArray())
	{
		const QJsonObject object = entry.toObject();
		catalog->SetPackagesLikesAndDownLoads(object.value("GUID").toString(), ReadInt32(object.value("Likes")),
			ReadInt32(object.value("Downloads")));
	}
	const QList<CVornicVRShowroomViewers*> viewers = ReadViewers(root);
	catalog->SetCatalogViewersList(viewers);

	if ((structure == "1.0" || structure == "0.4") && packages.isEmpty())
	{
		// The older layout is read again as a whole, which gives the catalog a new logo and new
		// viewers: the ones made above were never handed to anyone, so they are freed here.
		RearrangeLocalCatalog(data, catalog, folder);
		delete logo;
		qDeleteAll(viewers);
	}
	else if (!viewers.isEmpty())
		CVornicVRShowroomData::GetInstance(nullptr)->SetServerCatalogViewersList(catalog, viewers);
	return true;
}

bool CVornicJsonReader::RearrangeLocalCatalog(QByteArray data, CVornicVRShowroomCatalog* catalog, QString folder)
{
	const QJsonDocument document = QJsonDocument::fromJson(data);
	if (document.isNull())
	{
		qDebug() << "Failed to parse QByteArray to QJsonDocument.";
		return false;
	}
	if (!catalog)
		return false;
	const QJsonObject root = document.object();
	catalog->SetCatalogTitle(UndoTextMarkers(root.value("Title").toString()));
	QString id = root.value("ID").toString();
	if (id.isEmpty())
		id = root.value("GUID").toString();
	catalog->SetCatalogID(id);
	catalog->SetCatalogVersion(root.value("Version").toString());
	catalog->SetCatalogStructureVersion(root.value("StructureVersion").toString());
	catalog->SetCatalogVisibleTags(StringList(root.value("VisibleTags"), true));
	const QList<QString> packages = StringList(root.value("Packages"), false);
	catalog->SetCatalogPackages(packages);

	auto* logo = new CVornicVRShowroomResource();
	const QJsonObject logoObject = root.value("Logo Resources").toObject();
	logo->SetResourceType(logoObject.value("Type").toString());
	QString logoId = logoObject.value("ID").toString();
	if (logoId.isEmpty())
		logoId = logoObject.value("GUID").toString();
	logo->SetResourceID(logoId);
	qDebug() << logoId;
	qDebug() << folder;
	const QString link = logoObject.value("Link").toString();
	logo->SetResLinkWithoutDirectory(link);
	logo->SetResourceLink(ResolveLink(folder, "/", link));
	logo->SetResourceVersion(logoObject.value("Version").toString());
	catalog->SetCatalogLogoResources(logo);

	for (const QString& package : packages)
	{
		qDebug() << package;
		qDebug() << "0";
		qDebug() << "0";
		catalog->SetPackagesLikesAndDownLoads(package, 0, 0);
	}
	catalog->SetCatalogViewersList(ReadViewers(root));
	return true;
}
