#include "VornicMeshDecimator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VornicMeshDecimation
{

int MeshDecimator::m_texinterpmethod = 0;

// ---- small int lists ----

SmallIntArray::SmallIntArray(const SmallIntArray& other)
{
	*this = other;
}

SmallIntArray& SmallIntArray::operator=(const SmallIntArray& other)
{
	if (this == &other)
		return *this;
	delete[] m_spill;
	m_spill = nullptr;
	m_capacity = kInPlace;
	if (other.m_spill != nullptr)
	{
		m_spill = new int[static_cast<size_t>(other.m_capacity)];
		m_capacity = other.m_capacity;
	}
	m_size = other.m_size;
	std::copy(other.Data(), other.Data() + other.m_size, Data());
	return *this;
}

void SmallIntArray::Grow()
{
	int* grown = new int[static_cast<size_t>(m_capacity) * 2];
	std::copy(Data(), Data() + m_size, grown);
	delete[] m_spill;
	m_spill = grown;
	m_capacity *= 2;
}

void SmallIntArray::Clear()
{
	delete[] m_spill;
	m_spill = nullptr;
	m_capacity = kInPlace;
	m_size = 0;
}

// ---- vector helpers ----

namespace
{
Vec3<float> Sub(const Vec3<float>& a, const Vec3<float>& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3<float> Cross(const Vec3<float>& a, const Vec3<float>& b)
{
	return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3<float>& a, const Vec3<float>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Vec3<float>& a) { return std::sqrt(Dot(a, a)); }
// Divides by the length; a zero vector is divided by 1.
Vec3<float> Unit(const Vec3<float>& a)
{
	float length = Length(a);
	if (length == 0.0f)
		length = 1.0f;
	return {a.x / length, a.y / length, a.z / length};
}

// Adds weight times the quadric of the plane n.p + d = 0.
void AddPlane(float* q, const Vec3<float>& n, float d, float weight)
{
	q[0] += weight * n.x * n.x;
	q[1] += weight * n.x * n.y;
	q[2] += weight * n.x * n.z;
	q[3] += weight * n.x * d;
	q[4] += weight * n.y * n.y;
	q[5] += weight * n.y * n.z;
	q[6] += weight * n.y * d;
	q[7] += weight * n.z * n.z;
	q[8] += weight * n.z * d;
	q[9] += weight * d * d;
}

// Adds weight times the quadric of the plane through the triangle with unit normal n to each of
// its corners' quadrics, as AddPlane would: the products that do not depend on the corner are
// made once.
void AddTrianglePlane(MDQuadric* quadrics, const Vec3<float>* positions, const Vec3<int>& t, const Vec3<float>& n, float weight)
{
	const float wx = weight * n.x, wy = weight * n.y, wz = weight * n.z;
	const float xx = wx * n.x, xy = wx * n.y, xz = wx * n.z, yy = wy * n.y, yz = wy * n.z, zz = wz * n.z;
	for (const int v : {t.x, t.y, t.z})
	{
		const float d = -Dot(positions[v], n);
		float* q = quadrics[v].data();
#if defined(__SSE2__)
		// One add per entry, as in AddPlane; the last two entries stay zero.
		_mm_store_ps(q, _mm_add_ps(_mm_load_ps(q), _mm_setr_ps(xx, xy, xz, wx * d)));
		_mm_store_ps(q + 4, _mm_add_ps(_mm_load_ps(q + 4), _mm_setr_ps(yy, yz, wy * d, zz)));
		_mm_store_ps(q + 8, _mm_add_ps(_mm_load_ps(q + 8), _mm_setr_ps(wz * d, weight * d * d, 0.0f, 0.0f)));
#else
		q[0] += xx;
		q[1] += xy;
		q[2] += xz;
		q[3] += wx * d;
		q[4] += yy;
		q[5] += yz;
		q[6] += wy * d;
		q[7] += zz;
		q[8] += wz * d;
		q[9] += weight * d * d;
#endif
	}
}

// Whether the unit normals of two triangle normals point apart: Dot(Unit(before), Unit(after)) < 0
// in single precision. When the normals are of ordinary size and the cosine between them is clearly
// away from zero, its sign in double precision is the answer (the single-precision result is within
// 1e-6 of the cosine); otherwise the single-precision expression decides.
bool TurnsOver(const Vec3<float>& before, const Vec3<float>& after)
{
	const double bx = before.x, by = before.y, bz = before.z;
	const double ax = after.x, ay = after.y, az = after.z;
	const double nb = bx * bx + by * by + bz * bz;
	const double na = ax * ax + ay * ay + az * az;
	const double d = bx * ax + by * ay + bz * az;
	if (nb > 1e-30 && nb < 1e36 && na > 1e-30 && na < 1e36 && d * d > 1e-10 * nb * na)
		return d < 0.0;
	return Dot(Unit(before), Unit(after)) < 0.0f;
}

// The sum of two quadrics in single precision, widened to double.
inline __attribute__((always_inline)) void SumQuadrics(const MDQuadric& a, const MDQuadric& b, double* out)
{
#if defined(__SSE2__)
	for (int i = 0; i < 12; i += 4)
	{
		const __m128 sum = _mm_add_ps(_mm_load_ps(a.data() + i), _mm_load_ps(b.data() + i));
		_mm_store_pd(out + i, _mm_cvtps_pd(sum));
		_mm_store_pd(out + i + 2, _mm_cvtps_pd(_mm_movehl_ps(sum, sum)));
	}
#else
	for (size_t i = 0; i < 12; ++i)
		out[i] = double(a[i] + b[i]);
#endif
}

void AddQuadric(MDQuadric& to, const MDQuadric& from)
{
#if defined(__SSE2__)
	for (int i = 0; i < 12; i += 4)
		_mm_store_ps(to.data() + i, _mm_add_ps(_mm_load_ps(to.data() + i), _mm_load_ps(from.data() + i)));
#else
	for (size_t i = 0; i < 12; ++i)
		to[i] += from[i];
#endif
}

// The first corner of triangle t at which vertex v sits, or -1; worked out by arithmetic, as
// which corner it is cannot be foretold.
int CornerOf(const Vec3<int>& t, int v)
{
	const int atX = int(t.x == v), atY = int(t.y == v), atZ = int(t.z == v);
	const int fromZ = 3 * atZ - 1;
	const int fromY = atY + (1 - atY) * fromZ;
	return (1 - atX) * fromY;
}

// v where mask is all ones, else keep.
int Pick(int mask, int v, int keep)
{
	return (v & mask) | (keep & ~mask);
}
} // namespace

// ---- the decimator ----

MeshDecimator::MeshDecimator() = default;

MeshDecimator::~MeshDecimator()
{
	ReleaseMemory();
}

void MeshDecimator::ReleaseMemory()
{
	m_triangleLive.clear();
	m_triangleLive.shrink_to_fit();
	std::vector<MDVertex>().swap(m_vertices);
	std::vector<char>().swap(m_vertexLive);
	std::vector<MDQuadric>().swap(m_quadrics);
	std::vector<MDEdge>().swap(m_edges);
	std::vector<MDCollapse>().swap(m_collapses);
	std::vector<Vec3<float>>().swap(m_collapseNormals);
	std::vector<Vec2<float>>().swap(m_collapseTexCoords);
	m_heap.Release();
	std::vector<int>().swap(m_slots);
	std::vector<unsigned int>().swap(m_checkedAt);
	std::vector<unsigned int>().swap(m_changedAt);
	std::vector<char>().swap(m_mayHaveParked);
	std::vector<MDMark>().swap(m_marks);
	std::vector<int>().swap(m_runStarts);
	m_stamp = 0;
	m_positions = nullptr;
	m_nVertices = 0;
	m_normals = nullptr;
	m_texCoords = nullptr;
	m_triangles = nullptr;
	m_nTriangles = 0;
	m_nVerticesLive = 0;
	m_nTrianglesLive = 0;
	m_nEdgesLive = 0;
}

void MeshDecimator::Initialize(unsigned long nVertices, unsigned long nTriangles, Vec3<float>* positions, Vec3<int>* triangles,
	Vec3<float>* normals, Vec2<float>* texCoords)
{
	m_positions = positions;
	m_nVertices = positions != nullptr ? nVertices : 0;
	m_normals = normals;
	m_texCoords = texCoords;
	m_triangles = triangles;
	m_nTriangles = triangles != nullptr ? nTriangles : 0;
	m_nVerticesLive = m_nVertices;
	m_nTrianglesLive = m_nTriangles;
	m_nEdgesLive = 0;
	m_triangleLive.assign(m_nTriangles, 0);
	m_edges.clear();
	m_edges.reserve(m_nTriangles * 3);
	m_heap.Clear();
	m_vertices.clear();
	m_vertices.resize(m_nVertices);
	m_vertexLive.assign(m_nVertices, 1);
	m_quadrics.clear(); // made by InitializeQEM
	m_marks.assign(m_nVertices, MDMark{});
	m_runStarts.assign(m_nVertices, 0);
	m_stamp = 0;
	m_repeatedCorners = false;
	m_listsAsBuilt = true;

	// While the edges are made, each vertex's neighbours are kept in its own run of one array, in
	// the order of its edge list, so that finding an edge reads neither the edges nor the lists.
	// A vertex has at most two neighbours per corner it is.
	std::vector<int>& runStart = m_runStarts;
	// The block has three entries more, so that four neighbours can be loaded at a time at any place
	// of a run without reaching past its end. The comparison masks out the entries past a run's
	// end, so the block is not cleared first.
	std::unique_ptr<int[]> neighbours;
	{
		std::fill(runStart.begin(), runStart.end(), 0);
		for (unsigned long t = 0; t < m_nTriangles; ++t)
			for (int k = 0; k < 3; ++k)
			{
				const int c = m_triangles[t][k];
				if (c >= 0 && static_cast<unsigned long>(c) < m_nVertices)
					runStart[static_cast<size_t>(c)] += 2;
			}
		int total = 0;
		for (int& start : runStart)
		{
			const int size = start;
			start = total;
			total += size;
		}
		neighbours = std::make_unique_for_overwrite<int[]>(static_cast<size_t>(total) + 3);
	}
	const auto findEdge = [this, &runStart, &neighbours](int a, int b) {
		const SmallIntArray& edges = m_vertices[static_cast<size_t>(a)].edges;
		const int* run = neighbours.get() + runStart[static_cast<size_t>(a)];
		const int size = edges.Size();
#if defined(__SSE2__)
		const __m128i key = _mm_set1_epi32(b);
		for (int i = 0; i < size; i += 4)
		{
			const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + i));
			unsigned int hits = static_cast<unsigned int>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, key))));
			if (size - i < 4)
				hits &= (1u << (size - i)) - 1u; // entries past the run belong to no edge of a
			if (hits != 0)
				return edges[i + __builtin_ctz(hits)];
		}
		return -1;
