#pragma once

#include "Vornic3DObject.h"
#include "VornicBasicShape.h"

namespace Vornic
{

// A 3D object whose geometry is a parametric primitive described by its shape.
class CVornicBasicShapeObject : public CVornic3DObject
{
public:
	static CVornicBasicShapeObject* Create(CVornicDocument* document);
	static CVornicBasicShapeObject* Create(enumShapeType kind, CVornicDocument* document);
	~CVornicBasicShapeObject() override;

	enumEntityType EntityType() const override { return eEntityType_BASIC_SHAPE_OBJECT; }
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornic3DObject* CreateDirectCopy(CVornicDocument* document, bool unused) const override;

	void SetBasicShape(enumShapeType kind);
	void SetBasicShape(CVornicBasicShape* shape);
	CVornicBasicShape* BasicShape() const { return m_shape.get(); }

private:
	CVornicPtr<CVornicBasicShape> m_shape;
};

} // namespace Vornic
