#include "VornicBasicShape.h"

#include "VornicArchiveBase.h"
#include "VornicBasicShapeObject.h"
#include "VornicCreator.h"
#include "VornicGeometry.h"
#include "VornicMatrix.h"
#include "VornicTextureCoordinatesTable.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

CVornicBasicShape::CVornicBasicShape() = default;

CVornicBasicShape::CVornicBasicShape(const CVornicBasicShape& other)
	: CVornicReferenced()
	, m_object(other.m_object)
{
}

CVornicBasicShape::~CVornicBasicShape() = default;

bool CVornicBasicShape::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() >= 10303)
		archive.OnBegin();
	return true;
}

void CVornicBasicShape::GetObjectScaleAndtranslation(CVornic3DVertex& scale, CVornic3DVertex& translation) const
{
	if (m_object == nullptr)
		return;
	const CVornicMatrix m = m_object->LocalToWorldMatrix(true);
	const CVornic3DVertex o = CVornic3DVertex(0, 0, 0) * m;
	scale.SetXYZ((CVornic3DVertex(1, 0, 0) * m - o).Length(), (CVornic3DVertex(0, 1, 0) * m - o).Length(),
		(CVornic3DVertex(0, 0, 1) * m - o).Length());
	translation = o;
}

void CVornicBasicShape::SetObjectScaleAndTranslaion(CVornic3DVertex scale, CVornic3DVertex translation)
{
	if (m_object == nullptr)
		return;
	const CVornicMatrix world = m_object->LocalToWorldMatrix(true);
	const CVornicMatrix w(world.M(0, 0), world.M(0, 1), world.M(0, 2), 0, world.M(1, 0), world.M(1, 1), world.M(1, 2), 0,
		world.M(2, 0), world.M(2, 1), world.M(2, 2), 0, world.M(3, 0), world.M(3, 1), world.M(3, 2), world.M(3, 3));
	CVornic3DVertex x(1, 0, 0);
	CVornic3DVertex z(0, 0, 1);
	x.ModifyByTransformAsVector(w);
	z.ModifyByTransformAsVector(w);
	// The orientation without the scale: the object's x axis kept, the others made orthogonal to it.
	const CVornic3DVertex origin(0, 0, 0);
	const CVornicMatrix r = CVornicMatrix::CreateCoordinatesTransform(origin, x, z, origin, CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 0, 1), true);
	const CVornicMatrix n = CVornicMatrix::CreateTranslation(translation.X(), translation.Y(), translation.Z()) * r *
		CVornicMatrix::CreateScalling(scale.X(), scale.Y(), scale.Z());
	const CVornicMatrix parent = m_object->LocalToWorldMatrix(false);
	m_object->SetLocalMatrix(parent.Inverse() * n);
}

namespace
{
void Attach(CVornicBasicShapeObject* object, CVornicGeometry* geometry)
{
	if (object != nullptr && geometry != nullptr)
		object->SetGeometry(geometry);
}

CVornic3DVertex Scale(const CVornicBasicShape& shape, CVornic3DVertex& position)
{
	CVornic3DVertex scale(1, 1, 1);
	shape.GetObjectScaleAndtranslation(scale, position);
	return scale;
}
} // namespace

void CVornicBasicShapeBox::Generate()
{
	if (m_object != nullptr)
		Attach(m_object, CVornicCreator::getInstace()->CreateUnitBox(m_object->Document()));
}

void CVornicBasicShapeBox::SetParameters(CVornic3DVertex position, double width, double depth, double height)
{
	SetObjectScaleAndTranslaion(CVornic3DVertex(width, depth, height), position);
}

void CVornicBasicShapeBox::GetParameters(CVornic3DVertex& position, double& width, double& depth, double& height) const
{
	const CVornic3DVertex s = Scale(*this, position);
	width = s.X();
	depth = s.Y();
	height = s.Z();
}

void CVornicBasicShapeBox::SetWidth(double v)
{
	CVornic3DVertex p;
	double w, d, h;
	GetParameters(p, w, d, h);
	SetParameters(p, v, d, h);
}

void CVornicBasicShapeBox::SetDepth(double v)
{
	CVornic3DVertex p;
	double w, d, h;
	GetParameters(p, w, d, h);
	SetParameters(p, w, v, h);
}

void CVornicBasicShapeBox::SetHeight(double v)
{
	CVornic3DVertex p;
	double w, d, h;
	GetParameters(p, w, d, h);
	SetParameters(p, w, d, v);
}

double CVornicBasicShapeBox::Width() const
{
	CVornic3DVertex p;
	return Scale(*this, p).X();
}

double CVornicBasicShapeBox::Depth() const
{
	CVornic3DVertex p;
	return Scale(*this, p).Y();
}