#else
		int found = -1;
		for (int i = size - 1; i >= 0; --i)
			found = run[i] == b ? i : found;
		return found < 0 ? -1 : edges[found];
#endif
	};

	for (unsigned long t = 0; t < m_nTriangles; ++t)
	{
		m_triangleLive[t] = 1;
		const Vec3<int>& tri = m_triangles[t];
		// Triangles naming vertices that do not exist take no part.
		bool valid = true;
		for (int k = 0; k < 3; ++k)
			valid = valid && tri[k] >= 0 && static_cast<unsigned long>(tri[k]) < m_nVertices;
		if (!valid)
		{
			m_triangleLive[t] = 0;
			--m_nTrianglesLive;
			continue;
		}
		const bool repeated = tri.x == tri.y || tri.y == tri.z || tri.x == tri.z;
		m_repeatedCorners = m_repeatedCorners || repeated;
		for (int k = 0; k < 3; ++k)
		{
			const int a = tri[k];
			const int b = tri[(k + 1) % 3];
			// A new triangle is in no list yet, unless it names a vertex twice.
			if (repeated)
				m_vertices[static_cast<size_t>(a)].triangles.Insert(static_cast<int>(t));
			else
				m_vertices[static_cast<size_t>(a)].triangles.Append(static_cast<int>(t));
			if (a == b)
				continue; // never an edge from a vertex to itself
			const int e = findEdge(a, b);
			if (e < 0)
			{
				MDEdge edge;
				edge.first = a;
				edge.second = b;
				m_edges.push_back(edge);
				const int index = static_cast<int>(m_edges.size() - 1);
				SmallIntArray& edgesA = m_vertices[static_cast<size_t>(a)].edges;
				SmallIntArray& edgesB = m_vertices[static_cast<size_t>(b)].edges;
				neighbours[static_cast<size_t>(runStart[static_cast<size_t>(a)] + edgesA.Size())] = b;
				neighbours[static_cast<size_t>(runStart[static_cast<size_t>(b)] + edgesB.Size())] = a;
				edgesA.Append(index);
				edgesB.Append(index);
				++m_nEdgesLive;
			}
			else
				m_edges[static_cast<size_t>(e)].boundary = false;
		}
	}
}

namespace
{
unsigned int NextStamp(unsigned int& stamp, std::vector<MDMark>& marks)
{
	if (++stamp == 0)
	{
		for (MDMark& mark : marks)
			mark.stamp = 0;
		stamp = 1;
	}
	return stamp;
}

// v is one of the ends: the other is what the exclusive or of all three leaves, without a branch.
int OtherEnd(const MDEdge& e, int v)
{
	return e.first ^ e.second ^ v;
}
} // namespace

int MeshDecimator::GetEdge(int a, int b) const
{
	const SmallIntArray& edges = m_vertices[static_cast<size_t>(a)].edges;
	const int* list = edges.Data();
	for (int i = 0; i < edges.Size(); ++i)
	{
		const MDEdge& e = m_edges[static_cast<size_t>(list[i])];
		if ((e.first == a && e.second == b) || (e.first == b && e.second == a))
			return list[i];
	}
	return -1;
}

int MeshDecimator::GetTriangle(int a, int b, int c) const
{
	if (a == b || b == c || a == c)
		return 0;
	const SmallIntArray& triangles = m_vertices[static_cast<size_t>(a)].triangles;
	const int* list = triangles.Data();
	for (int i = 0; i < triangles.Size(); ++i)
	{
		const Vec3<int>& t = m_triangles[list[i]];
		// Whole expressions: one branch per triangle instead of one per corner compared.
		const bool hasA = (t.x == a) | (t.y == a) | (t.z == a);
		const bool hasB = (t.x == b) | (t.y == b) | (t.z == b);
		const bool hasC = (t.x == c) | (t.y == c) | (t.z == c);
		if (hasA & hasB & hasC)
			return list[i];
	}
	return -1;
}

// A vertex's triangle list holds every live triangle that has the vertex as a corner, and no other,
// so the triangles two vertices share are the triangles of one list that have the other as a corner.
int MeshDecimator::IsBoundaryEdge(int a, int b) const
{
	const SmallIntArray& ta = m_vertices[static_cast<size_t>(a)].triangles;
	const int* list = ta.Data();
	int shared = -1;
	int count = 0;
	for (int i = 0; i < ta.Size(); ++i)
		if (CornerOf(m_triangles[list[i]], b) >= 0)
		{
			shared = list[i];
			if (++count > 1)
				return -1;
		}
	return count == 1 ? shared : -1;
}

bool MeshDecimator::IsBoundaryVertex(int v) const
{
	return HasBoundaryEdge(v);
}

// Counts, for every vertex that shares a triangle with v, the triangles they share; an edge of v
// to a vertex with a count of one is a boundary edge.
bool MeshDecimator::HasBoundaryEdge(int v) const
{
	const MDVertex& vertex = m_vertices[static_cast<size_t>(v)];
	const unsigned int stamp = NextStamp(m_stamp, m_marks);
	MDMark* marks = m_marks.data();
	const auto countCorner = [marks, stamp](int c) {
		marks[c].count = (marks[c].stamp == stamp ? marks[c].count : 0) + 1;
		marks[c].stamp = stamp;
	};
	const int* own = vertex.triangles.Data();
	for (int i = 0; i < vertex.triangles.Size(); ++i)
	{
		const Vec3<int>& t = m_triangles[own[i]];
		const int atV = int(t.x == v) + int(t.y == v) + int(t.z == v);
		if (atV == 1 && t.x != t.y && t.y != t.z && t.x != t.z)
		{
			// The two corners besides v.
			countCorner(t.x == v ? t.y : t.x);
			countCorner(t.z == v ? t.y : t.z);
			continue;
		}
		for (int k = 0; k < 3; ++k)
		{
			const int c = t[k];
			// Each corner once per triangle, v itself not.
			if (c == v || (k > 0 && c == t[0]) || (k > 1 && c == t[1]))
				continue;
			countCorner(c);
		}
	}
	const int* edges = vertex.edges.Data();
	for (int i = 0; i < vertex.edges.Size(); ++i)
	{
		const int x = OtherEnd(m_edges[static_cast<size_t>(edges[i])], v);
		if (m_marks[static_cast<size_t>(x)].stamp == stamp && m_marks[static_cast<size_t>(x)].count == 1)
			return true;
	}
	return false;
}

