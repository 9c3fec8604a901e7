/*
 * Holds joint weights for mesh vertices in two maps, one keyed by joint and one by vertex, and
 * keeps the set of geometries that use the table. Weights enter through the SetSkeletonJointData
 * overloads, which fill both maps; normalizing works on the by-vertex map and derives the other
 * from it, while the archive stores the by-joint map and refills both on reading. Joints and
 * geometries are held by ID and resolved at each query, so a result can lack objects that no
 * longer resolve. The link to a geometry has two sides, and CVornicGeometry::SetRigGeometryTable
 * changes both together.
 */
#include "VornicRigGeometryTable.h"

#include "VornicArchiveBase.h"
#include "VornicGeometry.h"
#include "VornicSkeletonJoint.h"

namespace Vornic
{

namespace
{
// Bytes of one stored (vertex, weight) pair.
constexpr uint64_t kPairBytes = 4 + 8;
} // namespace

CVornicRigGeometryTable::CVornicRigGeometryTable(CVornicDocument* document)
	: CVornicGeneralEntity(document)
{
}

// Member-wise: the copy has its own weight maps but points to the same unskinned tables, and it
// starts with the same set of referencing geometry IDs.
CVornicRigGeometryTable::CVornicRigGeometryTable(const CVornicRigGeometryTable& other) = default;

CVornicRigGeometryTable::~CVornicRigGeometryTable() = default;

CVornicRigGeometryTable* CVornicRigGeometryTable::Create(CVornicDocument* document)
{
	return new CVornicRigGeometryTable(document);
}

void CVornicRigGeometryTable::SetSkeletonJointData(CVornicID joint, Weights weights)
{
	// Must run before the move below empties weights. emplace keeps a present value: if vertex 7
	// already has 0.4 for this joint and 0.6 comes in, the by-vertex map keeps 0.4 while the
	// by-joint map takes 0.6.
	for (const auto& [vertex, weight] : weights)
		m_byVertex[vertex].emplace(joint, weight);
	m_byJoint[joint] = std::move(weights);
}

void CVornicRigGeometryTable::SetSkeletonJointData(CVornicSkeletonJoint* joint, Weights weights)
{
	if (joint == nullptr || joint->IsDeleted())
		return;
	SetSkeletonJointData(joint->ID(), std::move(weights));
}

void CVornicRigGeometryTable::SetSkeletonJointData(CVornicSkeletonJoint* joint, unsigned int vertex, double weight)
{
	if (joint == nullptr || joint->IsDeleted())
		return;
	const CVornicID id = joint->ID();
	m_byJoint[id].emplace(vertex, weight);
	m_byVertex[vertex].emplace(id, weight);
}

CVornicRigGeometryTable::Weights CVornicRigGeometryTable::GetVertexInfluences(CVornicSkeletonJoint* joint)
{
	if (joint == nullptr)
		return {};
	// Unlike the setters, this accepts a deleted joint. An empty entry made here counts as a joint
	// from then on, in GetSkeletonJoints and in the archive.
	return m_byJoint[joint->ID()];
}

std::vector<std::pair<CVornicSkeletonJoint*, double>> CVornicRigGeometryTable::GetSkeletonJointWeight(unsigned int vertex)
{
	std::vector<std::pair<CVornicSkeletonJoint*, double>> out;
	// An unknown vertex gains an empty entry, which GetVerticesIndices then lists. Callers must
	// test each joint pointer for null.
	for (const auto& [id, weight] : m_byVertex[vertex])
		out.emplace_back(dynamic_cast<CVornicSkeletonJoint*>(id.Entity()), weight);
	return out;
}

std::vector<CVornicSkeletonJoint*> CVornicRigGeometryTable::GetSkeletonJoints() const
{
	std::vector<CVornicSkeletonJoint*> out;
	for (const auto& entry : m_byJoint)
	{
		auto* joint = dynamic_cast<CVornicSkeletonJoint*>(entry.first.Entity());
		if (joint != nullptr && !joint->IsDeleted())
			out.push_back(joint);
	}
	return out;
}

std::vector<unsigned int> CVornicRigGeometryTable::GetVerticesIndices() const
{
	std::vector<unsigned int> out;
	out.reserve(m_byVertex.size());
	for (const auto& entry : m_byVertex)
		out.push_back(entry.first);
	return out;
}

CVornicSkeletonJoint* CVornicRigGeometryTable::GetSkeletonRoot() const
{
	// The first live joint in ID order decides; joints of another skeleton in the same table would
	// not be seen.
	for (const auto& entry : m_byJoint)
	{
		auto* joint = dynamic_cast<CVornicSkeletonJoint*>(entry.first.Entity());
		if (joint != nullptr && !joint->IsDeleted())
			return joint->FindSkeletonRoot();
	}
	return nullptr;
}

void CVornicRigGeometryTable::AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.insert(geometry->ID());
}

void CVornicRigGeometryTable::RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.erase(geometry->ID());
}

std::vector<CVornicGeometry*> CVornicRigGeometryTable::ListGeometriesReferencingThisTable() const
{
	std::vector<CVornicGeometry*> out;
	// IDs that do not resolve are passed over but stay in the set.
	for (const CVornicID& id : m_geometries)
		if (auto* geometry = dynamic_cast<CVornicGeometry*>(id.Entity()))
			out.push_back(geometry);
	return out;
}