double CVornicBasicShapeBox::Height() const
{
	CVornic3DVertex p;
	return Scale(*this, p).Z();
}

void CVornicBasicShapePyramid::Generate()
{
	if (m_object != nullptr)
		Attach(m_object, CVornicCreator::getInstace()->CreateUnitPyramid(m_object->Document()));
}

void CVornicBasicShapeSphere::Generate()
{
	if (m_object != nullptr)
		Attach(m_object, CVornicCreator::getInstace()->CreateUnitSphere(m_object->Document(), 32, 32));
}

void CVornicBasicShapeSphere::SetParameters(CVornic3DVertex position, double radius)
{
	SetObjectScaleAndTranslaion(CVornic3DVertex(radius, radius, radius), position);
}

void CVornicBasicShapeSphere::GetParameters(CVornic3DVertex& position, double& radius) const
{
	radius = Scale(*this, position).X();
}

void CVornicBasicShapeSphere::SetRaduis(double radius)
{
	CVornic3DVertex p;
	double r;
	GetParameters(p, r);
	SetParameters(p, radius);
}

double CVornicBasicShapeSphere::Raduis() const
{
	CVornic3DVertex p;
	return Scale(*this, p).X();
}

void CVornicBasicShapeCylinder::Generate()
{
	if (m_object != nullptr)
		Attach(m_object, CVornicCreator::getInstace()->CreateUnitCylinder(m_object->Document()));
}

void CVornicBasicShapeCylinder::SetParameters(CVornic3DVertex position, double radius, double height)
{
	SetObjectScaleAndTranslaion(CVornic3DVertex(radius, radius, height), position);
}

void CVornicBasicShapeCylinder::GetParameters(CVornic3DVertex& position, double& radius, double& height) const
{
	const CVornic3DVertex s = Scale(*this, position);
	radius = s.X();
	height = s.Z();
}

void CVornicBasicShapeCylinder::SetRaduis(double v)
{
	CVornic3DVertex p;
	double r, h;
	GetParameters(p, r, h);
	SetParameters(p, v, h);
}

void CVornicBasicShapeCylinder::SetHeight(double v)
{
	CVornic3DVertex p;
	double r, h;
	GetParameters(p, r, h);
	SetParameters(p, r, v);
}

double CVornicBasicShapeCylinder::Raduis() const
{
	CVornic3DVertex p;
	return Scale(*this, p).X();
}

double CVornicBasicShapeCylinder::Height() const
{
	CVornic3DVertex p;
	return Scale(*this, p).Z();
}

void CVornicBasicShapeCone::Generate()
{
	if (m_object != nullptr)
		Attach(m_object, CVornicCreator::getInstace()->CreateUnitCone(m_object->Document(), 36));
}

bool CVornicBasicShapePlane::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() >= 10413)
		archive.OnBegin();
	return true;
}

void CVornicBasicShapePlane::Generate()
{
	if (m_object != nullptr)
		Attach(m_object, CVornicCreator::getInstace()->CreateUnitPlane(m_object->Document()));
}

void CVornicBasicShapePlane::SetParameters(CVornic3DVertex position, double width, double depth)
{
	SetObjectScaleAndTranslaion(CVornic3DVertex(width, depth, 1.0), position);
}

void CVornicBasicShapePlane::GetParameters(CVornic3DVertex& position, double& width, double& depth) const
{
	const CVornic3DVertex s = Scale(*this, position);
	width = s.X();
	depth = s.Y();
}

void CVornicBasicShapePlane::SetWidth(double v)
{
	CVornic3DVertex p;
	double w, d;
	GetParameters(p, w, d);
	SetParameters(p, v, d);
}

void CVornicBasicShapePlane::SetDepth(double v)
{
	CVornic3DVertex p;
	double w, d;
	GetParameters(p, w, d);
	SetParameters(p, w, v);
}

double CVornicBasicShapePlane::getWidth() const
{
	CVornic3DVertex p;
	return Scale(*this, p).X();
}

double CVornicBasicShapePlane::getDepth() const
{
	CVornic3DVertex p;
	return Scale(*this, p).Y();
}

bool CVornicBasicShapeTorus::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// The torus exists in the format from 13055 on: an older archive carries no payload for it (the
	// pointer record's payload flag is false). Records of older versions with the flag set, as
	// earlier writers made them, hold an empty payload and still read.
	if (archive.Version() < 13055 || !archive.OnBegin())
		return true;
	return archive.ReadWrite(m_tubeRatio);
}

void CVornicBasicShapeTorus::Generate()
{
	if (m_object == nullptr)
		return;
	CVornicDocument* document = m_object->Document();
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(document, true);
	Attach(m_object, CVornicCreator::getInstace()->CreateUnitTorus(m_tubeRatio, document, uv, 48, 24));
	m_object->SetTextureCoordinatesTable(uv);
}