void MeshDecimator::InitializeQEM()
{
	if (m_nVertices == 0)
		return;
	Vec3<float> low = m_positions[0];
	Vec3<float> high = m_positions[0];
	for (unsigned long v = 1; v < m_nVertices; ++v)
		for (int k = 0; k < 3; ++k)
		{
			low[k] = std::min(low[k], m_positions[v][k]);
			high[k] = std::max(high[k], m_positions[v][k]);
		}
	m_diagonal = double(Length(Sub(high, low)));

	if (m_listsAsBuilt && !m_repeatedCorners)
	{
		// Every vertex's triangle list holds its triangles in index order, so walking the triangles
		// in order adds the same planes to each corner in the same order as walking each vertex's
		// list, and each triangle's plane is made once instead of once per corner.
		m_quadrics.assign(m_nVertices, MDQuadric{});
		unsigned long i = 0;
#if defined(__SSE2__)
		// Four live triangles' unit normals and areas at a time, one per lane, each lane with the
		// operations of the scalar walk below; their planes are then added in triangle order.
		int batch[4];
		int filled = 0;
		const auto addBatch = [this, &batch](int count) {
			alignas(16) float ax[4] = {}, ay[4] = {}, az[4] = {}, bx[4] = {}, by[4] = {}, bz[4] = {}, cx[4] = {}, cy[4] = {}, cz[4] = {};
			for (int k = 0; k < count; ++k)
			{
				const Vec3<int>& t = m_triangles[batch[k]];
				ax[k] = m_positions[t.x].x, ay[k] = m_positions[t.x].y, az[k] = m_positions[t.x].z;
				bx[k] = m_positions[t.y].x, by[k] = m_positions[t.y].y, bz[k] = m_positions[t.y].z;
				cx[k] = m_positions[t.z].x, cy[k] = m_positions[t.z].y, cz[k] = m_positions[t.z].z;
			}
			const __m128 px = _mm_load_ps(ax), py = _mm_load_ps(ay), pz = _mm_load_ps(az);
			const __m128 ux = _mm_load_ps(bx) - px, uy = _mm_load_ps(by) - py, uz = _mm_load_ps(bz) - pz;
			const __m128 vx = _mm_load_ps(cx) - px, vy = _mm_load_ps(cy) - py, vz = _mm_load_ps(cz) - pz;
			const __m128 nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
			const __m128 area = _mm_sqrt_ps(nx * nx + ny * ny + nz * nz);
			const __m128 zero = _mm_cmpeq_ps(area, _mm_setzero_ps());
			const __m128 divisor = _mm_or_ps(_mm_and_ps(zero, _mm_set1_ps(1.0f)), _mm_andnot_ps(zero, area)); // as Unit(n)
			alignas(16) float ox[4], oy[4], oz[4], oa[4];
			_mm_store_ps(ox, nx / divisor);
			_mm_store_ps(oy, ny / divisor);
			_mm_store_ps(oz, nz / divisor);
			_mm_store_ps(oa, area);
			for (int k = 0; k < count; ++k)
				AddTrianglePlane(m_quadrics.data(), m_positions, m_triangles[batch[k]], Vec3<float>(ox[k], oy[k], oz[k]), oa[k]);
		};
		for (; i < m_nTriangles; ++i)
		{
			if (!m_triangleLive[i])
				continue;
			batch[filled++] = static_cast<int>(i);
			if (filled == 4)
			{
				addBatch(4);
				filled = 0;
			}
		}
		if (filled > 0)
			addBatch(filled);
#endif
		for (; i < m_nTriangles; ++i)
		{
			if (!m_triangleLive[i])
				continue;
			const Vec3<int>& t = m_triangles[i];
			Vec3<float> n = Cross(Sub(m_positions[t.y], m_positions[t.x]), Sub(m_positions[t.z], m_positions[t.x]));
			const float area = Length(n);
			const float divisor = area == 0.0f ? 1.0f : area; // as Unit(n)
			n = Vec3<float>(n.x / divisor, n.y / divisor, n.z / divisor);
			AddTrianglePlane(m_quadrics.data(), m_positions, t, n, area);
		}
	}
	else
	{
		m_quadrics.resize(m_nVertices);
		for (unsigned long v = 0; v < m_nVertices; ++v)
		{
			MDVertex& vertex = m_vertices[v];
			MDQuadric& quadric = m_quadrics[v];
			quadric.fill(0.0f);
			for (int i = 0; i < vertex.triangles.Size(); ++i)
			{
				const Vec3<int>& t = m_triangles[vertex.triangles[i]];
				Vec3<float> n = Cross(Sub(m_positions[t.y], m_positions[t.x]), Sub(m_positions[t.z], m_positions[t.x]));
				const float area = Length(n);
				n = Unit(n);
				const float d = -Dot(m_positions[v], n);
				AddPlane(quadric.data(), n, d, area);
			}
		}
	}

	for (const MDEdge& edge : m_edges)
	{
		// Without triangles that repeat a corner, an edge met once while building is exactly one
		// that its ends share one triangle along.
		if (!edge.boundary && !m_repeatedCorners)
			continue;
		const int a = edge.first;
		const int b = edge.second;
		const int t = IsBoundaryEdge(a, b);
		if (t < 0)
			continue;
		const Vec3<int>& tri = m_triangles[t];
		const int c = (tri.x != a && tri.x != b) ? tri.x : ((tri.y != a && tri.y != b) ? tri.y : tri.z);
		Vec3<float> u1 = Sub(m_positions[b], m_positions[a]);
		const Vec3<float> u2 = Sub(m_positions[c], m_positions[a]);
		const float weight = 1000.0f * Length(Cross(u1, u2));
		u1 = Unit(u1);
		const float along = Dot(u2, u1);
		const Vec3<float> n = Unit(Vec3<float>(u2.x - along * u1.x, u2.y - along * u1.y, u2.z - along * u1.z));
		AddPlane(m_quadrics[static_cast<size_t>(a)].data(), n, -Dot(m_positions[a], n), weight);
		AddPlane(m_quadrics[static_cast<size_t>(b)].data(), n, -Dot(m_positions[b], n), weight);
	}
}

