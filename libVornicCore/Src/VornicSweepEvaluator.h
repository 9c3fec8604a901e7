#pragma once

#include <vector>

namespace Vornic
{

class CVornicBasicPath;
class CVornicBasicPathComposite;
class CVornicLinePath;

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
};

} // namespace Vornic
