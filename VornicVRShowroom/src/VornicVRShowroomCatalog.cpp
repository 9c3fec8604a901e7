/*
 * Implements the catalog operations that do more than read or write one field: cleaning the path,
 * removing a package, duplicating the catalog and recording a package's counts.
 */
#include "VornicVRShowroomCatalog.h"

CVornicVRShowroomCatalog::CVornicVRShowroomCatalog(QObject* parent) : QObject(parent)
{
}

// Strips ".." from the stored path itself, so the change lasts: "../a/b" is "/a/b" from then on.
QString CVornicVRShowroomCatalog::GetCatalogPath()
{
	if (m_path.contains(".."))
		m_path.remove("..");
	return m_path;
}

void CVornicVRShowroomCatalog::DeletePackage(QString id)
{
	m_packages.removeOne(id);
}

// The copy has the same parent and shares the logo object. Counts, viewers, owner and the two
// flags are not carried over and keep their defaults.
CVornicVRShowroomCatalog* CVornicVRShowroomCatalog::CopyCatalog()
{
	auto* copy = new CVornicVRShowroomCatalog(parent());
	copy->SetCatalogTitle(m_title);
	copy->SetCatalogID(m_id);
	copy->SetCatalogVersion(m_version);
	copy->SetCatalogStructureVersion(m_structureVersion);
	copy->SetCatalogVisibleTags(m_visibleTags);
	copy->SetCatalogPackages(m_packages);
	copy->SetCatalogLogoResources(m_logo);
	copy->SetCatalogPath(GetCatalogPath());
	return copy;
}

void CVornicVRShowroomCatalog::SetPackagesLikesAndDownLoads(QString id, int likes, int downloads)
{
	m_likes[id] = likes;
	m_downloads[id] = downloads;
}