// False when a has no edges, when a common neighbour of a and b does not form a triangle with them,
// when a, b and their neighbours are fewer than five vertices, or when a and b both lie on a
// boundary that the edge between them is not part of.
bool MeshDecimator::ManifoldConstraint(int a, int b) const
{
	const SmallIntArray& ea = m_vertices[static_cast<size_t>(a)].edges;
	const SmallIntArray& eb = m_vertices[static_cast<size_t>(b)].edges;
	if (ea.Size() == 0)
		return false;
	// a's neighbours are marked, each with the number of a's triangles it is a corner of.
	const unsigned int stamp = NextStamp(m_stamp, m_marks);
	MDMark* marks = m_marks.data();
	int between = -1;
	bool otherNeighbour = false;
	int around = 0;
	const int* la = ea.Data();
	for (int i = 0; i < ea.Size(); ++i)
	{
		const int x = OtherEnd(m_edges[static_cast<size_t>(la[i])], a);
		marks[x].stamp = stamp;
		marks[x].count = 0;
		between = x == b ? la[i] : between;
		otherNeighbour = otherNeighbour | (x != b);
	}
	around = ea.Size();
	// One walk over a's triangles counts the corners and keeps the corners besides a and b of
	// the triangles that have both (what GetTriangle(a, b, y) would search for).
	// Counting and keeping are done by arithmetic: whether a triangle has b cannot be foretold.
	constexpr int kKept = 16;
	int thirds[kKept + 1]; // the last entry takes the writes once the others are full
	int nThirds = 0;
	bool allThirdsKept = true;
	const SmallIntArray& ta = m_vertices[static_cast<size_t>(a)].triangles;
	for (int i = 0; i < ta.Size(); ++i)
	{
		const Vec3<int>& t = m_triangles[ta[i]];
		// Each corner once per triangle, a itself not.
		const bool y1 = t.y != t.x;
		const bool z1 = (t.z != t.x) & (t.z != t.y);
		marks[t.x].count += int((t.x != a) & (marks[t.x].stamp == stamp));
		marks[t.y].count += int(y1 & (t.y != a) & (marks[t.y].stamp == stamp));
		marks[t.z].count += int(z1 & (t.z != a) & (marks[t.z].stamp == stamp));
		const bool hasA = (t.x == a) | (t.y == a) | (t.z == a);
		const bool hasB = (t.x == b) | (t.y == b) | (t.z == b);
		const bool both = hasA & hasB;
		int third = (t.z != a && t.z != b) ? t.z : -1;
		third = (t.y != a && t.y != b) ? t.y : third;
		third = (t.x != a && t.x != b) ? t.x : third;
		const bool full = nThirds == kKept;
		thirds[nThirds] = third;
		nThirds += int(both & !full);
		allThirdsKept = allThirdsKept & !(both & full);
	}
	// The third corners' lists are the ones a collapse of a and b changes besides their own: they
	// are fetched now, while the checks go on.
	for (int k = 0; k < nThirds; ++k)
		if (thirds[k] >= 0)
		{
			__builtin_prefetch(&m_vertices[static_cast<size_t>(thirds[k])].edges);
			__builtin_prefetch(&m_vertices[static_cast<size_t>(thirds[k])].triangles);
		}
	// b's neighbours join the neighbourhood only when a has a neighbour besides b.
	if (otherNeighbour)
	{
		const int* lb = eb.Data();
		for (int j = 0; j < eb.Size(); ++j)
		{
			const int y = OtherEnd(m_edges[static_cast<size_t>(lb[j])], b);
			if (marks[y].stamp != stamp)
			{
				++around;
				continue;
			}
			// A common neighbour must make a triangle with a and b.
			bool found = false;
			for (int k = 0; k < nThirds; ++k)
				found = found | (thirds[k] == y);
			if (!found && (allThirdsKept || GetTriangle(a, b, y) < 0))
				return false;
		}
	}
	if (around < 5)
		return false;
	// The edge is a boundary edge when b is a corner of exactly one of a's triangles.
	const bool edgeIsBoundary = between >= 0 && marks[b].count == 1;
	if (edgeIsBoundary)
		return true;
	bool boundaryA = false;
	for (int i = 0; i < ea.Size(); ++i)
		boundaryA = boundaryA | (marks[OtherEnd(m_edges[static_cast<size_t>(la[i])], a)].count == 1);
	return !(boundaryA && HasBoundaryEdge(b));
}

