/*
 * Stores one flat shape together with the IDs of the 3D objects that show it, and saves or loads
 * both. CVornic3DObject::Set2DGeometry keeps the ID set in step as objects attach and leave. Clear
 * uses that set to reset a flag on the users before it empties the shape.
 */
#include "Vornic2DGeometry.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"

#include <memory>

namespace Vornic
{

CVornic2DGeometry* CVornic2DGeometry::Create(CVornicDocument* document)
{
	auto* geometry = new CVornic2DGeometry();
	geometry->Store(document);
	return geometry;
}

CVornic2DGeometry::~CVornic2DGeometry() = default;

void CVornic2DGeometry::Add3DObjectToObjectsReferencingThis2DGeometry(CVornic3DObject* object)
{
	if (object != nullptr)
		m_objects.insert(object->ID());
}

void CVornic2DGeometry::Remove3DObjectFromObjectsReferencingThis2DGeometry(CVornic3DObject* object)
{
	if (object != nullptr)
		m_objects.erase(object->ID());
}

std::vector<CVornic3DObject*> CVornic2DGeometry::ObjectsReferencingThis2DGeometry() const
{
	std::vector<CVornic3DObject*> out;
	// An ID that does not resolve to a 3D object yields a null entry, so callers check each
	// pointer, as Clear does.
	for (const CVornicID& id : m_objects)
		out.push_back(dynamic_cast<CVornic3DObject*>(id.Entity()));
	return out;
}

void CVornic2DGeometry::Clear()
{
	for (CVornic3DObject* object : ObjectsReferencingThis2DGeometry())
		if (object != nullptr)
			object->SetHasObjectBeenProcessedForEdgeGeneration(false);
	if (m_shape.get() != nullptr)
		m_shape->Clear();
}

bool CVornic2DGeometry::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10000 || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	// From 10204 on the pointer is archived whole; at 10203 and below a type name comes first,
	// then the shape's own data. A writer with no shape, or one the version does not support,
	// writes an empty name and no shape data.
	if (archive.Version() >= 10204)
	{
		if (!archive.ReadWrite(m_shape))
			return false;
	}
	else
	{
		CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
		CVornicString name;
		const bool reader = archive.IsReaderArchive();
		bool supported = false;
		if (!reader && m_shape.get() != nullptr && CVornicArchiveBase::IsSupportedByVersion(m_shape.get(), archive.Version()))
		{
			name = factory->TypeOf(m_shape.get());
			supported = !name.IsEmpty();
		}
		if (!archive.ReadWrite(name))
			return false;
		if (reader && m_shape.get() == nullptr)
		{
			std::unique_ptr<CVornicArchivable> made(factory->CreateArchivable(name));
			if (auto* shape = dynamic_cast<CVornicBasic2DGeometry*>(made.get()))
			{
				// Released only once the cast has succeeded; a product of another type is still
				// deleted by the unique_ptr.
				made.release();
				m_shape = shape;
			}
		}
		if (m_shape.get() != nullptr && (reader || supported) && !m_shape->ArchiveReadWrite(archive))
			return false;
	}
	return archive.ReadWrite(m_objects);
}

} // namespace Vornic
