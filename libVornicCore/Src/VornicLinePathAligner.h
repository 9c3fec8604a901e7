#pragma once

#include "VornicMatrix.h"

#include <cstdint>
#include <vector>

namespace Vornic
{

class CVornicLinePath;

// Which vector of the master path fixes the follower's turn about the travel direction.
enum enumFollowerAlignmentMode : int32_t
{
	// The master's normal, matched with the follower's (0, 1, 0).
	eFollowerAlignmentMode_Normal = 0,
	// The master's centre-of-curvature vector, matched with the follower's (1, 0, 0).
	eFollowerAlignmentMode_CurvatureCenter = 1,
};

// Moves one line path (the follower, typically a profile) along another (the master): at a sample
// of the master the follower's normal is turned onto the master's tangent, optionally twisted,
// and its pivot is put on the master's point. Each alignment starts from the placement of the
// previous one, so samples are visited one at a time.
class CVornicLinePathAligner
{
public:
	// The sample parameters are the master path's tessellation parameters.
	CVornicLinePathAligner(CVornicLinePath* master, CVornicLinePath* follower);
	CVornicLinePathAligner(CVornicLinePath* master, CVornicLinePath* follower, const std::vector<double>& parameters);

	void Initialize(CVornicLinePath* master, CVornicLinePath* follower);

	void SetExtraZRotation(double radians) { m_extraZRotation = radians; }
	void SetApplyFollowerRotation(bool apply) { m_applyFollowerRotation = apply; }
	void SetFollowerAlignmentMode(enumFollowerAlignmentMode mode) { m_mode = mode; }
	void IgnoreNormalRotation(bool ignore) { m_normalRotationIgnored = ignore; }
	bool IsNormalRotationIgnored() const { return m_normalRotationIgnored; }
	CVornicLinePath* MasterPath() const { return m_master; }
	CVornicLinePath* FollowerPath() const { return m_follower; }
	uint64_t CurrentSampleIndex() const { return m_currentSample; }
	const std::vector<double>& SampleParameters() const { return m_parameters; }

	// Aligns at master parameter t, the parameter of sample index; the samples between the
	// current one and index are passed first (going back, the current one is aligned again).
	void AlignAt(double t, uint64_t index);
	// Nothing without sample parameters.
	void AlignAtBegin();
	void AlignAtEnd();

private:
	void AlignAtSample(double t, uint64_t index);
	CVornicMatrix calculate_second_rotation_angle(double t) const;

	CVornicLinePath* m_master = nullptr;
	CVornicLinePath* m_follower = nullptr;
	CVornicMatrix m_followerWorld;
	CVornicMatrix m_followerLocal;
	enumFollowerAlignmentMode m_mode = eFollowerAlignmentMode_Normal;
	bool m_applyFollowerRotation = true;
	double m_extraZRotation = 0.0;
	bool m_normalRotationIgnored = false;
	uint64_t m_currentSample = 0;
	std::vector<double> m_parameters;
};

} // namespace Vornic