double MeshDecimator::ComputeQuadricCost(int a, int b, int e)
{
	Vec3<float>& position = m_collapses[static_cast<size_t>(e)].position;
	const MDQuadric& qa = m_quadrics[static_cast<size_t>(a)];
	const MDQuadric& qb = m_quadrics[static_cast<size_t>(b)];
	alignas(16) double Q[12];
	SumQuadrics(qa, qb, Q);

	// A p = -c with A = [[Q0 Q1 Q2] [Q1 Q4 Q5] [Q2 Q5 Q7]], c = (Q3, Q6, Q8), by Cramer's rule.
	const double det = Q[0] * (Q[4] * Q[7] - Q[5] * Q[5]) - Q[1] * (Q[1] * Q[7] - Q[5] * Q[2]) + Q[2] * (Q[1] * Q[5] - Q[4] * Q[2]);
	double x = 0.0, y = 0.0, z = 0.0;
	if (det != 0.0)
	{
		const double c0 = -Q[3], c1 = -Q[6], c2 = -Q[8];
		x = (c0 * (Q[4] * Q[7] - Q[5] * Q[5]) - Q[1] * (c1 * Q[7] - Q[5] * c2) + Q[2] * (c1 * Q[5] - Q[4] * c2)) / det;
		y = (Q[0] * (c1 * Q[7] - c2 * Q[5]) - c0 * (Q[1] * Q[7] - Q[5] * Q[2]) + Q[2] * (Q[1] * c2 - c1 * Q[2])) / det;
		z = (Q[0] * (Q[4] * c2 - Q[5] * c1) - Q[1] * (Q[1] * c2 - c1 * Q[2]) + c0 * (Q[1] * Q[5] - Q[4] * Q[2])) / det;
		position = Vec3<float>(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
	}
	else
	{
		const Vec3<float>& pa = m_positions[a];
		const Vec3<float>& pb = m_positions[b];
		position = Vec3<float>(0.5f * pa.x + 0.5f * pb.x, 0.5f * pa.y + 0.5f * pb.y, 0.5f * pa.z + 0.5f * pb.z);
		x = position.x;
		y = position.y;
		z = position.z;
	}
	if (m_normals != nullptr)
	{
		const Vec3<float>& na = m_normals[a];
		const Vec3<float>& nb = m_normals[b];
		Vec3<float>& normal = m_collapseNormals[static_cast<size_t>(e)];
		normal = Vec3<float>(0.5f * na.x + 0.5f * nb.x, 0.5f * na.y + 0.5f * nb.y, 0.5f * na.z + 0.5f * nb.z);
		const float length = Length(normal);
		if (length != 0.0f)
			normal = Vec3<float>(normal.x / length, normal.y / length, normal.z / length);
	}
	if (m_texCoords != nullptr)
	{
		const Vec2<float>& ta = m_texCoords[a];
		const Vec2<float>& tb = m_texCoords[b];
		m_collapseTexCoords[static_cast<size_t>(e)] = Vec2<float>(0.5f * ta.x + 0.5f * tb.x, 0.5f * ta.y + 0.5f * tb.y);
	}

	return Q[0] * x * x + 2.0 * Q[1] * x * y + 2.0 * Q[2] * x * z + 2.0 * Q[3] * x + Q[4] * y * y + 2.0 * Q[5] * y * z + 2.0 * Q[6] * y
		+ Q[7] * z * z + 2.0 * Q[8] * z + Q[9];
}

void MeshDecimator::ComputeQuadricCosts(int e0, int e1)
{
#if defined(__SSE2__)
	const MDEdge& edge0 = m_edges[static_cast<size_t>(e0)];
	const MDEdge& edge1 = m_edges[static_cast<size_t>(e1)];
	if (m_normals == nullptr && m_texCoords == nullptr)
	{
		// Lane 0 is e0 and lane 1 is e1; each lane makes exactly the operations of
		// ComputeQuadricCost, in the same order, so the results are the same bits.
		// The single-precision sums of both edges' quadrics, four entries at a time, interleaved and
		// widened so that entry k of both is one register.
		const float* a0 = m_quadrics[static_cast<size_t>(edge0.first)].data();
		const float* b0 = m_quadrics[static_cast<size_t>(edge0.second)].data();
		const float* a1 = m_quadrics[static_cast<size_t>(edge1.first)].data();
		const float* b1 = m_quadrics[static_cast<size_t>(edge1.second)].data();
		__m128d Q[12];
		for (int k = 0; k < 12; k += 4)
		{
			const __m128 sum0 = _mm_add_ps(_mm_load_ps(a0 + k), _mm_load_ps(b0 + k));
			const __m128 sum1 = _mm_add_ps(_mm_load_ps(a1 + k), _mm_load_ps(b1 + k));
			const __m128 low = _mm_unpacklo_ps(sum0, sum1);
			const __m128 high = _mm_unpackhi_ps(sum0, sum1);
			Q[k] = _mm_cvtps_pd(low);
			Q[k + 1] = _mm_cvtps_pd(_mm_movehl_ps(low, low));
			Q[k + 2] = _mm_cvtps_pd(high);
			Q[k + 3] = _mm_cvtps_pd(_mm_movehl_ps(high, high));
		}
		const __m128d det = Q[0] * (Q[4] * Q[7] - Q[5] * Q[5]) - Q[1] * (Q[1] * Q[7] - Q[5] * Q[2]) + Q[2] * (Q[1] * Q[5] - Q[4] * Q[2]);
		// Both determinants must be non-zero (and neither NaN-free test is needed: NaN != 0).
		if (_mm_movemask_pd(_mm_cmpneq_pd(det, _mm_setzero_pd())) == 3)
		{
			const __m128d sign = _mm_set1_pd(-0.0);
			const __m128d c0 = _mm_xor_pd(Q[3], sign), c1 = _mm_xor_pd(Q[6], sign), c2 = _mm_xor_pd(Q[8], sign);
			const __m128d x = (c0 * (Q[4] * Q[7] - Q[5] * Q[5]) - Q[1] * (c1 * Q[7] - Q[5] * c2) + Q[2] * (c1 * Q[5] - Q[4] * c2)) / det;
			const __m128d y = (Q[0] * (c1 * Q[7] - c2 * Q[5]) - c0 * (Q[1] * Q[7] - Q[5] * Q[2]) + Q[2] * (Q[1] * c2 - c1 * Q[2])) / det;
			const __m128d z = (Q[0] * (Q[4] * c2 - Q[5] * c1) - Q[1] * (Q[1] * c2 - c1 * Q[2]) + c0 * (Q[1] * Q[5] - Q[4] * Q[2])) / det;
			const __m128d two = _mm_set1_pd(2.0);
			const __m128d cost = Q[0] * x * x + two * Q[1] * x * y + two * Q[2] * x * z + two * Q[3] * x + Q[4] * y * y + two * Q[5] * y * z +
				two * Q[6] * y + Q[7] * z * z + two * Q[8] * z + Q[9];
			alignas(16) float px[4], py[4], pz[4];
			_mm_store_ps(px, _mm_cvtpd_ps(x));
			_mm_store_ps(py, _mm_cvtpd_ps(y));
			_mm_store_ps(pz, _mm_cvtpd_ps(z));
			MDCollapse& first = m_collapses[static_cast<size_t>(e0)];
			MDCollapse& second = m_collapses[static_cast<size_t>(e1)];
			first.position = Vec3<float>(px[0], py[0], pz[0]);
			second.position = Vec3<float>(px[1], py[1], pz[1]);
			_mm_storel_pd(&first.cost, cost);
			_mm_storeh_pd(&second.cost, cost);
			return;
		}
	}
#endif
	m_collapses[static_cast<size_t>(e0)].cost = ComputeQuadricCost(m_edges[static_cast<size_t>(e0)].first, m_edges[static_cast<size_t>(e0)].second, e0);
	m_collapses[static_cast<size_t>(e1)].cost = ComputeQuadricCost(m_edges[static_cast<size_t>(e1)].first, m_edges[static_cast<size_t>(e1)].second, e1);
}

// Every triangle of a or b, with both moved to the new position, keeps the side its normal points
// to (the unit normals before and after do not point apart). A triangle that holds both a and b
// shrinks to a line; its new normal is the zero vector, which never counts as turned over.
bool MeshDecimator::FlipTest(int a, int b, const Vec3<float>& position) const
{
#if defined(__SSE2__)
	// Four triangles at a time, one per lane, each lane making the normals before and after with the
	// operations of the scalar test below; a lane whose cosine is clearly away from zero is decided by
	// its sign, any other by TurnsOver, as the scalar test decides it. A triangle that holds both a
	// and b takes a lane whose answer is dropped, and a lane past the last triangle repeats the
	// group's first.
	const SmallIntArray& listA = m_vertices[static_cast<size_t>(a)].triangles;
	const SmallIntArray& listB = m_vertices[static_cast<size_t>(b)].triangles;
	const int countA = listA.Size();
	const int total = countA + listB.Size();
	if (total == 0)
		return true;
	const __m128i keyA = _mm_set1_epi32(a), keyB = _mm_set1_epi32(b);
	const __m128 px = _mm_set1_ps(position.x), py = _mm_set1_ps(position.y), pz = _mm_set1_ps(position.z);
	const int* dataA = listA.Data();
	const int* dataB = listB.Data();
	for (int i = 0; i < total; i += 4)
	{
		Vec3<int> t[4];
		for (int k = 0; k < 4; ++k)
		{
			const int at = i + k < total ? i + k : i; // a lane past the end repeats the group's first
			t[k] = m_triangles[at < countA ? dataA[at] : dataB[at - countA]];
		}
		const __m128i tx = _mm_setr_epi32(t[0].x, t[1].x, t[2].x, t[3].x);
		const __m128i ty = _mm_setr_epi32(t[0].y, t[1].y, t[2].y, t[3].y);
		const __m128i tz = _mm_setr_epi32(t[0].z, t[1].z, t[2].z, t[3].z);
		const __m128i xA = _mm_cmpeq_epi32(tx, keyA), yA = _mm_cmpeq_epi32(ty, keyA), zA = _mm_cmpeq_epi32(tz, keyA);
		const __m128i xB = _mm_cmpeq_epi32(tx, keyB), yB = _mm_cmpeq_epi32(ty, keyB), zB = _mm_cmpeq_epi32(tz, keyB);
		const __m128 movesX = _mm_castsi128_ps(_mm_or_si128(xA, xB));
		const __m128 movesY = _mm_castsi128_ps(_mm_or_si128(yA, yB));
		const __m128 movesZ = _mm_castsi128_ps(_mm_or_si128(zA, zB));
		const __m128i both = _mm_and_si128(_mm_or_si128(_mm_or_si128(xA, yA), zA), _mm_or_si128(_mm_or_si128(xB, yB), zB));
		const int lanes = total - i >= 4 ? 0xF : (1 << (total - i)) - 1;
		const int counts = lanes & ~_mm_movemask_ps(_mm_castsi128_ps(both));
		const auto gather = [this](const Vec3<int>* tris, int corner, __m128& x, __m128& y, __m128& z) {
			const Vec3<float>& c0 = m_positions[tris[0][corner]];
			const Vec3<float>& c1 = m_positions[tris[1][corner]];
			const Vec3<float>& c2 = m_positions[tris[2][corner]];
			const Vec3<float>& c3 = m_positions[tris[3][corner]];
			x = _mm_setr_ps(c0.x, c1.x, c2.x, c3.x);
			y = _mm_setr_ps(c0.y, c1.y, c2.y, c3.y);
			z = _mm_setr_ps(c0.z, c1.z, c2.z, c3.z);
		};
		__m128 p0x, p0y, p0z, p1x, p1y, p1z, p2x, p2y, p2z;
		gather(t, 0, p0x, p0y, p0z);
		gather(t, 1, p1x, p1y, p1z);
		gather(t, 2, p2x, p2y, p2z);
		const auto pick = [](__m128 moves, __m128 moved, __m128 kept) { return _mm_or_ps(_mm_and_ps(moves, moved), _mm_andnot_ps(moves, kept)); };
		const __m128 q0x = pick(movesX, px, p0x), q0y = pick(movesX, py, p0y), q0z = pick(movesX, pz, p0z);
		const __m128 q1x = pick(movesY, px, p1x), q1y = pick(movesY, py, p1y), q1z = pick(movesY, pz, p1z);
		const __m128 q2x = pick(movesZ, px, p2x), q2y = pick(movesZ, py, p2y), q2z = pick(movesZ, pz, p2z);
		// Cross(Sub(p1, p0), Sub(p2, p0)), before and after.
		const __m128 ux = p1x - p0x, uy = p1y - p0y, uz = p1z - p0z, vx = p2x - p0x, vy = p2y - p0y, vz = p2z - p0z;
		const __m128 bx = uy * vz - uz * vy, by = uz * vx - ux * vz, bz = ux * vy - uy * vx;
		const __m128 sx = q1x - q0x, sy = q1y - q0y, sz = q1z - q0z, wx = q2x - q0x, wy = q2y - q0y, wz = q2z - q0z;
		const __m128 ax = sy * wz - sz * wy, ay = sz * wx - sx * wz, az = sx * wy - sy * wx;
		// The sign of the cosine between the normals is clear when it is at least 1e-5 away from
		// zero; the single-precision dot product of the normals then has the sign of the exact one
		// (its error is within 2e-7 of their lengths' product), and so has the single-precision
		// dot product of their unit vectors. Squared lengths between 2^-50 and 2^50 keep every
		// product of the test from overflowing or losing precision to underflow.
		const __m128 nb = bx * bx + by * by + bz * bz;
		const __m128 na = ax * ax + ay * ay + az * az;
		const __m128 d = bx * ax + by * ay + bz * az;
		const __m128 low = _mm_set1_ps(0x1p-50f), high = _mm_set1_ps(0x1p50f);
		const __m128 inRange = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(nb, low), _mm_cmplt_ps(nb, high)),
			_mm_and_ps(_mm_cmpgt_ps(na, low), _mm_cmplt_ps(na, high)));
		const __m128 sure = _mm_and_ps(inRange, _mm_cmpgt_ps(d * d * _mm_set1_ps(1e10f), nb * na));
		const int clear = _mm_movemask_ps(sure);
		const int apart = _mm_movemask_ps(_mm_cmplt_ps(d, _mm_setzero_ps()));
		if ((counts & clear & apart) != 0)
			return false;
		int unsure = counts & ~clear;
		if (__builtin_expect(unsure != 0, 0))
		{
			alignas(16) float v[6][4];
			_mm_store_ps(v[0], bx), _mm_store_ps(v[1], by), _mm_store_ps(v[2], bz);
			_mm_store_ps(v[3], ax), _mm_store_ps(v[4], ay), _mm_store_ps(v[5], az);
			for (; unsure != 0; unsure &= unsure - 1)
			{
				const int k = __builtin_ctz(static_cast<unsigned int>(unsure));
				if (TurnsOver(Vec3<float>(v[0][k], v[1][k], v[2][k]), Vec3<float>(v[3][k], v[4][k], v[5][k])))
					return false;
			}
		}
	}
	return true;