void CVornicRigGeometryTable::NormalizeWeights()
{
	bool changed = false;
	for (auto& [vertex, weights] : m_byVertex)
	{
		if (weights.empty())
			continue;
		// Weights 0.5 and 0.7 sum to 1.2 and become about 0.417 and 0.583; a sum of 0.995 is
		// within tolerance and stays as it is.
		double sum = 0.0;
		for (const auto& entry : weights)
			sum += entry.second;
		// A NaN sum fails both range tests and is left alone, as is an exact zero.
		if (sum == 0.0 || !(sum > 1.01 || sum < 0.99))
			continue;
		for (auto& entry : weights)
			entry.second /= sum;
		changed = true;
	}
	// Without a scaled vertex the by-joint map is not rebuilt, even if the two maps differ.
	if (!changed)
		return;
	// After the rebuild a joint with no by-vertex weight is gone from the by-joint map, including
	// the empty entries that GetVertexInfluences makes.
	m_byJoint.clear();
	for (const auto& [vertex, weights] : m_byVertex)
		for (const auto& [joint, weight] : weights)
			m_byJoint[joint][vertex] = weight;
}

void CVornicRigGeometryTable::ReplaceJoints(std::map<CVornicSkeletonJoint*, CVornicSkeletonJoint*>& replacement)
{
	// A copy is needed because both maps are cleared and then refilled while the old weights are
	// walked.
	const std::map<CVornicID, Weights> previous = m_byJoint;
	m_byJoint.clear();
	m_byVertex.clear();
	for (const auto& [id, weights] : previous)
	{
		auto* old = dynamic_cast<CVornicSkeletonJoint*>(id.Entity());
		// An ID that no longer resolves looks up the null key, so its weights are dropped unless
		// the caller mapped null to a joint.
		CVornicSkeletonJoint* target = replacement[old];
		if (target == nullptr)
			continue;
		SetSkeletonJointData(target, weights);
		target->RegisterRiggingTable(this);
	}
}

void CVornicRigGeometryTable::RemoveInfluencedVertix(unsigned int vertex)
{
	// Other vertices keep their numbers, and a joint that loses its last vertex stays with an
	// empty map.
	for (auto& entry : m_byJoint)
		entry.second.erase(vertex);
	m_byVertex.erase(vertex);
}

bool CVornicRigGeometryTable::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < kFirstVersion || !archive.OnBegin())
		return true;
	if (!CVornicGeneralEntity::ArchiveReadWrite(archive))
		return false;
	if (!archive.IsReaderArchive())
	{
		// The layout is the joint count, then for each joint its ID, its vertex count and the
		// (vertex, weight) pairs, and last the geometry set. The by-vertex map is not written,
		// since reading rebuilds it.
		unsigned int jointCount = static_cast<unsigned int>(m_byJoint.size());
		if (!archive.ReadWrite(jointCount))
			return false;
		for (auto& [joint, weights] : m_byJoint)
		{
			CVornicID id = joint;
			unsigned int vertexCount = static_cast<unsigned int>(weights.size());
			if (!id.WriteIntoArchive(&archive) || !archive.ReadWrite(vertexCount))
				return false;
			for (const auto& entry : weights)
			{
				unsigned int vertex = entry.first;
				double weight = entry.second;
				if (!archive.ReadWrite(vertex) || !archive.ReadWrite(weight))
					return false;
			}
		}
		return archive.ReadWrite(m_geometries);
	}
	unsigned int jointCount = 0;
	if (!archive.ReadWrite(jointCount))
		return false;
	// Each joint entry takes at least its vertex count.
	if (jointCount > archive.RemainingBytes() / 4)
		return false;
	for (unsigned int j = 0; j < jointCount; ++j)
	{
		CVornicID id;
		unsigned int vertexCount = 0;
		if (!id.ReadFromArchive(&archive) || !archive.ReadWrite(vertexCount))
			return false;
		// Checked before the loop, so a damaged count fails at once: with 120 bytes left, at most
		// 120 / 12 = 10 pairs are accepted.
		if (vertexCount > archive.RemainingBytes() / kPairBytes)
			return false;
		Weights weights;
		for (unsigned int v = 0; v < vertexCount; ++v)
		{
			unsigned int vertex = 0;
			double weight = 0.0;
			if (!archive.ReadWrite(vertex) || !archive.ReadWrite(weight))
				return false;
			weights.emplace(vertex, weight);
		}
		// Goes through the setter so that the by-vertex map is filled along with the by-joint map.
		SetSkeletonJointData(id, std::move(weights));
	}
	return archive.ReadWrite(m_geometries);
}

// The geometry's side of the link: it keeps the table's referencing set up to date.

CVornicRigGeometryTable* CVornicGeometry::RigGeometryTable() const
{
	return dynamic_cast<CVornicRigGeometryTable*>(m_rig.Entity());
}

void CVornicGeometry::SetRigGeometryTable(CVornicRigGeometryTable* table)
{
	// The old table must be found before m_rig changes, because RigGeometryTable() resolves
	// through m_rig. Setting the same table again removes the geometry and adds it back.
	if (CVornicRigGeometryTable* previous = RigGeometryTable())
		previous->RemoveGeometryFromGeometriesReferencingThisTable(this);
	m_rig = table != nullptr ? table->ID() : CVornicGeneralID();
	if (table == nullptr)
		return;
	// A table left deleted when its last user went is live again once it is linked.
	if (table->IsDeleted())
		table->MarkAsDeleted(false);
	table->AddGeometryToGeometriesReferencingThisTable(this);
}

} // namespace Vornic
