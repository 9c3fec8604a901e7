/*
 * Groups mesh vertices, normals or texels whose values are exactly equal, and supplies defaults
 * for meshes without lines. The three public grouping methods pass a value kind to one shared
 * routine, which reads the values through the virtual accessors, sorts the indices by value and
 * cuts the sorted order into groups. Two static helpers transform and normalise a point in place.
 */
#include "VornicBasicMesh.h"

#include "Vornic3DVertex.h"

#include <algorithm>
#include <array>

namespace Vornic
{

CVornicBasicGeometry::~CVornicBasicGeometry() = default;

CVornicBasicMesh::~CVornicBasicMesh() = default;

void CVornicBasicMesh::PushBackLine(int&, int&) {}

void CVornicBasicMesh::GetLineAt(int, int&, int&) {}

int CVornicBasicMesh::GetLinesCount()
{
	return 0;
}

void CVornicBasicMesh::ComputeIdenticalVerticesMap(std::vector<int>& map, std::vector<int>& firsts)
{
	ComputeIdenticalMap(eValueKind::Vertex, map, firsts);
}

void CVornicBasicMesh::ComputeIdenticalNormalsMap(std::vector<int>& map, std::vector<int>& firsts)
{
	// Without normals both vectors keep what the caller had in them, so an earlier result is not
	// cleared.
	if (NormalsExist())
		ComputeIdenticalMap(eValueKind::Normal, map, firsts);
}

void CVornicBasicMesh::ComputeIdenticalTexelsMap(std::vector<int>& map, std::vector<int>& firsts)
{
	if (TexelsExist())
		ComputeIdenticalMap(eValueKind::Texel, map, firsts);
}

// For x values 5, 2, 5 with equal y and z the sorted order is 1, 0, 2, which gives firsts {1, 0}
// and map {1, 0, 1}. Normals and texels are read at every vertex index, so a mesh that reports
// them needs one per vertex.
void CVornicBasicMesh::ComputeIdenticalMap(eValueKind kind, std::vector<int>& map, std::vector<int>& firsts)
{
	// A negative count is taken as zero, since it is cast to size_t below.
	const int n = GetVertexCount() > 0 ? GetVertexCount() : 0;
	map.assign(static_cast<size_t>(n), 0);
	firsts.clear();
	const int dims = kind == eValueKind::Texel ? 2 : 3;
	// Values are read once; comparisons then stay cheap.
	std::vector<std::array<float, 3>> values(static_cast<size_t>(n), std::array<float, 3>{0, 0, 0});
	for (int i = 0; i < n; ++i)
	{
		std::array<float, 3>& v = values[static_cast<size_t>(i)];
		if (kind == eValueKind::Vertex)
			GetVertexAt(i, v[0], v[1], v[2]);
		else if (kind == eValueKind::Normal)
			GetNormalAt(i, v[0], v[1], v[2]);
		else
			GetTexelAt(i, v[0], v[1]);
	}
	auto less = [&](int a, int b) {
		const std::array<float, 3>& va = values[static_cast<size_t>(a)];
		const std::array<float, 3>& vb = values[static_cast<size_t>(b)];
		for (int d = 0; d < dims; ++d)
		{
			if (va[d] < vb[d])
				return true;
			// The reverse test tells greater from equal. Only a tie moves on to the next
			// component, so (1, 2, 0) sorts before (1, 3, 0).
			if (vb[d] < va[d])
				return false;
		}
		return false;
	};
	auto equal = [&](int a, int b) {
		for (int d = 0; d < dims; ++d)
			if (!(values[static_cast<size_t>(a)][d] == values[static_cast<size_t>(b)][d]))
				return false;
		return true;
	};
	// Bottom-up stable merge sort: it only ever takes the right element when it is strictly
	// less, so it stays well defined with NaN coordinates.
	std::vector<int> order(static_cast<size_t>(n));
	for (int i = 0; i < n; ++i)
		order[static_cast<size_t>(i)] = i;
	std::vector<int> buffer(static_cast<size_t>(n));
	for (size_t width = 1; width < order.size(); width *= 2)
	{
		for (size_t lo = 0; lo < order.size(); lo += 2 * width)
		{
			// Both ends are clamped because the last run may be short or lack a partner. With 5
			// elements and width 2, the run at 4 has mid and hi at 5 and is just copied.
			const size_t mid = std::min(lo + width, order.size());
			const size_t hi = std::min(lo + 2 * width, order.size());
			size_t a = lo, b = mid, k = lo;
			while (a < mid && b < hi)
				buffer[k++] = less(order[b], order[a]) ? order[b++] : order[a++];
			while (a < mid)
				buffer[k++] = order[a++];
			while (b < hi)
				buffer[k++] = order[b++];
		}
		order.swap(buffer);
	}
	size_t i = 0;
	int group = 0;
	while (i < order.size())
	{
		// The sort is stable and started from ascending indices, so the head of a group is its
		// lowest index.
		const int head = order[i];
		firsts.push_back(head);
		map[static_cast<size_t>(head)] = group;
		size_t j = i + 1;
		// The scan starts after the head, so a value with NaN, unequal even to itself, still gets
		// a group.
		while (j < order.size() && equal(head, order[j]))
			map[static_cast<size_t>(order[j++])] = group;
		i = j;
		++group;
	}
}

void CVornicBasicMesh::Transform(float& x, float& y, float& z, const CVornicMatrix& m)
{
	// v takes all three inputs before any is overwritten, as x, y and z are also the outputs.
	CVornic3DVertex v(x, y, z);
	v.ModifyByTransform(m);
	x = static_cast<float>(v.X());
	y = static_cast<float>(v.Y());
	z = static_cast<float>(v.Z());
}

void CVornicBasicMesh::Normalize(float& x, float& y, float& z)
{
	CVornic3DVertex v(x, y, z);
	v.Normalize();
	x = static_cast<float>(v.X());
	y = static_cast<float>(v.Y());
	z = static_cast<float>(v.Z());
}

} // namespace Vornic
