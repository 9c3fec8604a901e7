#include "VornicMeshDecimator.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace VornicMeshDecimation
{

int MeshDecimator::m_texinterpmethod = 0;

// ---- small int lists ----

bool SmallIntArray::Contains(int value) const
{
	for (int i = 0; i < m_size; ++i)
		if ((*this)[i] == value)
			return true;
	return false;
}

void SmallIntArray::Insert(int value)
{
	if (Contains(value))
		return;
	if (m_heap.empty() && m_size < static_cast<int>(m_inline.size()))
	{
		m_inline[static_cast<size_t>(m_size++)] = value;
		return;
	}
	if (m_heap.empty())
	{
		m_heap.reserve(m_inline.size() * 2);
		m_heap.assign(m_inline.begin(), m_inline.begin() + m_size);
	}
	else if (m_heap.size() == m_heap.capacity())
		m_heap.reserve(m_heap.capacity() * 2);
	m_heap.push_back(value);
	++m_size;
}

void SmallIntArray::Erase(int value)
{
	for (int i = 0; i < m_size; ++i)
	{
		if ((*this)[i] != value)
			continue;
		if (m_heap.empty())
			std::copy(m_inline.begin() + i + 1, m_inline.begin() + m_size, m_inline.begin() + i);
		else
			m_heap.erase(m_heap.begin() + i);
		--m_size;
		return;
	}
}

void SmallIntArray::Clear()
{
	m_heap.clear();
	m_heap.shrink_to_fit();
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

// The corner of triangle t at which vertex v sits, or -1.
int CornerOf(const Vec3<int>& t, int v)
{
	for (int k = 0; k < 3; ++k)
		if (t[k] == v)
			return k;
	return -1;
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
	std::vector<MDEdge>().swap(m_edges);
	m_queue = std::priority_queue<MDEdgePriorityQueue>();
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
	m_vertices.assign(m_nVertices, MDVertex());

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
		for (int k = 0; k < 3; ++k)
		{
			const int a = tri[k];
			const int b = tri[(k + 1) % 3];
			m_vertices[static_cast<size_t>(a)].triangles.Insert(static_cast<int>(t));
			if (a == b)
				continue; // never an edge from a vertex to itself
			const int e = GetEdge(a, b);
			if (e < 0)
			{
				MDEdge edge;
				edge.first = a;
				edge.second = b;
				m_edges.push_back(edge);
				const int index = static_cast<int>(m_edges.size() - 1);
				m_vertices[static_cast<size_t>(a)].edges.Insert(index);
				m_vertices[static_cast<size_t>(b)].edges.Insert(index);
				++m_nEdgesLive;
			}
			else
				m_edges[static_cast<size_t>(e)].boundary = false;
		}
	}
	for (MDVertex& vertex : m_vertices)
	{
		vertex.boundary = false;
		for (int i = 0; i < vertex.edges.Size(); ++i)
			if (m_edges[static_cast<size_t>(vertex.edges[i])].boundary)
				vertex.boundary = true;
	}
}

int MeshDecimator::GetEdge(int a, int b) const
{
	const SmallIntArray& edges = m_vertices[static_cast<size_t>(a)].edges;
	for (int i = 0; i < edges.Size(); ++i)
	{
		const MDEdge& e = m_edges[static_cast<size_t>(edges[i])];
		if ((e.first == a && e.second == b) || (e.first == b && e.second == a))
			return edges[i];
	}
	return -1;
}

int MeshDecimator::GetTriangle(int a, int b, int c) const
{
	if (a == b || b == c || a == c)
		return 0;
	const SmallIntArray& triangles = m_vertices[static_cast<size_t>(a)].triangles;
	for (int i = 0; i < triangles.Size(); ++i)
	{
		const Vec3<int>& t = m_triangles[triangles[i]];
		if (CornerOf(t, a) >= 0 && CornerOf(t, b) >= 0 && CornerOf(t, c) >= 0)
			return triangles[i];
	}
	return -1;
}

int MeshDecimator::IsBoundaryEdge(int a, int b) const
{
	const SmallIntArray& ta = m_vertices[static_cast<size_t>(a)].triangles;
	const SmallIntArray& tb = m_vertices[static_cast<size_t>(b)].triangles;
	int shared = -1;
	int count = 0;
	for (int i = 0; i < ta.Size(); ++i)
		if (tb.Contains(ta[i]))
		{
			shared = ta[i];
			if (++count > 1)
				return -1;
		}
	return count == 1 ? shared : -1;
}

bool MeshDecimator::IsBoundaryVertex(int v) const
{
	const SmallIntArray& edges = m_vertices[static_cast<size_t>(v)].edges;
	for (int i = 0; i < edges.Size(); ++i)
	{
		const MDEdge& e = m_edges[static_cast<size_t>(edges[i])];
		if (IsBoundaryEdge(e.first, e.second) >= 0)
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

	for (unsigned long v = 0; v < m_nVertices; ++v)
	{
		MDVertex& vertex = m_vertices[v];
		std::fill(std::begin(vertex.quadric), std::end(vertex.quadric), 0.0f);
		for (int i = 0; i < vertex.triangles.Size(); ++i)
		{
			const Vec3<int>& t = m_triangles[vertex.triangles[i]];
			Vec3<float> n = Cross(Sub(m_positions[t.y], m_positions[t.x]), Sub(m_positions[t.z], m_positions[t.x]));
			const float area = Length(n);
			n = Unit(n);
			const float d = -Dot(m_positions[v], n);
			AddPlane(vertex.quadric, n, d, area);
		}
	}

	for (const MDEdge& edge : m_edges)
	{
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
		AddPlane(m_vertices[static_cast<size_t>(a)].quadric, n, -Dot(m_positions[a], n), weight);
		AddPlane(m_vertices[static_cast<size_t>(b)].quadric, n, -Dot(m_positions[b], n), weight);
	}
}

bool MeshDecimator::ManifoldConstraint(int a, int b) const
{
	const SmallIntArray& ea = m_vertices[static_cast<size_t>(a)].edges;
	const SmallIntArray& eb = m_vertices[static_cast<size_t>(b)].edges;
	if (ea.Size() == 0)
		return false;
	// The endpoints and their neighbours, each once (a small list: valences are low).
	SmallIntArray around;
	int between = -1;
	for (int i = 0; i < ea.Size(); ++i)
	{
		const MDEdge& e = m_edges[static_cast<size_t>(ea[i])];
		const int x = e.first == a ? e.second : e.first;
		around.Insert(x);
		if (x == b)
		{
			between = ea[i];
			continue;
		}
		for (int j = 0; j < eb.Size(); ++j)
		{
			const MDEdge& f = m_edges[static_cast<size_t>(eb[j])];
			const int y = f.first == b ? f.second : f.first;
			around.Insert(y);
			if (x == y && GetTriangle(a, b, x) < 0)
				return false;
		}
	}
	if (around.Size() < 5)
		return false;
	const bool edgeIsBoundary = between >= 0 ? IsBoundaryEdge(a, b) >= 0 : false;
	if (IsBoundaryVertex(a) && IsBoundaryVertex(b) && !edgeIsBoundary)
		return false;
	return true;
}

double MeshDecimator::ComputeEdgeCost(int a, int b, Vec3<float>& position, Vec3<float>& normal, Vec2<float>& texCoord) const
{
	float q[10];
	for (int i = 0; i < 10; ++i)
		q[i] = m_vertices[static_cast<size_t>(a)].quadric[i] + m_vertices[static_cast<size_t>(b)].quadric[i];
	const double Q[10] = {q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9]};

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
		normal = Vec3<float>(0.5f * na.x + 0.5f * nb.x, 0.5f * na.y + 0.5f * nb.y, 0.5f * na.z + 0.5f * nb.z);
		const float length = Length(normal);
		if (length != 0.0f)
			normal = Vec3<float>(normal.x / length, normal.y / length, normal.z / length);
	}
	if (m_texCoords != nullptr)
	{
		const Vec2<float>& ta = m_texCoords[a];
		const Vec2<float>& tb = m_texCoords[b];
		texCoord = Vec2<float>(0.5f * ta.x + 0.5f * tb.x, 0.5f * ta.y + 0.5f * tb.y);
	}

	double cost = Q[0] * x * x + 2.0 * Q[1] * x * y + 2.0 * Q[2] * x * z + 2.0 * Q[3] * x + Q[4] * y * y + 2.0 * Q[5] * y * z + 2.0 * Q[6] * y
		+ Q[7] * z * z + 2.0 * Q[8] * z + Q[9];

	// Flip test over the triangles of both ends, with both ends moved to the new position.
	SmallIntArray around = m_vertices[static_cast<size_t>(a)].triangles;
	const SmallIntArray& ofB = m_vertices[static_cast<size_t>(b)].triangles;
	for (int i = 0; i < ofB.Size(); ++i)
		around.Insert(ofB[i]);
	const Vec3<float> oldA = m_positions[a];
	const Vec3<float> oldB = m_positions[b];
	for (int i = 0; i < around.Size(); ++i)
	{
		const Vec3<int>& t = m_triangles[around[i]];
		const Vec3<float> before = Unit(Cross(Sub(m_positions[t.y], m_positions[t.x]), Sub(m_positions[t.z], m_positions[t.x])));
		m_positions[a] = position;
		m_positions[b] = position;
		const Vec3<float> after = Unit(Cross(Sub(m_positions[t.y], m_positions[t.x]), Sub(m_positions[t.z], m_positions[t.x])));
		m_positions[a] = oldA;
		m_positions[b] = oldB;
		if (Dot(before, after) < 0.0f)
			return RefusedCost;
	}
	if (m_manifoldConstraint && !ManifoldConstraint(a, b))
		return RefusedCost;
	return cost;
}

