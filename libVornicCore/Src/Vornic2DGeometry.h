/*
 * Declares the shared 2D geometry entity: a single shape plus the set of 3D objects that show it.
 * Objects join and leave the set through their own Set2DGeometry, and the geometry uses it to
 * reach them again.
 */
#pragma once

#include "VornicEntity.h"
#include "VornicLoops.h"
#include "VornicPtr.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;

// A flat drawing (loops, lines) shown by 3D objects, shared like a geometry definition.
class CVornic2DGeometry : public CVornicEntity
{
public:
	static CVornic2DGeometry* Create(CVornicDocument* document);
	~CVornic2DGeometry() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	enumEntityType EntityType() const override { return eEntityType_GEOMETRY2D; }
	virtual void Clear();

	void SetBasic2DGeometry(CVornicBasic2DGeometry* shape) { m_shape = shape; }
	CVornicBasic2DGeometry* GetBasic2DGeometry() const { return m_shape.get(); }
	void Add3DObjectToObjectsReferencingThis2DGeometry(CVornic3DObject* object);
	void Remove3DObjectFromObjectsReferencingThis2DGeometry(CVornic3DObject* object);
	std::vector<CVornic3DObject*> ObjectsReferencingThis2DGeometry() const;

private:
	// Held as IDs, so adding an object twice leaves one entry.
	std::set<CVornicID> m_objects;
	CVornicPtr<CVornicBasic2DGeometry> m_shape;
};

} // namespace Vornic