#else

	for (const int end : {a, b})
	{
		const SmallIntArray& list = m_vertices[static_cast<size_t>(end)].triangles;
		const int* triangles = list.Data();
		for (int i = 0; i < list.Size(); ++i)
		{
			const Vec3<int>& t = m_triangles[triangles[i]];
			const bool movesX = (t.x == a) | (t.x == b);
			const bool movesY = (t.y == a) | (t.y == b);
			const bool movesZ = (t.z == a) | (t.z == b);
			const bool hasA = (t.x == a) | (t.y == a) | (t.z == a);
			const bool hasB = (t.x == b) | (t.y == b) | (t.z == b);
			if (hasA & hasB)
				continue;
			const Vec3<float>& p0 = m_positions[t.x];
			const Vec3<float>& p1 = m_positions[t.y];
			const Vec3<float>& p2 = m_positions[t.z];
			const Vec3<float>& q0 = movesX ? position : p0;
			const Vec3<float>& q1 = movesY ? position : p1;
			const Vec3<float>& q2 = movesZ ? position : p2;
			if (TurnsOver(Cross(Sub(p1, p0), Sub(p2, p0)), Cross(Sub(q1, q0), Sub(q2, q0))))
				return false;
		}
	}
	return true;
#endif
}

// ---- the queue ----

namespace
{
// An eight-way heap: the children of slot s are 8s + 1 to 8s + 8, which share two adjacent
// cache lines.
constexpr int kHeapWays = 8;

// The bits of a cost (never NaN), mapped so that their unsigned order is the order of
// the costs; -0 is made +0 first, as the two compare equal.
uint64_t CostBits(double cost)
{
	const uint64_t bits = std::bit_cast<uint64_t>(cost + 0.0);
	return bits ^ (static_cast<uint64_t>(static_cast<int64_t>(bits) >> 63) | 0x8000000000000000ull);
}

QueueEntry MakeEntry(double cost, int edge)
{
	return QueueEntry{(static_cast<unsigned __int128>(CostBits(cost)) << 64) | static_cast<uint32_t>(edge)};
}

bool Before(const QueueEntry& x, const QueueEntry& y)
{
	return x.key < y.key;
}
} // namespace

void MDHeapStorage::AlignedDelete::operator()(QueueEntry* block) const
{
	::operator delete[](block, std::align_val_t{128});
}

void MDHeapStorage::Reserve(size_t n)
{
	if (n <= m_capacity)
		return;
	QueueEntry* block = static_cast<QueueEntry*>(::operator new[]((n + kShift) * sizeof(QueueEntry), std::align_val_t{128}));
	if (m_block != nullptr)
		std::copy(m_block.get(), m_block.get() + kShift + m_size, block);
	m_block.reset(block);
	m_capacity = n;
}

void MDHeapStorage::Release()
{
	m_block.reset();
	m_size = 0;
	m_capacity = 0;
}

void MeshDecimator::SiftUp(int slot)
{
	const QueueEntry entry = m_heap[static_cast<size_t>(slot)];
	while (slot > 0)
	{
		const int parent = (slot - 1) / kHeapWays;
		const QueueEntry& above = m_heap[static_cast<size_t>(parent)];
		if (!Before(entry, above))
			break;
		m_slots[static_cast<size_t>(above.Edge())] = slot;
		m_heap[static_cast<size_t>(slot)] = above;
		slot = parent;
	}
	m_heap[static_cast<size_t>(slot)] = entry;
	m_slots[static_cast<size_t>(entry.Edge())] = slot;
}

void MeshDecimator::SiftDown(int slot)
{
	const int n = static_cast<int>(m_heap.Size());
	const QueueEntry entry = m_heap[static_cast<size_t>(slot)];
	while (true)
	{
		const int first = kHeapWays * slot + 1;
		if (first >= n)
			break;
		int child = first;
		if (first + kHeapWays <= n)
		{
			const MDHeapStorage& h = m_heap;
			const size_t f = static_cast<size_t>(first);
			// A tournament of the eight children that carries each winner's key with its place, so
			// that no round loads again what the last one chose and no branch depends on a result.
			// The key is carried as two 64-bit halves chosen by masks: as one 128-bit value the
			// compiler turns the choices into branches, and the sift is a fifth slower.
			struct Candidate
			{
				uint64_t low;
				uint64_t high;
				size_t place;
			};
			const auto at = [&h](size_t i) {
				const unsigned __int128 key = h[i].key;
				return Candidate{static_cast<uint64_t>(key), static_cast<uint64_t>(key >> 64), i};
			};
			const auto lower = [](const Candidate& x, const Candidate& y) {
				const bool yFirst = (static_cast<unsigned __int128>(y.high) << 64 | y.low) < (static_cast<unsigned __int128>(x.high) << 64 | x.low);
				const uint64_t mask = uint64_t(0) - uint64_t(yFirst);
				return Candidate{x.low ^ ((x.low ^ y.low) & mask), x.high ^ ((x.high ^ y.high) & mask), x.place ^ ((x.place ^ y.place) & mask)};
			};
			const Candidate low03 = lower(lower(at(f), at(f + 1)), lower(at(f + 2), at(f + 3)));
			const Candidate low47 = lower(lower(at(f + 4), at(f + 5)), lower(at(f + 6), at(f + 7)));
			child = static_cast<int>(lower(low03, low47).place);
		}
		else
			for (int c = first + 1; c < n; ++c)
				if (Before(m_heap[static_cast<size_t>(c)], m_heap[static_cast<size_t>(child)]))
					child = c;
		const QueueEntry& below = m_heap[static_cast<size_t>(child)];
		if (!Before(below, entry))
			break;
		m_slots[static_cast<size_t>(below.Edge())] = slot;
		m_heap[static_cast<size_t>(slot)] = below;
		slot = child;
	}
	m_heap[static_cast<size_t>(slot)] = entry;
	m_slots[static_cast<size_t>(entry.Edge())] = slot;
}

void MeshDecimator::Queue(int e, double cost)
{
	const int slot = m_slots[static_cast<size_t>(e)];
	if (slot < 0)
	{
		m_heap.PushBack(MakeEntry(cost, e));
		SiftUp(static_cast<int>(m_heap.Size() - 1));
		return;
	}
	QueueEntry& entry = m_heap[static_cast<size_t>(slot)];
	const QueueEntry moved = MakeEntry(cost, e);
	const bool cheaper = Before(moved, entry);
	entry = moved;
	if (cheaper)
		SiftUp(slot);
	else if (static_cast<size_t>(slot) * kHeapWays + 1 < m_heap.Size())
		SiftDown(slot); // a leaf has nothing below to move past
}

void MeshDecimator::HeapRemove(int e)
{
	const int slot = m_slots[static_cast<size_t>(e)];
	if (slot < 0)
		return;
	m_slots[static_cast<size_t>(e)] = -1;
	const QueueEntry last = m_heap.Back();
	m_heap.PopBack();
	if (last.Edge() == e)
		return;
	m_heap[static_cast<size_t>(slot)] = last;
	m_slots[static_cast<size_t>(last.Edge())] = slot;
	if (slot > 0 && Before(last, m_heap[static_cast<size_t>((slot - 1) / kHeapWays)]))
		SiftUp(slot);
	else
		SiftDown(slot);
}

