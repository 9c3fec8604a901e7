#include "VornicVRShowroomPackage.h"

#include <QDebug>

#include "VornicVRShowroomResource.h"

QString CVornicVRShowroomPackage::GetPackageImageID() const
{
	qDebug() << m_imageId;
	return m_imageId;
}

void CVornicVRShowroomPackage::SetPackageTags(QList<QString> tags)
{
	QList<QString> normalised;
	for (const QString& tag : tags)
		if (!tag.isEmpty())
			normalised.append(tag.toLower());
	m_tags = normalised;
}

CVornicVRShowroomResource* CVornicVRShowroomPackage::GetResourse(QString id) const
{
	qDebug() << id;
	qDebug() << m_resources;
	qDebug() << m_id;
	for (CVornicVRShowroomResource* resource : m_resources)
	{
		qDebug() << resource->GetResourceID();
		if (resource->GetResourceID() == id)
			return resource;
	}
	return nullptr;
}

QList<CVornicVRShowroomResource*> CVornicVRShowroomPackage::GetListOfResources(QList<QString> ids) const
{
	QList<CVornicVRShowroomResource*> result;
	for (CVornicVRShowroomResource* resource : m_resources)
	{
		const qsizetype at = ids.indexOf(resource->GetResourceID());
		if (at >= 0)
		{
			result.append(resource);
			ids.removeAt(at);
		}
	}
	return result;
}

void CVornicVRShowroomPackage::AddResource(CVornicVRShowroomResource* resource, bool addId)
{
	m_resources.append(resource);
	if (addId && resource)
		m_resourceIds.append(resource->GetResourceID());
}
