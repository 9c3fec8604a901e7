#pragma once

#include "VornicLinePathAligner.h"

#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicBasicPath;
class CVornicBasicPathComposite;
class CVornicLinePath;
class CVornicTransformNode;

// Cuts the path's increasing parameters into count consecutive pieces that share their
// boundaries, inserting the boundaries k / count that are missing.
void SplitTessellationIntervalsForObjects(const std::vector<double>& parameters, int count,
	std::vector<std::vector<double>>& pieces);
// The texture v coordinate of each tessellation parameter of the path, 0 to 1.
void SampleTextureIntervalsForPath(CVornicBasicPath* path, std::vector<double>& out);
void SampleTextureIntervalsForCompositePath(CVornicBasicPathComposite* composite, std::vector<double>& out);

// Sweeps profiles along paths into textured meshes.
class CVornicSweepEvaluator
{
public:
	// Whether the path's normals keep one side and stay away from its tangent, so that they can
	// orient a profile.
	static bool IsConsistentNormal(CVornicLinePath* path);

	// Moves the profile along the path and builds the traced surface as count 3D objects under
	// the node, with caps on closed planar profiles along open paths (when the installed
	// evaluator supplies them). False, with nothing created, for a count of 0 or less, a null
	// node or paths that are not composite.
	static bool EvaluateSweep(CVornicTransformNode* node, CVornicLinePath* path, CVornicLinePath* profile,
		bool applyFollowerRotation, enumFollowerAlignmentMode mode, double extraZRotation, int count);
	// Sweeps the profile along its own normal over the distance, from the centre of its box.
	static bool EvaluateExtrude(CVornicTransformNode* node, CVornicLinePath* profile, double distance);
};

// The line path's subtree copied into the temporary document with a copy of its local
// transform, marked deleted.
CVornicLinePath* CreateLinePathCopy(CVornicLinePath* path);
void PerformCappingBegin(CVornicTransformNode* node, CVornicLinePathAligner& aligner, bool flipped);
void PerformCappingEnd(CVornicTransformNode* node, CVornicLinePathAligner& aligner, bool flipped);
// Swaps the first two corners of every polygon.
void invert_clockwiseness(CVornic3DObject* object);
// Plane-projected texture coordinates over the object's own box.
void GenerateCapTextureCoordinates(CVornic3DObject* object);
// Tells the message bus which swept object precedes and follows each one.
void AssignAttributesToSweepObjects(const std::vector<CVornic3DObject*>& objects);

} // namespace Vornic
