#pragma once

#include "VornicBoundingBox.h"
#include "VornicReferenced.h"
#include "VornicString.h"
#include "VornicViewMatrix.h"

#include <vector>

namespace Vornic
{

class CVornicDictionary;
class CVornicDocument;
class CVornicNodePath;
class CVornicTransform;

// A free-standing camera description: frame, lens, distance to the point looked at and depth of
// field. The target is always position + direction * target distance.
class CVornicBasicCamera : public CVornicReferenced
{
public:
	CVornicBasicCamera();
	CVornicBasicCamera(const CVornicMatrix& localToWorld, double targetDistance, const CVornicProjectionMatrix* projection);
	CVornicBasicCamera(const CVornicBasicCamera& other);
	CVornicBasicCamera& operator=(const CVornicBasicCamera& other);
	~CVornicBasicCamera() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	CVornicViewMatrix ViewMatrix() const { return m_view; }
	void SetViewMatrix(const CVornicViewMatrix& view) { m_view = view; }
	CVornicProjectionMatrix ProjectionMatrix() const { return m_projection; }
	CVornicProjectionMatrix& ProjectionReference() { return m_projection; }
	CVornic3DVertex CamDir() const { return m_view.CamDir(); }
	CVornic3DVertex CamUp() const { return m_view.CamUp(); }
	CVornic3DVertex Position() const { return m_view.Position(); }
	void SetDir(CVornic3DVertex direction) { m_view.SetDir(direction); }
	void SetDir(double x, double y, double z) { m_view.SetDir(x, y, z); }
	void SetCamUp(CVornic3DVertex up) { m_view.SetCamUp(up); }
	void SetCamUp(double x, double y, double z) { m_view.SetCamUp(x, y, z); }
	void SetPosition(CVornic3DVertex position) { m_view.SetPosition(position); }
	void SetPosition(double x, double y, double z) { m_view.SetPosition(x, y, z); }
	CVornic3DVertex LookAt() const { return m_view.LookAt(m_targetDistance); }
	double DistanceFromTarget() const { return m_targetDistance; }
	void SetDistanceToTarget(double distance) { m_targetDistance = distance; }
	void SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex target, CVornic3DVertex position, bool keepUpPerpendicular);
	void SetLookAtAndPositionFromDir(CVornic3DVertex direction, CVornic3DVertex position, double targetDistance);
	CVornicMatrix ComputeLocalToWorld() const { return m_view.ComputeLocalToWorld(); }
	void RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex direction, CVornic3DVertex up);
	double ComputeRollAngle() const { return m_view.ComputeRollAngle(); }
	void SetCamUpFromRollAngle(double angle, bool relative) { m_view.SetCamUpFromRollAngle(angle, relative); }

	enumCameraType CameraType() const { return m_projection.CameraType(); }
	void SetCameraType(enumCameraType type) { m_projection.SetCameraType(type); }
	double AspectRatio() const { return m_projection.AspectRatio(); }
	void SetAspectRatio(double ratio) { m_projection.SetAspectRatio(ratio); }
	double FOV() const { return m_projection.FOV(); }
	void SetFOV(double fov) { m_projection.SetFOV(fov); }
	CVornicRect ParallelCameraWindow() const { return m_projection.ParallelCameraWindow(); }
	void SetParallelCameraWindow(const CVornicRect& window) { m_projection.SetParallelCameraWindow(window); }
	// Left -width/2, right width/2, top height/2, bottom -height/2.
	void SetParallelCameraWindow(double width, double height);
	double ComputeFocalLength(double filmSize) const { return m_projection.ComputeFocalLength(filmSize); }

	void SetDOF(bool enabled, double distance, double fStop);
	bool DOFIsEnabled() const { return m_dofEnabled; }
	double DOF() const { return m_dofDistance; }
	double DOFFStop() const { return m_dofFStop; }

	void ReComputeParallelWindowFromPerspectiveValues();
	void ConvertPerspectiveToParallel();
	// Returns the new target distance.
	double ConvertParallelToPerspective(double fov);
	void ModifyByTransform(const CVornicMatrix& matrix);
	// Nothing for a null or identity transform.
	void ModifyByTransform(CVornicTransform* transform);

	// Sets the camera from a text dictionary keyed "camera" (any letter case) whose entries name
	// its lens, frame, target and depth of field; answers the entry "name" (empty, and nothing
	// changed, for another key). active receives the entry "active" (false without one).
	CVornicString LoadFromDictionary(CVornicDictionary& dictionary, bool& active);

	// Standard views of a box. An unusable box is replaced by the unit cube.
	static CVornicBasicCamera CreatePerspectiveView(CVornicBoundingBox box);
	// Looks along direction at the box centre (target distance |direction|) and zooms to fit.
	static CVornicBasicCamera CreateStandardView(CVornicBoundingBox box, CVornic3DVertex direction, CVornic3DVertex up, bool perspective,
		double aspectRatio, double fov);
	static CVornicBasicCamera CreateTopView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis, CVornic3DVertex sideAxis,
		double aspectRatio, double fov);
	static CVornicBasicCamera CreateBottomView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis, CVornic3DVertex sideAxis,
		double aspectRatio, double fov);
	static CVornicBasicCamera CreateLeftView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis, CVornic3DVertex sideAxis,
		double aspectRatio, double fov);
	static CVornicBasicCamera CreateRightView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis, CVornic3DVertex sideAxis,
		double aspectRatio, double fov);
	static CVornicBasicCamera CreateFrontView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis, CVornic3DVertex sideAxis,
		double aspectRatio, double fov);
	static CVornicBasicCamera CreateBackView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis, CVornic3DVertex sideAxis,
		double aspectRatio, double fov);
	static CVornicBasicCamera CreateIsoView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis, CVornic3DVertex sideAxis,
		double aspectRatio, double fov);
	// A parallel view from above (+Z) with no zoom.
	static CVornicBasicCamera CreateBestView(CVornicBoundingBox box);

	// Moves the camera (never turning it) so that the box, placed in the world by matrix, fills
	// the view. An empty or single-point box changes nothing.
	void ZoomToFit(CVornicBoundingBox box, CVornicMatrix matrix);
	void ZoomToApproximatlyFit(CVornicBoundingBox box, CVornicMatrix matrix);
	// Uses the renderer's explicit projection matrix.
	void ZoomPerspectiveCameraToFit(CVornicBoundingBox box, CVornicMatrix matrix);
	void ZoomParallelCameraToFit(CVornicBoundingBox box, CVornicMatrix matrix);
	void ZoomToFit(std::vector<CVornicNodePath>& paths);
	void ZoomToApproximatlyFit(std::vector<CVornicNodePath>& paths);
	void ZoomToFit(CVornicNodePath path);
	// Null matrix: the identity. A null document changes nothing.
	void ZoomToFit(CVornicDocument* document, CVornicMatrix* matrix);
	// A parallel camera whose eye lies inside the box's sphere backs off by the sphere's diameter.
	void FixParallelCameraPosition(CVornicBoundingBox box);

private:
	CVornicViewMatrix m_view;
	CVornicProjectionMatrix m_projection;
	double m_targetDistance = 1.0;
	bool m_dofEnabled = false;
	double m_dofDistance = 5.0;
	double m_dofFStop = 1.4;
};

} // namespace Vornic
