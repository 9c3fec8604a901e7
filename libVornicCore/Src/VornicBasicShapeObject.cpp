#include "VornicBasicShapeObject.h"

#include "VornicArchiveBase.h"

#include <memory>

namespace Vornic
{

CVornicBasicShapeObject* CVornicBasicShapeObject::Create(CVornicDocument* document)
{
	auto* object = new CVornicBasicShapeObject();
	object->Store(document);
	return object;
}

CVornicBasicShapeObject* CVornicBasicShapeObject::Create(enumShapeType kind, CVornicDocument* document)
{
	CVornicBasicShapeObject* object = Create(document);
	object->SetBasicShape(kind);
	return object;
}

CVornicBasicShapeObject::~CVornicBasicShapeObject()
{
	if (m_shape.get() != nullptr)
		m_shape->SetRelatedObject(nullptr);
}

void CVornicBasicShapeObject::SetBasicShape(enumShapeType kind)
{
	CVornicBasicShape* shape = nullptr;
	switch (kind)
	{
	case eShapeType_SPHERE:
		shape = new CVornicBasicShapeSphere();
		break;
	case eShapeType_CYLINDER:
		shape = new CVornicBasicShapeCylinder();
		break;
	case eShapeType_PLANE:
		shape = new CVornicBasicShapePlane();
		break;
	case eShapeType_TORUS:
		shape = new CVornicBasicShapeTorus();
		break;
	case eShapeType_CONE:
		shape = new CVornicBasicShapeCone();
		break;
	case eShapeType_PYRAMID:
		shape = new CVornicBasicShapePyramid();
		break;
	case eShapeType_ROUNDED_BOX:
		shape = new CVornicBasicShapeRoundedBox();
		break;
	default:
		shape = new CVornicBasicShapeBox();
		break;
	}
	SetBasicShape(shape);
}

void CVornicBasicShapeObject::SetBasicShape(CVornicBasicShape* shape)
{
	m_shape = shape;
	if (shape != nullptr)
		shape->SetRelatedObject(this);
}

CVornic3DObject* CVornicBasicShapeObject::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicBasicShapeObject* copy = Create(document);
	copy->SynchronizeWith(this);
	if (m_shape.get() != nullptr)
	{
		std::unique_ptr<CVornicArchivable> made(CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(*m_shape.get()));
		if (auto* shape = dynamic_cast<CVornicBasicShape*>(made.get()))
		{
			made.release();
			copy->SetBasicShape(shape);
		}
	}
	return copy;
}

bool CVornicBasicShapeObject::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10303 || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive) || !archive.ReadWrite(m_shape))
		return false;
	if (m_shape.get() != nullptr)
		m_shape->SetRelatedObject(this);
	return true;
}

} // namespace Vornic