void MeshDecimator::InitializePriorityQueue()
{
	m_heap.Clear();
	m_heap.Reserve(m_edges.size());
	m_collapses.assign(m_edges.size(), MDCollapse());
	m_slots.assign(m_edges.size(), -1);
	m_collapseNormals.assign(m_normals != nullptr ? m_edges.size() : 0, Vec3<float>());
	m_collapseTexCoords.assign(m_texCoords != nullptr ? m_edges.size() : 0, Vec2<float>());
	m_checkedAt.assign(m_edges.size(), 0);
	m_changedAt.assign(m_nVertices, 0);
	m_mayHaveParked.assign(m_nVertices, 0);
	m_generation = 1;
	// The costs first, two edges at a time, then the heap.
	int unpaired = -1;
	for (size_t e = 0; e < m_edges.size(); ++e)
	{
		MDEdge& edge = m_edges[e];
		edge.refused = false;
		if (!edge.live)
			continue;
		if (unpaired < 0)
			unpaired = static_cast<int>(e);
		else
		{
			ComputeQuadricCosts(unpaired, static_cast<int>(e));
			unpaired = -1;
		}
	}
	if (unpaired >= 0)
		m_collapses[static_cast<size_t>(unpaired)].cost =
			ComputeQuadricCost(m_edges[static_cast<size_t>(unpaired)].first, m_edges[static_cast<size_t>(unpaired)].second, unpaired);
	for (size_t e = 0; e < m_edges.size(); ++e)
	{
		MDEdge& edge = m_edges[e];
		if (!edge.live)
			continue;
		const MDCollapse& collapse = m_collapses[e];
		// A cost that is not a number never compares equal to itself: such an edge never collapses.
		edge.unusable = std::isnan(collapse.cost);
		if (edge.unusable)
			continue;
		m_slots[e] = static_cast<int>(m_heap.Size());
		m_heap.PushBack(MakeEntry(collapse.cost, static_cast<int>(e)));
	}
	for (int slot = (static_cast<int>(m_heap.Size()) - 2) / kHeapWays; slot >= 0; --slot)
		SiftDown(slot);
}

void MeshDecimator::RefreshEdge(int e)
{
	MDEdge& edge = m_edges[static_cast<size_t>(e)];
	const MDCollapse& collapse = m_collapses[static_cast<size_t>(e)];
	edge.unusable = std::isnan(collapse.cost);
	edge.refused = false;
	if (edge.unusable)
	{
		HeapRemove(e);
		return;
	}
	Queue(e, collapse.cost);
}

void MeshDecimator::Park(int e)
{
	const MDEdge& edge = m_edges[static_cast<size_t>(e)];
	m_mayHaveParked[static_cast<size_t>(edge.first)] = 1;
	m_mayHaveParked[static_cast<size_t>(edge.second)] = 1;
}

void MeshDecimator::Unpark(int v, int keep)
{
	const SmallIntArray& edges = m_vertices[static_cast<size_t>(v)].edges;
	for (int j = 0; j < edges.Size(); ++j)
	{
		const int e = edges[j];
		MDEdge& edge = m_edges[static_cast<size_t>(e)];
		if (edge.first == keep || edge.second == keep || !edge.live || edge.unusable)
			continue;
		if (m_slots[static_cast<size_t>(e)] >= 0 && !edge.refused)
			continue; // queued at its cost already
		edge.refused = false;
		Queue(e, m_collapses[static_cast<size_t>(e)].cost);
	}
	m_mayHaveParked[static_cast<size_t>(v)] = 0;
}

bool MeshDecimator::Decimate(unsigned long targetVertices, unsigned long targetTriangles, double errorBound)
{
	InitializeQEM();
	InitializePriorityQueue();
	double error = 0.0;
	double reported = -1.0;
	const double scale = m_diagonal > 0.0 ? 1.0 / m_diagonal : 1.0;
	while (!m_heap.Empty() && m_nEdgesLive > 0 && m_nVerticesLive > targetVertices && m_nTrianglesLive > targetTriangles && error < errorBound)
	{
		if (m_callback != nullptr)
		{
			const double progress = double(m_nVertices - m_nVerticesLive) * 100.0 / double(m_nVertices - targetVertices);
			if (std::fabs(progress - reported) > 1.0)
			{
				m_callback(progress);
				reported = progress;
			}
		}
		double cost = 0.0;
		if (!EdgeCollapse(cost))
			break;
		error = cost < 0.0 ? 0.0 : std::sqrt(cost) * scale;
	}
	return true;
}

bool MeshDecimator::EdgeCollapse(double& cost)
{
	int e = -1;
	while (!m_heap.Empty())
	{
		const int top = m_heap[0].Edge();
		MDEdge& edge = m_edges[static_cast<size_t>(top)];
		const unsigned int changed =
			std::max(m_changedAt[static_cast<size_t>(edge.first)], m_changedAt[static_cast<size_t>(edge.second)]);
		const unsigned int checked = m_checkedAt[static_cast<size_t>(top)];
		if (checked != 0 && changed <= checked)
		{
			// Only refused collapses are left.
			if (edge.refused)
				return false;
			HeapRemove(top);
			e = top;
			cost = m_collapses[static_cast<size_t>(top)].cost;
			break;
		}
		// Never checked, and nothing changed around it since the start.
		const bool pending = checked == 0 && changed == 0;
		if (pending && !ManifoldConstraint(edge.first, edge.second))
		{
			HeapRemove(top);
			Park(top);
			continue;
		}
		const bool allowed = FlipTest(edge.first, edge.second, m_collapses[static_cast<size_t>(top)].position) &&
			(pending || !m_manifoldConstraint || ManifoldConstraint(edge.first, edge.second));
		m_checkedAt[static_cast<size_t>(top)] = m_generation;
		if (!allowed)
		{
			edge.refused = true;
			Park(top);
			Queue(top, RefusedCost);
			continue;
		}
		// Still the cheapest, and now checked: what the next round would find.
		if (edge.refused)
			return false;
		HeapRemove(top);
		e = top;
		cost = m_collapses[static_cast<size_t>(top)].cost;
		break;
	}
	if (e < 0)
		return false;

	// The next cheapest edge is most likely the one now on top (new costs rarely undercut it): its
	// record is fetched now and what it leads to after the collapse, ahead of the next round.
	const int next = m_heap.Empty() ? -1 : m_heap[0].Edge();
	if (next >= 0)
		__builtin_prefetch(&m_edges[static_cast<size_t>(next)]);
	const int keep = m_edges[static_cast<size_t>(e)].first;
	const int remove = m_edges[static_cast<size_t>(e)].second;
	EdgeCollapse(keep, remove);
	if (next >= 0)
	{
		const MDEdge& ahead = m_edges[static_cast<size_t>(next)];
		for (const int end : {ahead.first, ahead.second})
		{
			__builtin_prefetch(&m_vertices[static_cast<size_t>(end)].edges);
			__builtin_prefetch(&m_vertices[static_cast<size_t>(end)].triangles);
			__builtin_prefetch(&m_changedAt[static_cast<size_t>(end)]);
			__builtin_prefetch(&m_positions[end]);
		}
		__builtin_prefetch(&m_checkedAt[static_cast<size_t>(next)]);
		__builtin_prefetch(&m_collapses[static_cast<size_t>(next)]);
	}

	m_positions[keep] = m_collapses[static_cast<size_t>(e)].position;
	if (m_normals != nullptr)
		m_normals[keep] = m_collapseNormals[static_cast<size_t>(e)];
	if (m_texCoords != nullptr)
		m_texCoords[keep] = m_collapseTexCoords[static_cast<size_t>(e)];
	MDQuadric& kept = m_quadrics[static_cast<size_t>(keep)];
	const MDQuadric& removed = m_quadrics[static_cast<size_t>(remove)];
	AddQuadric(kept, removed);

	// The edges of the kept vertex get new costs; the edges around its neighbours keep theirs but
	// are checked again: keep and its neighbours are stamped as changed, which makes every edge at
	// them due for checking, and their refused or unqueued edges are queued at their cost again.
	++m_generation;
	m_changedAt[static_cast<size_t>(keep)] = m_generation;
	const SmallIntArray& keepEdges = m_vertices[static_cast<size_t>(keep)].edges;
	// The new costs first, two at a time; the order in which the queue is then updated does not
	// change the order of its entries.
	const int* keepList = keepEdges.Data();
	// The neighbours' quadrics and the edges' queue places are fetched ahead of their use.
	for (int i = 0; i < keepEdges.Size(); ++i)
	{
		const int slot = m_slots[static_cast<size_t>(keepList[i])];
		if (slot >= 0)
			__builtin_prefetch(&m_heap[static_cast<size_t>(slot)]);
		__builtin_prefetch(&m_quadrics[static_cast<size_t>(OtherEnd(m_edges[static_cast<size_t>(keepList[i])], keep))]);
	}
	int paired = 0;
	for (; paired + 1 < keepEdges.Size(); paired += 2)
		ComputeQuadricCosts(keepList[paired], keepList[paired + 1]);
	if (paired < keepEdges.Size())
	{
		const MDEdge& ends = m_edges[static_cast<size_t>(keepList[paired])];
		m_collapses[static_cast<size_t>(keepList[paired])].cost = ComputeQuadricCost(ends.first, ends.second, keepList[paired]);
	}
	for (int i = 0; i < keepEdges.Size(); ++i)
	{
		const int edge = keepEdges[i];
		RefreshEdge(edge);
		const int n = OtherEnd(m_edges[static_cast<size_t>(edge)], keep);
		m_changedAt[static_cast<size_t>(n)] = m_generation;
		if (m_mayHaveParked[static_cast<size_t>(n)])
			Unpark(n, keep);
	}
	return true;
}

