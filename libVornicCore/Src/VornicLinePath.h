#pragma once

#include "VornicBasicPath.h"
#include "VornicBsplinePath.h"
#include "VornicPtr.h"
#include "VornicSceneNode.h"

namespace Vornic
{

class CVornicBSpline;

// The scene entity that puts one path description into the scene: the path of sweeps and
// extrusions and the profile they move.
class CVornicLinePath : public CVornicSceneNode
{
public:
	static CVornicLinePath* Create(CVornicDocument* document);
	static CVornicLinePath* CreateCircularPath(CVornicDocument* document);
	// A line path that takes the B-spline's place in the scene, its curve as a composite path.
	static CVornicLinePath* CreateFromBSpline(CVornicBSpline* bspline, CVornicDocument* document);

	CVornicLinePath();
	~CVornicLinePath() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	enumEntityType EntityType() const override { return eEntityType_LINE_PATH; }
	CVornicString EntityTypeName() override { return CVornicString(L"PATH"); }
	void MarkAsDeleted(bool deleted) override;
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mask) override;
	CVornicLinePath* CreateDirectCopy(CVornicDocument* document, bool unused) const;
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int flags);

	// Null and the path already held are ignored.
	void SetBasicPath(CVornicBasicPath* path);
	CVornicBasicPath* BasicPath() const { return m_path.get(); }
	bool IsCircular() const { return m_circular; }
	void SetAddingPointsMode(bool on) { m_addingPoints = on; }
	bool IsAddingPointsMode() const { return m_addingPoints; }
	void SetRemovingPointsMode(bool on) { m_removingPoints = on; }
	bool IsRemovingPointsMode() const { return m_removingPoints; }
	// Whether every tessellation sample lies within 1e-5 of the plane through three probes.
	bool IsPlanar();

private:
	CVornicPtr<CVornicBasicPath> m_path;
	bool m_circular = false;
	bool m_addingPoints = false;
	bool m_removingPoints = false;
};

// The older scene entity of a free-form curve: a node holding one B-spline path.
class CVornicBSpline : public CVornicSceneNode
{
public:
	static CVornicBSpline* Create(CVornicDocument* document);

	CVornicBSpline();
	~CVornicBSpline() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	enumEntityType EntityType() const override { return eEntityType_BSPLINE; }
	CVornicString EntityTypeName() override { return CVornicString(L"BSPLINE"); }
	void MarkAsDeleted(bool deleted) override;
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mask) override;
	CVornicSceneNode* CreateDirectCopy(CVornicDocument* document, bool unused) const;
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int flags);

	CVornicBsplinePath* BasicPath() const { return m_path.get(); }
	uint64_t ControlPointsCount() const;
	void ListControlPoints(std::vector<CVornicNormal>& out) const;
	const CVornicNormal* ControlPointAt(uint64_t index) const;
	bool IsClosed() const;

private:
	CVornicPtr<CVornicBsplinePath> m_path;
};

} // namespace Vornic
