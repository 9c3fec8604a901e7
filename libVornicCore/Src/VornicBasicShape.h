#pragma once

#include "Vornic3DVertex.h"
#include "VornicReferenced.h"

namespace Vornic
{

class CVornicBasicShapeObject;

enum enumShapeType : int
{
	eShapeType_BOX = 0,
	eShapeType_SPHERE = 1,
	eShapeType_CYLINDER = 2,
	eShapeType_PLANE = 3,
	eShapeType_TORUS = 4,
	eShapeType_CONE = 5,
	eShapeType_PYRAMID = 6,
	eShapeType_ROUNDED_BOX = 7,
};

// The description of a parametric shape. Sizes live in the related object's world scale and the
// position in its world translation; the geometry is always a unit primitive.
class CVornicBasicShape : public CVornicReferenced
{
public:
	CVornicBasicShape();
	CVornicBasicShape(const CVornicBasicShape& other);
	~CVornicBasicShape() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	// Rebuilds the related object's geometry.
	virtual void Generate() = 0;

	void SetRelatedObject(CVornicBasicShapeObject* object) { m_object = object; }
	CVornicBasicShapeObject* RelatedObject() const { return m_object; }
	void GetObjectScaleAndtranslation(CVornic3DVertex& scale, CVornic3DVertex& translation) const;
	void SetObjectScaleAndTranslaion(CVornic3DVertex scale, CVornic3DVertex translation);

protected:
	CVornicBasicShapeObject* m_object = nullptr;
};

class CVornicBasicShapeBox : public CVornicBasicShape
{
public:
	void Generate() override;
	void SetParameters(CVornic3DVertex position, double width, double depth, double height);
	void GetParameters(CVornic3DVertex& position, double& width, double& depth, double& height) const;
	void SetWidth(double v);
	void SetDepth(double v);
	void SetHeight(double v);
	double Width() const;
	double Depth() const;
	double Height() const;
};

class CVornicBasicShapePyramid : public CVornicBasicShapeBox
{
public:
	void Generate() override;
};

class CVornicBasicShapeSphere : public CVornicBasicShape
{
public:
	void Generate() override;
	void SetParameters(CVornic3DVertex position, double radius);
	void GetParameters(CVornic3DVertex& position, double& radius) const;
	void SetRaduis(double radius);
	double Raduis() const;
};

class CVornicBasicShapeCylinder : public CVornicBasicShape
{
public:
	void Generate() override;
	void SetParameters(CVornic3DVertex position, double radius, double height);
	void GetParameters(CVornic3DVertex& position, double& radius, double& height) const;
	void SetRaduis(double v);
	void SetHeight(double v);
	double Raduis() const;
	double Height() const;
};

class CVornicBasicShapeCone : public CVornicBasicShapeCylinder
{
public:
	void Generate() override;
	void SetRadius(double v) { SetRaduis(v); }
	double Radius() const { return Raduis(); }
};

class CVornicBasicShapePlane : public CVornicBasicShape
{
public:
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void Generate() override;
	void SetParameters(CVornic3DVertex position, double width, double depth);
	void GetParameters(CVornic3DVertex& position, double& width, double& depth) const;
	void SetWidth(double v);
	void SetDepth(double v);
	double getWidth() const;
	double getDepth() const;
};

class CVornicBasicShapeTorus : public CVornicBasicShape
{
public:
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void Generate() override;
	// Answers whether the geometry was rebuilt.
	bool SetParameters(CVornic3DVertex position, double radius, double tubeRadius);
	void GetParameters(CVornic3DVertex& position, double& radius, double& tubeRadius) const;
	bool SetRadius(double radius);
	bool SetTubeRadius(double tubeRadius);
	double Radius() const;
	double TubeRadius() const;
	double TubeRadiusRatio() const { return m_tubeRatio; }

private:
	double m_tubeRatio = 0.25;
};

class CVornicBasicShapeRoundedBox : public CVornicBasicShape
{
public:
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void Generate() override;
	bool SetParameters(CVornic3DVertex position, double width, double depth, double height, double cornerRadius);
	void GetParameters(CVornic3DVertex& position, double& width, double& depth, double& height, double& cornerRadius) const;
	bool SetWidth(double v);
	bool SetDepth(double v);
	bool SetHeight(double v);
	bool SetCornerRadius(double v);
	double Width() const;
	double Depth() const;
	double Height() const;
	double CornerRadius() const;

private:
	double m_depthRatio = 1.0;
	double m_heightRatio = 1.0;
	double m_cornerRatio = 0.1;
};

} // namespace Vornic
