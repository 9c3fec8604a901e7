#pragma once

#include "Vornic3DVertex.h"
#include "VornicDataMembersManager.h"
#include "VornicMatrix.h"
#include "VornicRect.h"

namespace Vornic
{

class CVornicTransform;

enum enumCameraType : int
{
	eCameraType_PERSPECTIVE = 0,
	eCameraType_PARALLEL = 1,
};

// The camera frame: eye position, viewing direction and up vector. The camera looks along its
// local -Z axis with +Y up.
class CVornicViewMatrix
{
public:
	CVornicViewMatrix();
	CVornicViewMatrix(const CVornicViewMatrix& other) = default;
	CVornicViewMatrix& operator=(const CVornicViewMatrix& other) = default;
	virtual ~CVornicViewMatrix();

	virtual bool WriteIntoArchive(CVornicArchiveBase* archive);
	virtual bool ReadFromArchive(CVornicArchiveBase* archive);

	CVornic3DVertex CamDir() const { return m_direction; }
	CVornic3DVertex CamUp() const { return m_up; }
	CVornic3DVertex Position() const { return m_position; }
	void SetDir(CVornic3DVertex direction);
	void SetDir(double x, double y, double z) { SetDir(CVornic3DVertex(x, y, z)); }
	void SetCamUp(CVornic3DVertex up);
	void SetCamUp(double x, double y, double z) { SetCamUp(CVornic3DVertex(x, y, z)); }
	void SetPosition(CVornic3DVertex position) { m_position = position; }
	void SetPosition(double x, double y, double z) { m_position = CVornic3DVertex(x, y, z); }

	CVornic3DVertex LookAt(double distance) const;
	void AsLookAt(CVornic3DVertex& eye, CVornic3DVertex& up, CVornic3DVertex& target, double distance) const;
	// World to camera.
	CVornicMatrix Matrix() const;
	CVornicMatrix ComputeLocalToWorld() const;
	void ComputeFromLocalToWorldMatrix(const CVornicMatrix& localToWorld);
	void ComputeFromLookAtValues(CVornic3DVertex position, CVornic3DVertex up, CVornic3DVertex target, bool keepUpPerpendicular);
	void ModifyCamUpToKeepItPerpendicularWithCamDir(CVornic3DVertex previousDirection);
	void ModifyByTransform(const CVornicMatrix& matrix);
	void ModifyByTransform(CVornicTransform* transform);
	void RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex direction, CVornic3DVertex up, double distance);
	// Roll is measured against the world's z axis, or its y axis for a camera looking along z.
	CVornic3DVertex ComputeReferenceAxisForRoll() const;
	// Radians: the turn of the up vector about the viewing direction away from the level up.
	double ComputeRollAngle() const;
	// Turns up about the viewing direction by the angle, from the level up unless relative.
	void SetCamUpFromRollAngle(double angle, bool relative);

	bool operator==(const CVornicViewMatrix& other) const;
	bool operator!=(const CVornicViewMatrix& other) const { return !(*this == other); }

private:
	CVornic3DVertex m_up{0, 1, 0};
	CVornic3DVertex m_position{0, 0, 1};
	CVornic3DVertex m_direction{0, 0, -1};
};

// The lens: projection kind, parallel window, aspect ratio, field of view and an optional
// explicit matrix handed in by a renderer. Every lens setter makes that matrix stale.
class CVornicProjectionMatrix : public CVornicDataMembersManager
{
public:
	CVornicProjectionMatrix();
	CVornicProjectionMatrix(const CVornicProjectionMatrix& other);
	CVornicProjectionMatrix& operator=(const CVornicProjectionMatrix& other);
	~CVornicProjectionMatrix() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool validate) override;

	enumCameraType CameraType() const { return m_type; }
	void SetCameraType(enumCameraType type);
	double AspectRatio() const { return m_aspectRatio; }
	void SetAspectRatio(double ratio);
	double FOV() const { return m_fov; }
	// Kept in [1, 179].
	void SetFOV(double fov);
	// The rectangle a parallel camera sees, in world units, centred on the view axis.
	CVornicRect ParallelCameraWindow() const { return m_window; }
	void SetParallelCameraWindow(const CVornicRect& window);

	CVornicMatrix Matrix() const { return m_matrix; }
	void SetMatrix(const CVornicMatrix& matrix);
	bool IsMatrixFormValid() const { return m_matrixForm; }
	// Makes the explicit matrix stale without touching the lens.
	void ClearMatrixForm() { m_matrixForm = false; }
	void SetIsAspectRatioFromViewer(bool fromViewer) { m_aspectFromViewer = fromViewer; }
	bool IsAspectRatioFromViewer() const { return m_aspectFromViewer; }
	double ComputeFocalLength(double filmSize) const;

	static double ClampFOV(double fov);

private:
	void Assign(const CVornicProjectionMatrix& other);

	enumCameraType m_type = eCameraType_PERSPECTIVE;
	CVornicRect m_window;
	double m_aspectRatio = 4.0 / 3.0;
	double m_fov = 45.0;
	bool m_matrixForm = false;
	CVornicMatrix m_matrix;
	bool m_aspectFromViewer = false;
};

} // namespace Vornic
