#pragma once

#include "VornicBasicPath.h"
#include "VornicPtr.h"

#include <utility>

namespace Vornic
{

// A chain of path descriptions traversed in order; each sub-path takes a share of the 0..1
// parameter proportional to its length. A closed composite wraps its parameter.
class CVornicBasicPathComposite : public CVornicBasicPath
{
public:
	// Deepest nesting of composites that an archive may hold.
	static constexpr int kMaxNesting = 64;

	CVornicBasicPathComposite();
	CVornicBasicPathComposite(const CVornicBasicPathComposite& other);
	CVornicBasicPathComposite& operator=(const CVornicBasicPathComposite& other);
	~CVornicBasicPathComposite() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	double Length() override;
	bool Valid() const override;
	unsigned int OverallPointsCount() const override;
	void SampleForTessellation(std::vector<double>& parameters) override;
	int Type() const override;
	CVornicBasicPath* CreateCopy() override;
	void PerformEvaluate(unsigned int count, bool computeNormals) override;

	// An empty handle and the composite itself are ignored.
	void PushSubPath(CVornicBasicPath* path);
	void InsertSubPath(CVornicBasicPath* path, int index);
	int RemoveSubPath(CVornicBasicPath* path);
	void InvalidatePathEvaluation();
	void NormalizePathDurations();

	size_t GetSubPathsCount() const { return m_subPaths.size(); }
	CVornicBasicPath* GetSubPathAt(size_t index) const;
	int GetSubPathIndex(const CVornicBasicPath* path) const;
	CVornicBasicPath* GetLatestPath() const;
	void ListSubPaths(std::vector<CVornicBasicPath*>& out) const;
	void ListPathsEndTimes(std::vector<double>& out) const;
	const std::vector<double>& Durations() const { return m_durations; }

	// (sub-path index, local raw parameter); (-1, 0) for an empty composite.
	std::pair<int, double> MapFromCompositeToSubPath(double u) const;
	double MapFromSubPathToComposite(int index, double s) const;

private:
	void Changed();

	std::vector<CVornicPtr<CVornicBasicPath>> m_subPaths;
	std::vector<double> m_durations;
	std::vector<double> m_endTimes;
};

} // namespace Vornic