bool CVornicBasicShapeTorus::SetParameters(CVornic3DVertex position, double radius, double tubeRadius)
{
	const double r = std::max(radius, 1e-9);
	const double ratio = std::clamp(tubeRadius / r, 0.001, 0.999);
	bool rebuilt = false;
	if (std::fabs(ratio - m_tubeRatio) > 1e-9)
	{
		m_tubeRatio = ratio;
		Generate();
		rebuilt = true;
	}
	SetObjectScaleAndTranslaion(CVornic3DVertex(r, r, r), position);
	return rebuilt;
}

void CVornicBasicShapeTorus::GetParameters(CVornic3DVertex& position, double& radius, double& tubeRadius) const
{
	radius = Scale(*this, position).X();
	tubeRadius = radius * m_tubeRatio;
}

bool CVornicBasicShapeTorus::SetRadius(double radius)
{
	CVornic3DVertex p;
	double r, t;
	GetParameters(p, r, t);
	return SetParameters(p, radius, t);
}

bool CVornicBasicShapeTorus::SetTubeRadius(double tubeRadius)
{
	CVornic3DVertex p;
	double r, t;
	GetParameters(p, r, t);
	return SetParameters(p, r, tubeRadius);
}

double CVornicBasicShapeTorus::Radius() const
{
	CVornic3DVertex p;
	double r, t;
	GetParameters(p, r, t);
	return r;
}

double CVornicBasicShapeTorus::TubeRadius() const
{
	CVornic3DVertex p;
	double r, t;
	GetParameters(p, r, t);
	return t;
}

bool CVornicBasicShapeRoundedBox::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// From 13055 on, as the torus.
	if (archive.Version() < 13055 || !archive.OnBegin())
		return true;
	return archive.ReadWrite(m_depthRatio) && archive.ReadWrite(m_heightRatio) && archive.ReadWrite(m_cornerRatio);
}

void CVornicBasicShapeRoundedBox::Generate()
{
	if (m_object == nullptr)
		return;
	CVornicDocument* document = m_object->Document();
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(document, true);
	Attach(m_object, CVornicCreator::getInstace()->CreateUnitRoundedBox(m_depthRatio, m_heightRatio, m_cornerRatio, document, uv, 6));
	m_object->SetTextureCoordinatesTable(uv);
}

bool CVornicBasicShapeRoundedBox::SetParameters(CVornic3DVertex position, double width, double depth, double height, double cornerRadius)
{
	const double w = std::max(width, 1e-9);
	const double d = std::max(depth, 1e-9);
	const double h = std::max(height, 1e-9);
	const double c = std::min(0.495 * std::min({w, d, h}), std::max(cornerRadius, 0.0));
	const double dr = d / w;
	const double hr = h / w;
	const double cr = c / w;
	bool rebuilt = false;
	if (std::fabs(dr - m_depthRatio) > 1e-9 || std::fabs(hr - m_heightRatio) > 1e-9 || std::fabs(cr - m_cornerRatio) > 1e-9)
	{
		m_depthRatio = dr;
		m_heightRatio = hr;
		m_cornerRatio = cr;
		Generate();
		rebuilt = true;
	}
	SetObjectScaleAndTranslaion(CVornic3DVertex(w, w, w), position);
	return rebuilt;
}

void CVornicBasicShapeRoundedBox::GetParameters(CVornic3DVertex& position, double& width, double& depth, double& height, double& cornerRadius) const
{
	width = Scale(*this, position).X();
	depth = width * m_depthRatio;
	height = width * m_heightRatio;
	cornerRadius = width * m_cornerRatio;
}

bool CVornicBasicShapeRoundedBox::SetWidth(double v)
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return SetParameters(p, v, d, h, c);
}

bool CVornicBasicShapeRoundedBox::SetDepth(double v)
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return SetParameters(p, w, v, h, c);
}

bool CVornicBasicShapeRoundedBox::SetHeight(double v)
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return SetParameters(p, w, d, v, c);
}

bool CVornicBasicShapeRoundedBox::SetCornerRadius(double v)
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return SetParameters(p, w, d, h, v);
}

double CVornicBasicShapeRoundedBox::Width() const
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return w;
}

double CVornicBasicShapeRoundedBox::Depth() const
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return d;
}

double CVornicBasicShapeRoundedBox::Height() const
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return h;
}

double CVornicBasicShapeRoundedBox::CornerRadius() const
{
	CVornic3DVertex p;
	double w, d, h, c;
	GetParameters(p, w, d, h, c);
	return c;
}

} // namespace Vornic
