#include "OpenNurbsLite/ON_Mesh.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

void ON_Mesh::CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates, std::map<int, int>* faceMap)
{
	const bool normals = !ignoreNormals && HasVertexNormals();
	const bool texture = !ignoreTextureCoordinates && HasTextureCoordinates();
	const size_t n = m_V.size();
	auto key = [&](size_t i) {
		const ON_3fPoint& p = m_V[i];
		const ON_3fPoint nn = normals ? m_N[i] : ON_3fPoint();
		const ON_2fPoint t = texture ? m_T[i] : ON_2fPoint();
		return std::make_tuple(p.x, p.y, p.z, nn.x, nn.y, nn.z, t.x, t.y);
	};
	std::vector<size_t> order(n);
	std::iota(order.begin(), order.end(), size_t(0));
	std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
	std::vector<int> remap(n, 0);
	std::vector<size_t> kept;
	for (size_t k = 0; k < n; ++k)
	{
		if (k == 0 || key(order[k]) != key(order[k - 1]))
			kept.push_back(order[k]);
		remap[order[k]] = static_cast<int>(kept.size() - 1);
	}
	// Keep the merged vertices in the order of their first occurrence.
	std::vector<int> firstOf(kept.size());
	for (size_t g = 0; g < kept.size(); ++g)
		firstOf[g] = static_cast<int>(kept[g]);
	std::vector<int> groupOrder(kept.size());
	std::iota(groupOrder.begin(), groupOrder.end(), 0);
	std::sort(groupOrder.begin(), groupOrder.end(), [&](int a, int b) { return firstOf[a] < firstOf[b]; });
	std::vector<int> rank(kept.size());
	for (size_t r = 0; r < groupOrder.size(); ++r)
		rank[groupOrder[r]] = static_cast<int>(r);
	std::vector<ON_3fPoint> v;
	std::vector<ON_3fPoint> nn;
	std::vector<ON_2fPoint> t;
	for (int g : groupOrder)
	{
		v.push_back(m_V[firstOf[g]]);
		if (HasVertexNormals())
			nn.push_back(m_N[firstOf[g]]);
		if (HasTextureCoordinates())
			t.push_back(m_T[firstOf[g]]);
	}
	std::vector<ON_MeshFace> faces;
	std::map<int, int> map;
	bool dropped = false;
	for (size_t f = 0; f < m_F.size(); ++f)
	{
		ON_MeshFace face = m_F[f];
		bool valid = true;
		for (int& i : face.vi)
		{
			if (i < 0 || static_cast<size_t>(i) >= n)
			{
				valid = false;
				break;
			}
			i = rank[remap[i]];
		}
		if (valid && (face.vi[0] == face.vi[1] || face.vi[1] == face.vi[2] || face.vi[0] == face.vi[2]))
			valid = false;
		if (!valid)
		{
			dropped = true;
			continue;
		}
		map[static_cast<int>(faces.size())] = static_cast<int>(f);
		faces.push_back(face);
	}
	m_V.swap(v);
	m_N.swap(nn);
	m_T.swap(t);
	m_F.swap(faces);
	m_FN.clear();
	if (faceMap != nullptr)
	{
		faceMap->clear();
		if (dropped)
			*faceMap = map;
	}
}

bool ON_Mesh::FaceNormal(int f, double normal[3]) const
{
	if (f < 0 || static_cast<size_t>(f) >= m_F.size())
		return false;
	const ON_MeshFace& face = m_F[f];
	for (int i : face.vi)
		if (i < 0 || static_cast<size_t>(i) >= m_V.size())
			return false;
	const ON_3fPoint& a = m_V[face.vi[0]];
	const ON_3fPoint& b = m_V[face.vi[1]];
	const ON_3fPoint& c = m_V[face.vi[2]];
	const ON_3fPoint& d = m_V[face.vi[3]];
	const double e1[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
	const double e2[3] = {double(d.x) - b.x, double(d.y) - b.y, double(d.z) - b.z};
	const double e0[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
	const double* u = face.IsTriangle() ? e0 : e1;
	const double* w = face.IsTriangle() ? e1 : e2;
	double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
	const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
	if (!(length > 0.0))
		return false;
	for (int k = 0; k < 3; ++k)
		normal[k] = n[k] / length;
	return true;
}

bool ON_Mesh::ComputeVertexNormals()
{
	if (m_V.empty() || m_F.empty())
		return false;
	std::vector<double> sum(m_V.size() * 3, 0.0);
	bool any = false;
	for (size_t f = 0; f < m_F.size(); ++f)
	{
		double n[3];
		if (!FaceNormal(static_cast<int>(f), n))
			continue;
		const ON_MeshFace& face = m_F[f];
		const int corners = face.IsTriangle() ? 3 : 4;
		for (int c = 0; c < corners; ++c)
		{
			const int v = face.vi[c];
			if (v < 0 || static_cast<size_t>(v) >= m_V.size())
				continue;
			sum[v * 3] += n[0];
			sum[v * 3 + 1] += n[1];
			sum[v * 3 + 2] += n[2];
			any = true;
		}
	}
	if (!any)
		return false;
	m_N.assign(m_V.size(), ON_3fPoint());
	for (size_t v = 0; v < m_V.size(); ++v)
	{
		const double x = sum[v * 3], y = sum[v * 3 + 1], z = sum[v * 3 + 2];
		const double length = std::sqrt(x * x + y * y + z * z);
		if (length > 0.0)
			m_N[v] = ON_3fPoint{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
	}
	return true;
}

bool ON_Mesh::ComputeFaceNormals()
{
	m_FN.assign(m_F.size(), ON_3fVector());
	bool any = false;
	for (size_t f = 0; f < m_F.size(); ++f)
	{
		double n[3];
		if (!FaceNormal(static_cast<int>(f), n))
			continue;
		m_FN[f] = ON_3fVector{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
		any = true;
	}
	return any;
}

namespace
{
bool Unitize(std::vector<ON_3fVector>& vectors)
{
	bool any = false;
	for (ON_3fVector& v : vectors)
	{
		const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
		if (!(length > 0.0))
			continue;
		v = ON_3fVector{static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length)};
		any = true;
	}
	return any;
}
} // namespace

bool ON_Mesh::UnitizeFaceNormals()
{
	return Unitize(m_FN);
}

bool ON_Mesh::UnitizeVertexNormals()
{
	return Unitize(m_N);
}
