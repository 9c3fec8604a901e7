#pragma once

#include "Vornic3DObject.h"
#include "Vornic3DVertex.h"

#include <vector>

namespace Vornic
{

// A geometry decal: the caller places a quadrilateral (four corners with normals and a centre)
// on target objects; preparation turns it into a projection frame and a box, and generation
// copies the targets' triangles that meet the box into world space, clips them to the box and
// maps the image onto them with planar texture coordinates.
class CVornicDecalObject : public CVornic3DObject
{
public:
	static CVornicDecalObject* Create(CVornicDocument* document);

	CVornicDecalObject();
	~CVornicDecalObject() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	// Index 0: "Edit", the decal object itself.
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	enumEntityType EntityType() const override { return eEntityType_DECAL_OBJECT; }
	CVornicString EntityTypeName() override { return CVornicString(L"Decal"); }
	CVornicDecalObject* CreateDirectCopy(CVornicDocument* document, bool unused) const override;
	void SynchronizeWith(const CVornic3DObject* source) override;

	// Indices above 3 are ignored. Outside the local frame the position and normal are brought
	// into it with the inverse of the world matrix.
	virtual void SetCorner(CVornic3DVertex position, CVornic3DVertex normal, unsigned int index, bool notify, bool inLocalFrame);
	virtual void SetCenter(CVornic3DVertex position, CVornic3DVertex normal, bool notify, bool inLocalFrame);
	// Index 0..3: that corner; -1: the centre; anything else: (0, 0, 0).
	virtual CVornic3DVertex CornerPosition(int index, bool inWorld) const;
	virtual CVornic3DVertex CornerNormal(int index, bool inWorld) const;
	virtual double Scale() const { return m_scale; }
	virtual void SetScale(double scale) { m_scale = scale; }
	virtual double DepthFactor() const { return m_depthFactor; }
	virtual void SetDepthFactor(double factor) { m_depthFactor = factor; }
	// Width over height of the image; 0 or less sets no aspect constraint.
	virtual void SetImageAspectRatio(double ratio) { m_imageAspectRatio = ratio; }
	virtual void SetGenerationPlane(CVornic3DVertex first, CVornic3DVertex second);

	// Keeps the objects that are live, are not this decal and have a non-empty polygon table.
	void SetObjectsForDecal(const std::vector<CVornic3DObject*>& objects);
	std::vector<CVornic3DObject*> SelectedObjectsForDecalGeneration() const;
	void PrepareForGeneration();
	// Rebuilds the geometry from the targets; does nothing until prepared.
	void Regenerate();
	void Generate();

	double ImageAspectRatio() const { return m_imageAspectRatio; }
	bool IsPrepared() const { return m_prepared; }
	const CVornicNormal& Center() const { return m_center; }
	const CVornic3DVertex& FirstPlaneVector() const { return m_firstPlaneVector; }
	const CVornic3DVertex& SecondPlaneVector() const { return m_secondPlaneVector; }
	const CVornicNormal& ProjectionFrame() const { return m_frame; }
	const CVornic3DVertex& UAxis() const { return m_uAxis; }
	const CVornic3DVertex& VAxis() const { return m_vAxis; }
	double UExtent() const { return m_uExtent; }
	double VExtent() const { return m_vExtent; }
	double Depth() const { return m_depth; }
	const std::vector<CVornicID>& ObjectsForDecal() const { return m_objects; }

private:
	CVornicNormal m_center;
	CVornic3DVertex m_secondPlaneVector;
	CVornic3DVertex m_firstPlaneVector;
	double m_imageAspectRatio = 1.0;
	std::vector<CVornicID> m_objects;
	double m_scale = 1.0;
	bool m_prepared = false;
	CVornic3DVertex m_cornerPositions[4];
	CVornic3DVertex m_cornerNormals[4];
	double m_depthFactor = 1.0;
	CVornicNormal m_frame;
	CVornic3DVertex m_uAxis;
	CVornic3DVertex m_vAxis;
	double m_vExtent = 1.0;
	double m_uExtent = 1.0;
	double m_depth = 1.0;
};

} // namespace Vornic
