#pragma once

#include "VornicBasicCamera.h"
#include "VornicLightBakeData.h"
#include "VornicPtr.h"
#include "VornicSceneNode.h"

namespace Vornic
{

class CVornicPlane;

class CVornicBasicSceneState;

// The scene node that places a camera. Its frame follows from the node's world placement; the
// node stores the lens, target distance, depth of field, a VR flag, a 360 image payload and
// optionally a scene state of its own.
class CVornicCamera : public CVornicSceneNode
{
public:
	CVornicCamera();
	~CVornicCamera() override;

	// Placed at the default frame and made its document's active camera.
	static CVornicCamera* Create(CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_CAMERA; }
	CVornicString EntityTypeName() override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool validate) override;
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int flags) override;
	CVornicCamera* CreateDirectCopy(CVornicDocument* document, bool) const;

	CVornicViewMatrix ViewMatrix() const;
	CVornicProjectionMatrix ProjectionMatrix() const { return m_projection; }
	void SetProjectionMatrix(const CVornicProjectionMatrix& projection) { m_projection = projection; }
	double DistanceFromTarget() const { return m_targetDistance; }
	enumCameraType CameraType() const { return m_projection.CameraType(); }
	void SetCameraType(enumCameraType type) { m_projection.SetCameraType(type); }
	double AspectRatio() const { return m_projection.AspectRatio(); }
	void SetAspectRatio(double ratio) { m_projection.SetAspectRatio(ratio); }
	double FOV() const { return m_projection.FOV(); }
	void SetFOV(double fov) { m_projection.SetFOV(fov); }
	CVornicRect ParallelCameraWindow() const { return m_projection.ParallelCameraWindow(); }
	void SetParallelCameraWindow(const CVornicRect& window) { m_projection.SetParallelCameraWindow(window); }
	CVornic3DVertex Position() const;
	CVornic3DVertex CamDir() const;
	CVornic3DVertex CamUp() const;
	CVornic3DVertex LookAt() const;
	double ComputeFocalLength(double filmSize) const { return m_projection.ComputeFocalLength(filmSize); }

	void SetDOF(bool enabled, double distance, double fieldStop);
	bool DOFEnabled() const { return m_dofEnabled; }
	double DOFDistance() const { return m_dofDistance; }
	double DOFFieldStop() const { return m_dofFieldStop; }
	bool IsVRCamera() const { return m_vrCamera; }
	void SetVRCameraFlag(bool vr) { m_vrCamera = vr; }
	void Set360Data(CVornicPtr<CVornic360ImageData> data) { m_360 = data; }
	CVornicPtr<CVornic360ImageData> Get360Data() const { return m_360; }

	CVornicBasicCamera ComputeBasicCamera() const;
	// The point where the view ray through (x, y) in normalised device coordinates (-1..1) meets
	// the plane; false when the ray runs along it. The renderer's explicit projection is used
	// when it is current, else one made from the field of view and aspect or the parallel window.
	bool ProjectScreenPointOnto3DScene(CVornic3DVertex& point, double x, double y, const CVornicPlane& plane);
	void LoadBasicCamera(const CVornicBasicCamera& camera, bool withProjection);
	void LoadViewMatrix(const CVornicViewMatrix& view, double targetDistance);
	void ReComputeParallelWindowFromPerspectiveValues();
	void ConvertPerspectiveToParallel();
	void ConvertParallelToPerspective(double fov);
	void RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex direction, CVornic3DVertex up);
	// Moves the camera so that the box, placed in the world by matrix, fills the view (the basic
	// camera's fit, loaded back with the lens); an empty or single-point box changes nothing.
	void ZoomToFit(CVornicBoundingBox box, CVornicMatrix matrix);
	// The boxes of the paths, of the path's end node or of the document, built as the basic camera
	// builds them while this camera is hidden, so that its own marker is left out. An empty path
	// does nothing; a null document fits nothing.
	void ZoomToFit(const std::vector<CVornicNodePath>& paths);
	void ZoomToFit(CVornicNodePath path);
	void ZoomToFit(CVornicDocument* document, CVornicMatrix* matrix);
	void ShowTopView();
	void ShowBottomView();
	void ShowLeftView();
	void ShowRightView();
	void ShowFrontView();
	void ShowBackView();
	void ShowIsometricView();

	bool HasSceneState() const { return m_sceneState != nullptr; }
	void ComputeBasicSceneState(CVornicBasicSceneState& state) const;
	void SetSceneState(CVornicBasicSceneState& state);

private:
	double m_targetDistance = 1.0;
	CVornicProjectionMatrix m_projection;
	bool m_dofEnabled = false;
	double m_dofDistance = 5.0;
	double m_dofFieldStop = 0.0;
	bool m_vrCamera = false;
	CVornicPtr<CVornic360ImageData> m_360;
	CVornicBasicSceneState* m_sceneState = nullptr;
};

} // namespace Vornic
