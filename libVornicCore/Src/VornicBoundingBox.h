#pragma once

#include "Vornic3DVertex.h"

#include <vector>

namespace Vornic
{

class CVornicBasicAnnotation;
class CVornicBasicPath;
class CVornicCamera;
class CVornicGeometry;
class CVornicLoops;
class CVornicMatrix;
class CVornicTextureCoordinatesTable;
class CVornicTransform;

// An axis-aligned box that keeps its eight corners, so that transforms act on the true corners.
// The valid flag is the owner's statement that the box holds something.
class CVornicBoundingBox : public CVornicArchivable
{
public:
	static constexpr double kEmpty = 1.79769313e308;

	CVornicBoundingBox();
	CVornicBoundingBox(CVornic3DVertex min, CVornic3DVertex max);
	CVornicBoundingBox(const CVornicBoundingBox& other);
	CVornicBoundingBox& operator=(const CVornicBoundingBox& other);
	~CVornicBoundingBox() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	bool IsValid() const { return m_valid; }
	void MarkAsValid(bool valid);
	const CVornic3DVertex& Min() const { return m_min; }
	const CVornic3DVertex& Max() const { return m_max; }
	void SetMin(const CVornic3DVertex& min) { m_min = min; }
	void SetMax(const CVornic3DVertex& max) { m_max = max; }
	const CVornic3DVertex& Corner(int k) const { return m_corners[k]; }
	void RecomputeCorners();
	void RecomputeMinAndMax();
	void ListCorners(std::vector<CVornic3DVertex>& out) const;
	bool operator==(const CVornicBoundingBox& other) const;

	void Include(const CVornicBoundingBox& box);
	void Include(const CVornic3DVertex& point);
	void Include(CVornicGeometry* geometry);
	void Include(CVornicLoops* loops);
	void Include(CVornicTextureCoordinatesTable* table, std::vector<unsigned long>* indices);
	// The camera's position.
	void Include(CVornicCamera* camera);
	// Every definition point of the annotation.
	void Include(CVornicBasicAnnotation* annotation);
	// Takes the path's bounds in place of what the box held (it does not merge).
	void Include(CVornicBasicPath* path);

	CVornic3DVertex Center() const;
	double Radius() const;
	double LongestDimensionLength() const;
	bool Contains(CVornic3DVertex p) const;
	bool IntersectLine(CVornic3DVertex a, CVornic3DVertex b, CVornic3DVertex* first, CVornic3DVertex* second) const;
	void PlaneNormal(CVornic3DVertex* normal, CVornic3DVertex* longest) const;
	double AspectRatio(CVornic3DVertex u, CVornic3DVertex v) const;

	void ModifyByTransform(const CVornicMatrix& matrix);
	void ModifyByTransform(CVornicTransform* transform);
	static void ModifyByTransform(std::vector<CVornicBoundingBox>& boxes, CVornicTransform* transform, unsigned long first);
	void ModifyToHaveAspectRatio(double ratio, CVornic3DVertex u, CVornic3DVertex v);
	void FixZeroWidth();

private:
	void Grow(double x, double y, double z);

	bool m_valid = false;
	CVornic3DVertex m_min;
	CVornic3DVertex m_max;
	CVornic3DVertex m_corners[8];
};

} // namespace Vornic