void MeshDecimator::InitializePriorityQueue()
{
	for (size_t e = 0; e < m_edges.size(); ++e)
	{
		MDEdge& edge = m_edges[e];
		if (!edge.live || !ManifoldConstraint(edge.first, edge.second))
			continue;
		edge.cost = ComputeEdgeCost(edge.first, edge.second, edge.position, edge.normal, edge.texCoord);
		m_queue.push(MDEdgePriorityQueue{static_cast<int>(e), edge.cost});
	}
}

void MeshDecimator::RefreshEdge(int e)
{
	MDEdge& edge = m_edges[static_cast<size_t>(e)];
	edge.cost = ComputeEdgeCost(edge.first, edge.second, edge.position, edge.normal, edge.texCoord);
	m_queue.push(MDEdgePriorityQueue{e, edge.cost});
}

bool MeshDecimator::Decimate(unsigned long targetVertices, unsigned long targetTriangles, double errorBound)
{
	InitializeQEM();
	InitializePriorityQueue();
	double error = 0.0;
	double reported = -1.0;
	const double scale = m_diagonal > 0.0 ? 1.0 / m_diagonal : 1.0;
	while (!m_queue.empty() && m_nEdgesLive > 0 && m_nVerticesLive > targetVertices && m_nTrianglesLive > targetTriangles && error < errorBound)
	{
		const double progress = double(m_nVertices - m_nVerticesLive) * 100.0 / double(m_nVertices - targetVertices);
		if (m_callback != nullptr && std::fabs(progress - reported) > 1.0)
		{
			m_callback(progress);
			reported = progress;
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
	while (!m_queue.empty())
	{
		const MDEdgePriorityQueue top = m_queue.top();
		const MDEdge& edge = m_edges[static_cast<size_t>(top.edge)];
		if (edge.live && edge.cost == top.cost)
		{
			if (top.cost == RefusedCost)
				return false;
			m_queue.pop();
			e = top.edge;
			cost = top.cost;
			break;
		}
		m_queue.pop();
	}
	if (e < 0)
		return false;

	const int keep = m_edges[static_cast<size_t>(e)].first;
	const int remove = m_edges[static_cast<size_t>(e)].second;
	const MDEdge collapsed = m_edges[static_cast<size_t>(e)];
	EdgeCollapse(keep, remove);

	m_positions[keep] = collapsed.position;
	if (m_normals != nullptr)
		m_normals[keep] = collapsed.normal;
	if (m_texCoords != nullptr)
		m_texCoords[keep] = collapsed.texCoord;
	for (int i = 0; i < 10; ++i)
		m_vertices[static_cast<size_t>(keep)].quadric[i] += m_vertices[static_cast<size_t>(remove)].quadric[i];

	std::vector<int> neighbours;
	const SmallIntArray keepEdges = m_vertices[static_cast<size_t>(keep)].edges;
	for (int i = 0; i < keepEdges.Size(); ++i)
	{
		const MDEdge& edge = m_edges[static_cast<size_t>(keepEdges[i])];
		neighbours.push_back(edge.first == keep ? edge.second : edge.first);
		RefreshEdge(keepEdges[i]);
	}
	for (const int n : neighbours)
	{
		const SmallIntArray edges = m_vertices[static_cast<size_t>(n)].edges;
		for (int i = 0; i < edges.Size(); ++i)
		{
			const MDEdge& edge = m_edges[static_cast<size_t>(edges[i])];
			if (edge.first != keep && edge.second != keep)
				RefreshEdge(edges[i]);
		}
	}
	return true;
}

void MeshDecimator::EdgeCollapse(int keep, int remove)
{
	MDVertex& kept = m_vertices[static_cast<size_t>(keep)];
	const SmallIntArray removedTriangles = m_vertices[static_cast<size_t>(remove)].triangles;
	for (int i = 0; i < removedTriangles.Size(); ++i)
	{
		const int t = removedTriangles[i];
		Vec3<int>& tri = m_triangles[t];
		const int shift = CornerOf(tri, remove);
		if (shift < 0 || !m_triangleLive[static_cast<size_t>(t)])
			continue;
		const int u = tri[(shift + 1) % 3];
		const int w = tri[(shift + 2) % 3];
		if (u == keep || w == keep || GetTriangle(keep, u, w) >= 0)
		{
			// The triangle collapses, or would duplicate one that exists.
			m_triangleLive[static_cast<size_t>(t)] = 0;
			m_vertices[static_cast<size_t>(u)].triangles.Erase(t);
			m_vertices[static_cast<size_t>(w)].triangles.Erase(t);
			--m_nTrianglesLive;
			continue;
		}
		kept.triangles.Insert(t);
		tri[shift] = keep;
	}

	const SmallIntArray removedEdges = m_vertices[static_cast<size_t>(remove)].edges;
	for (int i = 0; i < removedEdges.Size(); ++i)
	{
		const int e = removedEdges[i];
		MDEdge& edge = m_edges[static_cast<size_t>(e)];
		if (!edge.live)
			continue;
		const int w = edge.first == remove ? edge.second : edge.first;
		if (w == keep)
		{
			edge.live = false;
			kept.edges.Erase(e);
			--m_nEdgesLive;
		}
		else if (GetEdge(keep, w) < 0)
		{
			(edge.first == remove ? edge.first : edge.second) = keep;
			kept.edges.Insert(e);
		}
		else
		{
			edge.live = false;
			m_vertices[static_cast<size_t>(w)].edges.Erase(e);
			--m_nEdgesLive;
		}
	}
	m_vertices[static_cast<size_t>(remove)].live = false;
	--m_nVerticesLive;

	for (int i = 0; i < kept.edges.Size(); ++i)
	{
		MDEdge& edge = m_edges[static_cast<size_t>(kept.edges[i])];
		edge.boundary = IsBoundaryEdge(edge.first, edge.second) >= 0;
	}
	auto refreshVertex = [this](int v) {
		MDVertex& vertex = m_vertices[static_cast<size_t>(v)];
		vertex.boundary = false;
		for (int i = 0; i < vertex.edges.Size(); ++i)
			if (m_edges[static_cast<size_t>(vertex.edges[i])].boundary)
				vertex.boundary = true;
	};
	refreshVertex(keep);
	for (int i = 0; i < kept.edges.Size(); ++i)
	{
		const MDEdge& edge = m_edges[static_cast<size_t>(kept.edges[i])];
		refreshVertex(edge.first == keep ? edge.second : edge.first);
	}
}

void MeshDecimator::GetMeshData(Vec3<float>* positions, Vec3<int>* triangles, Vec3<float>* normals, Vec2<float>* texCoords) const
{
	std::vector<int> number(m_nVertices, -1);
	int next = 0;
	for (unsigned long v = 0; v < m_nVertices; ++v)
	{
		if (!m_vertices[v].live)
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