void MeshDecimator::EdgeCollapse(int keep, int remove)
{
	m_listsAsBuilt = false;
	MDVertex& kept = m_vertices[static_cast<size_t>(keep)];
	// A triangle of remove becomes (keep, u, w); it would duplicate a triangle of keep's list when
	// one of keep's own triangles has u and w as corners (both are then marked, and only then is
	// keep's list searched), or when an earlier triangle of remove was moved with the same u and w.
	const unsigned int cornerStamp = NextStamp(m_stamp, m_marks);
	for (int i = 0; i < kept.triangles.Size(); ++i)
	{
		const Vec3<int>& tri = m_triangles[kept.triangles[i]];
		m_marks[static_cast<size_t>(tri.x)].stamp = cornerStamp;
		m_marks[static_cast<size_t>(tri.y)].stamp = cornerStamp;
		m_marks[static_cast<size_t>(tri.z)].stamp = cornerStamp;
	}
	const auto pairKey = [](int u, int w) {
		return (uint64_t(uint32_t(std::min(u, w))) << 32) | uint64_t(uint32_t(std::max(u, w)));
	};
	std::vector<uint64_t>& moved = m_scratchPairs;
	moved.clear();

	// Only a triangle that names remove twice can take a triangle out of remove's own list while
	// the list is walked; then the walk goes over a copy.
	const SmallIntArray& removeTriangles = m_vertices[static_cast<size_t>(remove)].triangles;
	const int* removedTriangles = removeTriangles.Data();
	const int removedCount = removeTriangles.Size();
	if (m_repeatedCorners)
	{
		m_scratchInts.assign(removedTriangles, removedTriangles + removedCount);
		removedTriangles = m_scratchInts.data();
	}
	bool keepLost = false;
	for (int i = 0; i < removedCount; ++i)
	{
		const int t = removedTriangles[i];
		Vec3<int>& tri = m_triangles[t];
		const int shift = CornerOf(tri, remove);
		if (shift < 0 || !m_triangleLive[static_cast<size_t>(t)])
			continue;
		const int corners[3] = {tri.x, tri.y, tri.z};
		const int u = corners[shift == 2 ? 0 : shift + 1];
		const int w = corners[shift == 0 ? 2 : shift - 1];
		bool duplicate = u == w; // GetTriangle answers found for two equal corners
		if (!duplicate && u != keep && w != keep)
		{
			const uint64_t key = pairKey(u, w);
			for (const uint64_t earlier : moved)
				duplicate = duplicate | (earlier == key);
			duplicate = duplicate ||
				(m_marks[static_cast<size_t>(u)].stamp == cornerStamp && m_marks[static_cast<size_t>(w)].stamp == cornerStamp &&
					GetTriangle(keep, u, w) >= 0);
			if (!duplicate)
				moved.push_back(key);
		}
		if (u == keep || w == keep || duplicate)
		{
			// The triangle collapses, or would duplicate one that exists.
			m_triangleLive[static_cast<size_t>(t)] = 0;
			// keep's own list loses its dead triangles in one pass at the end.
			keepLost = keepLost | (u == keep) | (w == keep);
			if (u != keep)
				m_vertices[static_cast<size_t>(u)].triangles.Erase(t);
			if (w != keep)
				m_vertices[static_cast<size_t>(w)].triangles.Erase(t);
			--m_nTrianglesLive;
			continue;
		}
		// Neither keep nor a triangle of keep's list: t is not in it.
		kept.triangles.Append(t);
		tri = Vec3<int>(Pick(-int(shift == 0), keep, tri.x), Pick(-int(shift == 1), keep, tri.y), Pick(-int(shift == 2), keep, tri.z));
	}

	if (keepLost)
		kept.triangles.KeepLive(m_triangleLive.data());

	// keep's neighbours are marked, so that GetEdge(keep, w) is one look-up.
	const unsigned int stamp = NextStamp(m_stamp, m_marks);
	for (int i = 0; i < kept.edges.Size(); ++i)
		m_marks[static_cast<size_t>(OtherEnd(m_edges[static_cast<size_t>(kept.edges[i])], keep))].stamp = stamp;
	// No edge joins a vertex to itself, so remove's own edge list is not changed while it is walked.
	const SmallIntArray& removedEdges = m_vertices[static_cast<size_t>(remove)].edges;
	for (int i = 0; i < removedEdges.Size(); ++i)
	{
		const int e = removedEdges[i];
		MDEdge& edge = m_edges[static_cast<size_t>(e)];
		if (!edge.live)
			continue;
		const int w = OtherEnd(edge, remove);
		if (w == keep)
		{
			edge.live = false;
			HeapRemove(e);
			kept.edges.Erase(e);
			--m_nEdgesLive;
		}
		else if (m_marks[static_cast<size_t>(w)].stamp != stamp)
		{
			edge.first = edge.first == remove ? keep : edge.first;
			edge.second = edge.second == remove ? keep : edge.second;
			kept.edges.Append(e); // it joined remove and w, neither of them keep
			m_marks[static_cast<size_t>(w)].stamp = stamp;
		}
		else
		{
			edge.live = false;
			HeapRemove(e);
			m_vertices[static_cast<size_t>(w)].edges.Erase(e);
			--m_nEdgesLive;
		}
	}
	m_vertexLive[static_cast<size_t>(remove)] = 0;
	--m_nVerticesLive;
	// The boundary flags of edges and vertices are those of the input; the checks ask the
	// triangle lists, which follow every collapse.
}

void MeshDecimator::GetMeshData(Vec3<float>* positions, Vec3<int>* triangles, Vec3<float>* normals, Vec2<float>* texCoords) const
{
	std::vector<int> number(m_nVertices, -1);
	int next = 0;
	for (unsigned long v = 0; v < m_nVertices; ++v)
	{
		if (!m_vertexLive[v])
			continue;
		number[v] = next;
		if (positions != nullptr)
			positions[next] = m_positions[v];
		if (normals != nullptr && m_normals != nullptr)
			normals[next] = m_normals[v];
		if (texCoords != nullptr && m_texCoords != nullptr)
			texCoords[next] = m_texCoords[v];
		++next;
	}
	if (triangles == nullptr)
		return;
	int out = 0;
	for (unsigned long t = 0; t < m_nTriangles; ++t)
	{
		if (!m_triangleLive[t])
			continue;
		const Vec3<int>& tri = m_triangles[t];
		triangles[out++] = Vec3<int>(number[static_cast<size_t>(tri.x)], number[static_cast<size_t>(tri.y)], number[static_cast<size_t>(tri.z)]);
	}
}

} // namespace VornicMeshDecimation
