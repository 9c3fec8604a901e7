// Reading triangle meshes in the OFF format from the CGAL data set that Debian ships (libcgal-demo),
// and the checks and distances the decimation test and benchmark use.
#pragma once

#include "VornicMeshDecimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VornicTest
{

struct OffMesh
{
	std::vector<VornicMeshDecimation::Vec3<float>> positions;
	std::vector<VornicMeshDecimation::Vec3<int>> triangles;
};

inline const char* CgalDataArchive()
{
	return "/usr/share/doc/libcgal-dev/data.tar.gz";
}

// The text of one member of the data archive (empty when the archive or member is missing).
inline std::string ReadCgalDataFile(const std::string& member)
{
	std::string text;
	if (FILE* probe = std::fopen(CgalDataArchive(), "rb"))
		std::fclose(probe);
	else
		return text;
	// A fixed command line: the member names are constants of the callers.
	const std::string command = std::string("tar -xzOf ") + CgalDataArchive() + " " + member + " 2>/dev/null";
	if (FILE* pipe = popen(command.c_str(), "r"))
	{
		char buffer[65536];
		size_t got = 0;
		while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
			text.append(buffer, got);
		pclose(pipe);
	}
	return text;
}

// Triangles only; counts are checked against the text before anything is allocated.
inline bool ParseOff(const std::string& text, OffMesh& out)
{
	std::istringstream in(text);
	std::string word;
	if (!(in >> word) || word != "OFF")
		return false;
	long vertices = 0, faces = 0, edges = 0;
	if (!(in >> vertices >> faces >> edges) || vertices <= 0 || faces <= 0 || vertices > static_cast<long>(text.size()) ||
		faces > static_cast<long>(text.size()))
		return false;
	out.positions.resize(static_cast<size_t>(vertices));
	for (auto& p : out.positions)
		if (!(in >> p.x >> p.y >> p.z))
			return false;
	for (long f = 0; f < faces; ++f)
	{
		int corners = 0;
		if (!(in >> corners) || corners != 3)
			return false;
		VornicMeshDecimation::Vec3<int> t;
		if (!(in >> t.x >> t.y >> t.z))
			return false;
		out.triangles.push_back(t);
	}
	return true;
}

// Closed and manifold: every edge is used by exactly two triangles; non-degenerate: no triangle
// repeats a corner or has zero area.
inline bool IsClosedManifoldNonDegenerate(const OffMesh& mesh, std::string& why)
{
	std::map<std::pair<int, int>, int> edges;
	for (const auto& t : mesh.triangles)
	{
		if (t.x == t.y || t.y == t.z || t.x == t.z)
		{
			why = "a triangle repeats a corner";
			return false;
		}
		const auto& a = mesh.positions[static_cast<size_t>(t.x)];
		const auto& b = mesh.positions[static_cast<size_t>(t.y)];
		const auto& c = mesh.positions[static_cast<size_t>(t.z)];
		const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
		const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
		if (cx * cx + cy * cy + cz * cz == 0.0)
		{
			why = "a triangle has no area";
			return false;
		}
		for (int k = 0; k < 3; ++k)
		{
			const int p = t[k], q = t[(k + 1) % 3];
			++edges[{std::min(p, q), std::max(p, q)}];
		}
	}
	for (const auto& [edge, count] : edges)
		if (count != 2)
		{
			why = "an edge is used by " + std::to_string(count) + " triangles";
			return false;
		}
	return true;
}

// Distance from a point to a triangle (closest point by regions).
inline double PointTriangleDistance(const std::array<double, 3>& p, const std::array<double, 3>& a, const std::array<double, 3>& b,
	const std::array<double, 3>& c)
{
	auto sub = [](const std::array<double, 3>& u, const std::array<double, 3>& v) { return std::array<double, 3>{u[0] - v[0], u[1] - v[1], u[2] - v[2]}; };
	auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
	const auto ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
	const double d1 = dot(ab, ap), d2 = dot(ac, ap);
	std::array<double, 3> closest;
	if (d1 <= 0 && d2 <= 0)
		closest = a;
	else
	{
		const auto bp = sub(p, b);
		const double d3 = dot(ab, bp), d4 = dot(ac, bp);
		const auto cp = sub(p, c);
		const double d5 = dot(ab, cp), d6 = dot(ac, cp);
		const double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
		if (d3 >= 0 && d4 <= d3)
			closest = b;
		else if (d6 >= 0 && d5 <= d6)
			closest = c;
		else if (vc <= 0 && d1 >= 0 && d3 <= 0)
		{
			const double v = d1 / (d1 - d3);
			closest = {a[0] + v * ab[0], a[1] + v * ab[1], a[2] + v * ab[2]};
		}
		else if (vb <= 0 && d2 >= 0 && d6 <= 0)
		{
			const double w = d2 / (d2 - d6);
			closest = {a[0] + w * ac[0], a[1] + w * ac[1], a[2] + w * ac[2]};
		}
		else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
		{
			const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
			closest = {b[0] + w * (c[0] - b[0]), b[1] + w * (c[1] - b[1]), b[2] + w * (c[2] - b[2])};
		}
		else
		{
			const double denom = 1.0 / (va + vb + vc);
			const double v = vb * denom, w = vc * denom;
			closest = {a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w, a[2] + ab[2] * v + ac[2] * w};
		}
	}
	const auto d = sub(p, closest);
	return std::sqrt(dot(d, d));
}

// Mean distance from the reduced mesh's vertices and triangle centroids to the original surface.
inline double MeanSurfaceDistance(const OffMesh& reduced, const OffMesh& original)
{
	auto P = [](const VornicMeshDecimation::Vec3<float>& v) { return std::array<double, 3>{v.x, v.y, v.z}; };
	std::vector<std::array<double, 3>> samples;
	for (const auto& v : reduced.positions)
		samples.push_back(P(v));
	for (const auto& t : reduced.triangles)
	{
		const auto a = P(reduced.positions[t.x]), b = P(reduced.positions[t.y]), c = P(reduced.positions[t.z]);
		samples.push_back({(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3});
	}
	double sum = 0;
	for (const auto& s : samples)
	{
		double best = std::numeric_limits<double>::max();
		for (const auto& t : original.triangles)
			best = std::min(best, PointTriangleDistance(s, P(original.positions[t.x]), P(original.positions[t.y]), P(original.positions[t.z])));
		sum += best;
	}
	return samples.empty() ? 0.0 : sum / double(samples.size());
}

// FNV-1a over the bytes of the positions, then of the triangles: equal for bit-identical meshes.
inline uint64_t MeshHash(const OffMesh& mesh)
{
	uint64_t hash = 14695981039346656037ull;
	const auto add = [&hash](const void* data, size_t size) {
		const auto* bytes = static_cast<const unsigned char*>(data);
		for (size_t i = 0; i < size; ++i)
		{
			hash ^= bytes[i];
			hash *= 1099511628211ull;
		}
	};
	add(mesh.positions.data(), mesh.positions.size() * sizeof(mesh.positions[0]));
	add(mesh.triangles.data(), mesh.triangles.size() * sizeof(mesh.triangles[0]));
	return hash;
}

// Reduces a copy of the mesh with the library's decimator to at most targetTriangles.
inline OffMesh DecimateCopy(const OffMesh& mesh, unsigned long targetTriangles)
{
	OffMesh work = mesh;
	VornicMeshDecimation::MeshDecimator decimator;
	decimator.Initialize(static_cast<unsigned long>(work.positions.size()), static_cast<unsigned long>(work.triangles.size()), work.positions.data(),
		work.triangles.data(), nullptr, nullptr);
	decimator.Decimate(0, targetTriangles, 1.0);
	OffMesh out;
	out.positions.resize(decimator.GetNVertices());
	out.triangles.resize(decimator.GetNTriangles());
	decimator.GetMeshData(out.positions.data(), out.triangles.data(), nullptr, nullptr);
	return out;
}

} // namespace VornicTest
